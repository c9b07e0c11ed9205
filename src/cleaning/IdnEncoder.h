// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brenvik {

// Punycode (RFC 3492, standard parameters): the basic code points of `label` in order, a '-'
// when there was at least one, then the encoded deltas (digits 'a'-'z' for 0-25, '0'-'9' for
// 26-35). Basic code points keep their letter case. Empty on arithmetic overflow.
std::optional<std::string> PunycodeEncode(std::u32string_view label);

// EncodeIdnDomain: splits UTF-8 `text` at '.', replaces every label holding a character beyond
// ASCII by "xn--" and its Punycode form, and joins the labels again. No other normalisation.
std::string EncodeIdnDomain(std::string_view text);

}  // namespace brenvik
