// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// Small text helpers of the reference lists (UTF-8 inside, code points where rules need them).

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself (as in
// Latin-1), so no input is lost.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Removes the control characters and blanks (code <= 32) at both ends.
std::string_view TrimText(std::string_view text) noexcept;
std::u32string_view TrimText(std::u32string_view text) noexcept;

// Splits text at CR LF, LF CR, CR or LF; a trailing line end adds no empty line. A UTF-8
// byte-order mark at the start is dropped.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace brenvik
