// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/LineReplacer.h"

#include "cleaning/MiscFields.h"
#include "cleaning/MiscSettings.h"
#include "engine/text/Regex.h"

namespace brenvik {

void TSegmentEditor::Edit(std::string_view segment, std::string_view replacement, std::string& out) const {
  switch (mode_) {
    case miscAddPrefix:
      out.append(replacement).append(segment);
      break;
    case miscAddExtension:
      out.append(segment).append(replacement);
      break;
    case miscReplaceText:
      ReplaceText(segment, replacement, out);
      break;
    case miscReplaceBlanks:
      // Mode 3 fills only an empty segment; any non-empty one is copied as it is.
      out.append(segment.empty() ? replacement : segment);
      break;
    case miscReplaceRegex:
      ReplaceMatches(segment, replacement, out);
      break;
    default:
      out.append(segment);
      break;
  }
}

void TSegmentEditor::ReplaceText(std::string_view segment, std::string_view replacement,
                                 std::string& out) const {
  if (search_.empty()) {
    out.append(segment);
    return;
  }
  size_t pos = 0;
  // Matches do not overlap: searching "aa" in "aaa" with replacement "b" appends "b" at 0, resumes
  // at 2, finds nothing more and appends "a", giving "ba".
  for (size_t found; (found = segment.find(search_, pos)) != std::string_view::npos;
       pos = found + search_.size())
    out.append(segment.substr(pos, found - pos)).append(replacement);
  out.append(segment.substr(pos));
}

void TSegmentEditor::ReplaceMatches(std::string_view segment, std::string_view replacement,
                                    std::string& out) const {
  if (!pattern_) {
    out.append(segment);
    return;
  }
  size_t pos = 0;
  size_t start = 0, length = 0;
  // Allowing pos equal to the size lets a pattern match empty at the segment end; when Search
  // reports an empty match at every position, "ab" with "-" becomes "-a-b-".
  while (pos <= segment.size() && pattern_->Search(segment, &start, &length, pos)) {
    out.append(segment.substr(pos, start - pos)).append(replacement);
    if (length == 0) {
      // An empty match: step over one byte so the search moves on.
      if (start < segment.size()) out.push_back(segment[start]);
      pos = start + 1;
    } else {
      pos = start + length;
    }
  }
  // After an empty match at the end pos is size + 1, and substr with a start past the size would
  // throw, hence the guard.
  if (pos < segment.size()) out.append(segment.substr(pos));
}

void TLineReplacer::Replace(std::string_view line, std::string_view replacement, std::string& out) const {
  out.clear();
  // A field list takes precedence over multiColumn.
  if (modifyFields_) {
    ReplaceFields(line, replacement, out);
    return;
  }
  if (!multiColumn_) {
    editor_.Edit(line, replacement, out);
    return;
  }
  size_t start = 0, end = 0;
  if (!FindAddressField(line, start, end)) {
    out.append(editor_.Mode() == miscReplaceBlanks ? replacement : line);
    return;
  }
  out.append(line.substr(0, start));
  editor_.Edit(line.substr(start, end - start), replacement, out);
  out.append(line.substr(end));
}

void TLineReplacer::ReplaceFields(std::string_view line, std::string_view replacement,
                                  std::string& out) const {
  size_t start = 0;
  // Each pass emits one field and then the delimiter after it as found, so mixed TAB and ","
  // survive; e.g. a,"x,y",c with field 1 listed edits "x,y" together with its quotes and copies
  // the rest.
  for (int field = 0; field < kMaxRecordFields; ++field) {
    const size_t end = ModifyFieldEnd(line, start);
    const std::string_view text = line.substr(start, end - start);
    if (modifyFields_->test(static_cast<size_t>(field)))
      editor_.Edit(text, replacement, out);
    else
      out.append(text);
    // The last field has no delimiter after it to copy.
    if (end >= line.size()) return;
    out.push_back(line[end]);
    start = end + 1;
  }
  out.append(line.substr(start));  // fields past the 40th stay as they are
}

void TLineTransformer::Transform(std::string_view line, std::string_view replacement,
                                 std::string& out) const {
  out.clear();
  if (!multiColumn_) {
    editor_.Edit(line, replacement, out);
    return;
  }
  size_t start = 0, end = 0;
  if (!FindAddressField(line, start, end)) {
    out.append(line);
    return;
  }
  // Extending end to the line size makes the trailing append below add nothing.
  if (editor_.Mode() == miscReplaceRegex) end = line.size();
  out.append(line.substr(0, start));
  editor_.Edit(line.substr(start, end - start), replacement, out);
  out.append(line.substr(end));
}

}  // namespace brenvik
