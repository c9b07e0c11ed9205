// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "lang/LangTexts.h"

namespace brenvik {

// 1234567 -> "1 234 567" (negative numbers keep their sign).
std::string GroupDigits(int64_t number);
// One of the nine forms of `forms`, its "%s" filled with GroupDigits(n); the English default
// of each form is "%s " + the word.
std::string FormatQuantity(int64_t n, const TQuantityForms& forms);
std::string FormatBytes(int64_t n);
std::string FormatLines(int64_t n);
std::string FormatAddresses(int64_t n);
// "in %s domains" for every form but one, which uses "in %s domain".
std::string FormatInDomains(int64_t n);
// Bytes, then "Kb" and "Mb" with one tenths digit below ten units ("1.5 Kb", "10 Kb").
std::string FormatSize(uint64_t bytes);

}  // namespace brenvik
