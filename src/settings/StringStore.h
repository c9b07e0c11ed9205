// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/io/TextLines.h"

namespace brenvik {

// One control whose state is persisted: it writes its lines and applies keys read back.
// Implementations for each kind of control are in settings/ControlState.h.
class IStateControl {
 public:
  virtual ~IStateControl() = default;
  // The control's name; an empty name writes nothing.
  virtual std::string_view StateName() const = 0;
  // Appends the control's lines as key + "=" + value, without the name prefix, in the order
  // the format prescribes for its kind.
  virtual void SaveState(TLines& lines) const = 0;
  // Applies one key read back (compared without regard to case) with its raw, still encoded
  // value. Keys the control does not know and numbers that do not parse are ignored.
  virtual void ApplyState(std::string_view key, std::string_view value) = 0;
};

// A window, page or dialog whose section holds its controls' states.
class IStateOwner {
 public:
  virtual ~IStateOwner() = default;
  // The owner's own lines ("key=value"), written before those of its controls.
  virtual void SaveOwnState(TLines& lines) const { (void)lines; }
  // Applies a line without a control name.
  virtual void ApplyOwnState(std::string_view key, std::string_view value) {
    (void)key;
    (void)value;
  }
  // The owner's component named `name`, or null when it has none.
  virtual IStateControl* FindStateControl(std::string_view name) = 0;
};

// The sectioned line format of settings and task files. A section is a header line
// "[" + name + "]" followed by lines control + "." + key + "=" + value, up to the next line that
// begins with "[" and ends with "]". Section names and keys compare without regard to case.
// All operations are stateless; the lines are the caller's.
class TStringStore {
 public:
  // The text as value: every line (split at CR LF, CR or LF; a final break adds none) between
  // single quotes with inner quotes doubled, joined by "#13#10". "" for an empty text.
  static std::string EncodeValue(std::string_view text);
  // Reverses EncodeValue and accepts any mix of quoted runs and "#n" codes (n = 0..255, the
  // Unicode character of that number); other characters are skipped, and a quote without a
  // closing partner ends the scan (its run is dropped).
  static std::string DecodeValue(std::string_view value);
  // A list of lines (combo-box items, a list-view item's caption and sub-items) as one value:
  // the same bytes as EncodeValue of the lines each followed by CR LF. DecodeLines gives the
  // lines back, trailing empty ones included; an empty value gives none.
  static std::string EncodeLines(std::span<const std::string> lines);
  static TLines DecodeLines(std::string_view value);

  // True when `line` begins with "[" and ends with "]".
  static bool IsSectionHeader(std::string_view line) noexcept;
  // Index of the first line equal to "[" + section + "]" without regard to case.
  static std::optional<size_t> FindSection(const TLines& lines, std::string_view section);
  // Index of the next header after `from`, or lines.size().
  static size_t SectionEnd(const TLines& lines, size_t from);

  // Replaces the section of `owner` in `lines`, or appends it. A replaced section in the middle
  // keeps its place and is followed by exactly one empty line; an appended (or last) section
  // follows one empty line. Its lines: the owner's own, then those of every named control of
  // `controls`, taken in the order of their names without regard to case (stable), each
  // prefixed with the name and ".".
  static void WriteSection(const IStateOwner& owner, TLines& lines, std::string_view section,
                           std::span<const IStateControl* const> controls);
  // Applies the lines of the section to `owner` (see the contract of IStateOwner); empty and
  // malformed lines are skipped one by one. Returns whether the header was found.
  static bool ReadSection(IStateOwner& owner, const TLines& lines, std::string_view section);

  // WriteSection on the file's lines (an empty list when the file does not exist), then the file
  // is replaced atomically with mode 0600 (see SaveTextLinesPrivately). Raises EOSError when the
  // file exists but cannot be read (it is then left alone) or cannot be written.
  static void WriteSectionToFile(const IStateOwner& owner, const TFileName& fileName,
                                 std::string_view section, std::span<const IStateControl* const> controls);
  // ReadSection on the file's lines; false when the file is missing, cannot be read or lacks
  // the section (the controls then keep their values).
  static bool ReadSectionFromFile(IStateOwner& owner, const TFileName& fileName, std::string_view section);

  // Deletes every section whose name is not one of `names` (without regard to case), with all
  // its lines; lines before the first header stay.
  static void KeepSections(TLines& lines, std::span<const std::string> names);
  // Appends "[" + to + "]" and every non-empty line of section `from` at the end of `lines`.
  // Does nothing and returns false when a name is empty, the names are equal without regard to
  // case, section `to` already exists or section `from` does not.
  static bool CopySection(TLines& lines, std::string_view from, std::string_view to);
};

// ASCII case-insensitive equality and ordering (upper-case folding, as names of controls,
// keys and sections are compared).
bool SameText(std::string_view a, std::string_view b) noexcept;
int CompareText(std::string_view a, std::string_view b) noexcept;
// True when `text` starts with `prefix` without regard to case.
bool StartsText(std::string_view text, std::string_view prefix) noexcept;

}  // namespace brenvik
