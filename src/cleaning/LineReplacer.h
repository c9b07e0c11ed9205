// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "cleaning/FieldList.h"

namespace brenvik {

class TRegex;

// What the modes 0-4 of Misc. Utilities do to one segment of a line (a whole line, an address
// field or a listed field): add a prefix or an extension, replace a text, fill an empty segment,
// or replace the matches of a pattern. The replacement is always taken literally.
class TSegmentEditor {
 public:
  // `pattern` may be null (a pattern that did not compile): mode 4 then changes nothing; so
  // does mode 2 with an empty `searchText`. Both must outlive the editor.
  TSegmentEditor(int mode, std::string_view searchText, const TRegex* pattern)
      : mode_(mode), search_(searchText), pattern_(pattern) {}
  int Mode() const noexcept { return mode_; }
  // Appends `segment` as the mode changes it to `out`.
  void Edit(std::string_view segment, std::string_view replacement, std::string& out) const;

 private:
  void ReplaceText(std::string_view segment, std::string_view replacement, std::string& out) const;
  void ReplaceMatches(std::string_view segment, std::string_view replacement, std::string& out) const;

  int mode_;
  std::string_view search_;
  const TRegex* pattern_;
};

// A line of the replacing modes as written without sorting: the segments are the whole line,
// with `multiColumn` the address field (a line without one is copied, or in mode 3 replaced by
// the replacement), or with a field list the listed fields (see ModifyFieldEnd). Everything
// outside the segments is copied unchanged.
class TLineReplacer {
 public:
  // `modifyFields`: null, or the fields to change (must outlive the replacer).
  TLineReplacer(const TSegmentEditor& editor, bool multiColumn, const TFieldFlags* modifyFields)
      : editor_(editor), multiColumn_(multiColumn), modifyFields_(modifyFields) {}
  // Puts the changed line into `out`.
  void Replace(std::string_view line, std::string_view replacement, std::string& out) const;

 private:
  void ReplaceFields(std::string_view line, std::string_view replacement, std::string& out) const;

  const TSegmentEditor& editor_;
  bool multiColumn_;
  const TFieldFlags* modifyFields_;
};

// A line of the replacing modes on its way into the sorter (MiscTransformLine): the whole line
// or, with `multiColumn`, the address field; with `multiColumn` a line without "@" stays as it
// is, and mode 4 searches from the start of the address field to the line end. Mode 3 replaces
// only an empty line.
class TLineTransformer {
 public:
  TLineTransformer(const TSegmentEditor& editor, bool multiColumn)
      : editor_(editor), multiColumn_(multiColumn) {}
  // Puts the changed line into `out`.
  void Transform(std::string_view line, std::string_view replacement, std::string& out) const;

 private:
  const TSegmentEditor& editor_;
  bool multiColumn_;
};

}  // namespace brenvik
