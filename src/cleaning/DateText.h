// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brenvik {

// A calendar date with an optional time of day.
struct TDateTime {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0;
  bool IsMidnight() const noexcept { return Hour == 0 && Minute == 0 && Second == 0; }
  bool operator==(const TDateTime&) const = default;
};

bool IsValidDate(int year, int month, int day) noexcept;

// Reads a date written in one of the common forms, independent of any locale:
//   2020-01-31, 2020/01/31, 2020.01.31     year first
//   31.01.2020, 31-01-2020                 day first
//   01/31/2020                             month first, or day first when the first number is above 12
//   31 Jan 2020, 31-January-2020, Jan 31, 2020, January 31 2020   English month names, any case
// each optionally followed (after a blank or 'T') by hh:mm or hh:mm:ss and AM/PM. Years have
// four digits. Returns nothing for any other text or an impossible date.
std::optional<TDateTime> ParseDateText(std::string_view text);

// The date field rule of record cleaning: an integer is a date only with exactly eight digits
// starting "19" or "20" (YYYYMMDD); any other text goes through ParseDateText.
std::optional<TDateTime> ParseDateField(std::string_view text);

// How dates are written back; the user interface supplies the system's short date format.
using TDateFormatter = std::function<std::string(const TDateTime&)>;
// The core's own format: "yyyy-mm-dd", plus " hh:nn:ss" when the time is not midnight.
std::string FormatIsoDate(const TDateTime& date);

}  // namespace brenvik
