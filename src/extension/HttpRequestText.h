// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of one HTTP request built from the request template and a source line: column
// placeholders, the GET query string, the form body and the merge of custom header lines.

#include <string>
#include <string_view>
#include <vector>

#include "shared/KaruText.h"

namespace brenvik {

// The values of the source line's columns (UTF-8), column 1 first.
using TColumnValues = std::vector<std::string>;

// Replaces every "{%COLUMNn%}" by the value of column n (1 = first). A number that is not a
// decimal integer, below 1 or beyond the columns gives nothing; a "{%COLUMN" without a later
// "%}" and everything after it stay as typed.
std::string SubstituteColumns(std::string_view text, const TColumnValues& columns);

// Percent-encodes the characters a query may not hold as they are: code <= 32, >= 128 (each
// UTF-8 byte), and * < > # % " { } | \ ^ [ ] `. Everything else ("=", "&", "+", "/", "?", ":")
// stays.
std::string EncodeQueryText(std::string_view text);
// Form encoding of one name or value: blank -> "+", A-Z a-z 0-9 * - . _ stay, every other
// byte "%XX" (upper-case hex digits).
std::string FormEncode(std::string_view text);

// The parameter lines with their values substituted ("name=" + value; lines without "=" stay).
std::vector<std::string> SubstituteParamValues(const TLineList& params, const TColumnValues& columns);
// Joins lines as list text (each followed by CR LF), trims characters <= 32 from both ends
// and turns each remaining line break into "&".
std::string JoinParamLines(const std::vector<std::string>& lines);

// The URL of a GET request: RequestURL with the encoded parameter lines as its query, added
// directly after a final "?", after "&" when the URL already has a "?", else after "?".
std::string BuildGetURL(const std::string& requestURL, const TLineList& params, const TColumnValues& columns);
// The x-www-form-urlencoded body of the parameter lines (values substituted).
std::string BuildFormBody(const TLineList& params, const TColumnValues& columns);

// Merges custom header lines into the lines the client prepared: a custom line whose key (the
// text up to and including ": ", found after the first character, compared without letter
// case) matches a prepared line replaces it, any other custom line with such a key is
// appended, and a custom line without ": " after its first character is dropped.
std::vector<std::string> MergeHeaderLines(std::vector<std::string> prepared,
                                          const std::vector<std::string>& custom);

}  // namespace brenvik
