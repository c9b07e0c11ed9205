// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/StringStore.h"

#include <algorithm>

#include "engine/runtime/Errors.h"
#include "engine/text/Utf16.h"

namespace brenvik {

namespace {

// The joint EncodeLines puts between lines: the "#n" codes of CR (13) and LF (10), which
// DecodeValue turns back into a CR LF pair.
constexpr std::string_view kLineBreakCode = "#13#10";

char UpperAscii(char c) noexcept {
  // Only ASCII letters fold; 32 is the distance from 'a' to 'A'. Bytes of multibyte UTF-8
  // sequences stay unchanged.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string Header(std::string_view section) {
  std::string header;
  header.reserve(section.size() + 2);
  header += '[';
  header += section;
  header += ']';
  return header;
}

// The section's lines as WriteSection places them.
TLines SectionLines(const IStateOwner& owner, std::span<const IStateControl* const> controls) {
  TLines own;
  owner.SaveOwnState(own);
  std::vector<const IStateControl*> ordered;
  // Null controls and controls without a name write nothing.
  for (const IStateControl* control : controls)
    if (control && !control->StateName().empty()) ordered.push_back(control);
  // stable_sort keeps controls whose names differ only in case in the order they were passed.
  std::stable_sort(ordered.begin(), ordered.end(), [](const IStateControl* a, const IStateControl* b) {
    return CompareText(a->StateName(), b->StateName()) < 0;
  });
  TLines raw = std::move(own);
  for (const IStateControl* control : ordered) {
    TLines lines;
    control->SaveState(lines);
    for (auto& line : lines) {
      std::string prefixed(control->StateName());
      prefixed += '.';
      prefixed += line;
      raw.push_back(std::move(prefixed));
    }
  }
  // A line that still holds a line break becomes several lines, as it would in the file.
  TLines result;
  result.reserve(raw.size());
  // Splitting here keeps the in-memory list equal to what reading the saved file gives back, since
  // a break inside a line would become separate lines on disk.
  for (auto& line : raw) {
    if (line.find_first_of("\r\n") == std::string::npos) {
      result.push_back(std::move(line));
    } else {
      for (auto& piece : TextToLines(line)) result.push_back(std::move(piece));
    }
  }
  return result;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// Bytes are compared unsigned after folding, so bytes 0x80 and above sort after ASCII. When one
// text is a prefix of the other, the shorter sorts first: "ab" vs "ABC" gives -1, "Ab" vs "aB"
// gives 0.
int CompareText(std::string_view a, std::string_view b) noexcept {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsText(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string TStringStore::EncodeValue(std::string_view text) {
  return EncodeLines(TextToLines(text));
}

// Example: lines "it's" and "x" give 'it''s'#13#10'x'. An empty list gives "" and a single empty
// line gives "''".
std::string TStringStore::EncodeLines(std::span<const std::string> lines) {
  std::string value;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) value += kLineBreakCode;
    value += '\'';
    for (const char c : lines[i]) {
      if (c == '\'') value += '\'';
      value += c;
    }
    value += '\'';
  }
  return value;
}

TLines TStringStore::DecodeLines(std::string_view value) {
  const std::string text = DecodeValue(value);
  TLines lines;
  // Emptiness is tested on the encoded value, so "''" decodes to one empty line while "" gives
  // none.
  if (value.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    // CR LF counts as one break, and a lone CR or LF counts as one too: "a\r\n\nb" gives "a", "",
    // "b". A final break leaves a trailing empty line.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

std::string TStringStore::DecodeValue(std::string_view value) {
  std::string text;
  size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (c == '#') {
      size_t j = i + 1;
      unsigned code = 0;
      bool inRange = true;
      while (j < value.size() && value[j] >= '0' && value[j] <= '9') {
        code = code * 10 + static_cast<unsigned>(value[j] - '0');
        // Clamping at 256 stops overflow on long digit runs; the whole run is still consumed.
        if (code > 255) inRange = false, code = 256;  // keeps consuming the run, adds nothing
        ++j;
      }
      if (j > i + 1 && inRange) {
        char buffer[4];
        text.append(buffer, EncodeUtf8(code, buffer));
      }
      // A '#' without digits is skipped as a single character.
      i = j > i + 1 ? j : i + 1;
    } else if (c == '\'') {
      std::string run;
      size_t j = i + 1;
      for (;;) {
        // The unterminated run is dropped and the text decoded so far is returned.
        if (j >= value.size()) return text;  // no closing partner: the scan ends here
        if (value[j] == '\'') {
          if (j + 1 < value.size() && value[j + 1] == '\'') {
            run += '\'';
            j += 2;
            continue;
          }
          break;
        }
        run += value[j++];
      }
      text += run;
      i = j + 1;
    } else {
      // Characters outside quotes and codes, such as spaces, are ignored.
      ++i;
    }
  }
  return text;
}

bool TStringStore::IsSectionHeader(std::string_view line) noexcept {
  return !line.empty() && line.front() == '[' && line.back() == ']';
}

std::optional<size_t> TStringStore::FindSection(const TLines& lines, std::string_view section) {
  const std::string header = Header(section);
  for (size_t i = 0; i < lines.size(); ++i)
    if (SameText(lines[i], header)) return i;
  return std::nullopt;
}

size_t TStringStore::SectionEnd(const TLines& lines, size_t from) {
  // Starting after `from` lets the caller pass the header's own index.
  size_t i = from + 1;
  while (i < lines.size() && !IsSectionHeader(lines[i])) ++i;
  return i;
}

void TStringStore::WriteSection(const IStateOwner& owner, TLines& lines, std::string_view section,
                                std::span<const IStateControl* const> controls) {
  TLines body = SectionLines(owner, controls);
  const auto found = FindSection(lines, section);
  bool append = true;
  size_t at = lines.size();
  if (found) {
    at = *found;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at),
                lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, at)));
    // After the erase, `at` equal to the size means the removed section was the last one. Its
    // blank separator line is then dropped, so the append below adds back exactly one.
    append = at >= lines.size();
    if (append && !lines.empty() && lines.back().empty()) lines.pop_back();
  }
  if (append) {
    // The separating empty line is added only when something precedes the header.
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(Header(section));
    for (auto& line : body) lines.push_back(std::move(line));
    return;
  }
  TLines block;
  block.reserve(body.size() + 2);
  block.push_back(Header(section));
  for (auto& line : body) block.push_back(std::move(line));
  // Blank lines are not headers, so the old section's trailing blank line was erased with it and
  // this one is not doubled.
  block.emplace_back();
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(block.begin()),
               std::make_move_iterator(block.end()));
}

bool TStringStore::ReadSection(IStateOwner& owner, const TLines& lines, std::string_view section) {
  const auto found = FindSection(lines, section);
  if (!found) return false;
  const size_t end = SectionEnd(lines, *found);
  for (size_t i = *found + 1; i < end; ++i) {
    const std::string_view line = lines[i];
    const size_t equals = line.find('=');
    // Lines without '=' or with an empty key are skipped. The value keeps any further '='
    // characters.
    if (equals == std::string_view::npos || equals == 0) continue;
    const std::string_view left = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    // The split is at the first '.', so a control name cannot hold a dot but a key can.
    const size_t dot = left.find('.');
    if (dot == std::string_view::npos) {
      owner.ApplyOwnState(left, value);
      continue;
    }
    // Lines for unknown control names are dropped.
    if (IStateControl* control = owner.FindStateControl(left.substr(0, dot)))
      control->ApplyState(left.substr(dot + 1), value);
  }
  return true;
}

void TStringStore::WriteSectionToFile(const IStateOwner& owner, const TFileName& fileName,
                                      std::string_view section,
                                      std::span<const IStateControl* const> controls) {
  TLines lines;
  // The result is not checked: a missing file leaves an empty list, and the write then creates the
  // file.
  LoadTextLines(fileName, lines);
  WriteSection(owner, lines, section, controls);
  SaveTextLinesPrivately(fileName, lines);
}

bool TStringStore::ReadSectionFromFile(IStateOwner& owner, const TFileName& fileName,
                                       std::string_view section) {
  TLines lines;
  try {
    if (!LoadTextLines(fileName, lines)) return false;
  } catch (const EBrenvikError&) {
    return false;  // an unreadable file leaves the controls as they are
  }
  return ReadSection(owner, lines, section);
}

void TStringStore::KeepSections(TLines& lines, std::span<const std::string> names) {
  const auto kept = [&](std::string_view header) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return SameText(header, Header(name)); });
  };
  TLines result;
  result.reserve(lines.size());
  bool keeping = true;  // lines before the first header stay
  for (auto& line : lines) {
    // The decision made at a header holds for every line up to the next header.
    if (IsSectionHeader(line)) keeping = kept(line);
    if (keeping) result.push_back(std::move(line));
  }
  lines = std::move(result);
}

bool TStringStore::CopySection(TLines& lines, std::string_view from, std::string_view to) {
  // An existing target section makes the call fail, so the target is never duplicated.
  if (from.empty() || to.empty() || SameText(from, to) || FindSection(lines, to)) return false;
  const auto found = FindSection(lines, from);
  if (!found) return false;
  const size_t end = SectionEnd(lines, *found);
  TLines copy;
  for (size_t i = *found + 1; i < end; ++i)
    if (!lines[i].empty()) copy.push_back(lines[i]);
  lines.push_back(Header(to));
  for (auto& line : copy) lines.push_back(std::move(line));
  return true;
}

}  // namespace brenvik
