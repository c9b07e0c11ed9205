// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace brenvik {

// The reference lists compiled into the program: "CNTRDOMS" (country domains), "TLD" (the
// IANA top-level domains) and "DOMSFX" (the public suffix list), as UTF-8 text. An unknown
// name gives an empty view. The bytes live as long as the program.
std::string_view BuiltInResource(std::string_view name);

}  // namespace brenvik
