// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace brenvik {

// SetSkipCharacters ("Skip characters that don't match"): fills the 256 flags of `skipTable`
// with every byte that `pattern` does not name. The pattern names bytes one by one or as
// ranges "a-z"; a backslash takes the next character literally; a range whose end lies below
// its start names nothing; a '-' at the very end is literal. TAB, LF, CR and ',' are never
// skipped. Returns true when at least one byte is flagged (the filter is in force); an empty
// pattern turns the filter off and clears the table.
bool SetSkipCharacters(std::string_view pattern, bool* skipTable);

}  // namespace brenvik
