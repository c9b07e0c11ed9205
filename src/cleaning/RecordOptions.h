// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "cleaning/FieldList.h"

namespace brenvik {

// The options of "Clean Mail Lists" for records of several fields. Set by the Clean page before
// each run (clean mode only). Except where noted they act only with MultiColumn.
struct TRecordOptions {
  bool MultiColumn = false;
  bool ReplaceByTab = false;    // every delimiter becomes TAB
  bool ReplaceByComma = false;  // every delimiter becomes ',' (ignored with ReplaceByTab)
  bool RemoveQuotes = false;
  bool TrimFields = false;
  bool RemoveEmptyFields = false;
  std::string CustomDelimiters;  // extra delimiter characters besides TAB and ','; empty = none
  int OutputColumns = 0;         // every written record gets exactly this many fields; 0 = as read
  std::string BreakLineAfter;    // at most two characters; a record ends after them (also single column)
  bool FormatDates = false;
  TFieldFlags DateFields;
  bool CapitalizeFirst = false;
  TFieldFlags CapitalizeFields;
  bool UpperCase = false;
  TFieldFlags UpperCaseFields;
  bool LowerCase = false;
  TFieldFlags LowerCaseFields;
  bool EmailsInFront = false;
  bool ReorderFields = false;
  // Entry i (input field i + 1) holds the output position 0-39, or -1 to remove the field.
  std::array<int, kMaxRecordFields> ReorderMap = IdentityReorderMap();
  // The file-name column (also single column): its delimiter pads short records too.
  bool FilenameColumn = false;
  char FilenameDelimiter = '\t';

  static std::array<int, kMaxRecordFields> IdentityReorderMap() {
    std::array<int, kMaxRecordFields> map{};
    for (int i = 0; i < kMaxRecordFields; ++i) map[static_cast<size_t>(i)] = i;
    return map;
  }
};

}  // namespace brenvik
