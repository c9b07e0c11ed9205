// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/TextLines.h"
#include "ui/cli/CliArguments.h"

namespace brenvik {

// The state section a subcommand runs: the lines a fresh page writes (its defaults), with the
// command line's values put over them. Lines keep the page's own order, so a value is read back
// exactly where the page would have written it.
class TCliPageState {
 public:
  // `defaults`: the section's lines without the header ("control.key=value").
  explicit TCliPageState(TLines defaults) : lines_(std::move(defaults)) {}

  // Sets control.key to `value` (already in the encoded form): replaces that line, or adds it
  // after the control's last line, or at the end.
  void Set(std::string_view control, std::string_view key, const std::string& value);
  // Replaces every line of the list view `control` by ticked items (each: caption, sub-items).
  void SetItems(std::string_view control, const std::vector<std::vector<std::string>>& items);
  // Sets the line "name=value" of the memo `control` (its lines "Name=Value", names compared
  // exactly as the page reads them): replaces every line of that name, or appends one, and keeps
  // the other lines and their line ends.
  void SetMemoEntry(std::string_view control, std::string_view name, std::string_view value);
  // The raw value of control.key (keys without regard to case), when the section has it.
  std::optional<std::string> Value(std::string_view control, std::string_view key) const;
  // Number of items the list view `control` has in this state.
  int ItemCount(std::string_view control) const;
  // The captions of the ticked items of the list view `control`, in order.
  std::vector<std::string> CheckedItems(std::string_view control) const;
  // The decoded text of the edit box or memo `control`; empty when the section has none.
  std::string Text(std::string_view control) const;
  // Whether the check box or radio button `control` is ticked.
  bool Checked(std::string_view control) const;

  const TLines& Lines() const noexcept { return lines_; }

 private:
  TLines lines_;
};

// The state a command line starts from: the page's defaults (the lines a fresh page writes)
// with the command's own Defaults over them.
TCliPageState CliStartState(const TCliCommand& command, TLines pageDefaults);

// Puts the command line into `state`: the positional arguments, every option in command-line
// order (a later one wins), then the --set lines, then the options' memo entries (so an entry
// survives a --set of its whole memo). `knownControl` tells whether the page has a
// persisted control of that name (for --set). Raises ECliUsage for a choice the option does not
// know, a number that is not one, or a --set naming a control the page does not have.
void ApplyCliArguments(const TCliCommand& command, const TCliArguments& arguments, TCliPageState& state,
                       const std::function<bool(std::string_view)>& knownControl);

// What a subcommand's option is set to in `state`, for the help text ("on", "off", the text,
// the choice word); empty when there is nothing to show.
std::string CliDefaultText(const TCliOption& option, const TCliPageState& state);

}  // namespace brenvik
