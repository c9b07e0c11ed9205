// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace brenvik {

// OemToAnsiTable: the OEM code page (CP437) translated to the 8-bit system code page
// (Windows-1252), byte by byte. Entry 0 is 0 and the ASCII range maps to itself; characters
// that Windows-1252 lacks take a look-alike (box drawing as '+', '-', '|'; Greek letters as
// Latin ones) or '?'.
const std::array<unsigned char, 256>& OemToAnsiTable() noexcept;

}  // namespace brenvik
