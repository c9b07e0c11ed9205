// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// How a command-line option reaches its page: which control it sets and how.
enum class TCliOptionKind {
  Tick,    // --NAME ticks a check box, --no-NAME clears it
  Text,    // --NAME VALUE: the text of an edit box or memo (or selects a combo item by text)
  Path,    // --NAME FILE: as Text, the name made absolute against the working directory
  Number,  // --NAME N: the position of an up-down counter
  Radio,   // --NAME CHOICE: checks one radio button of a group, clears the others
  Combo,   // --NAME CHOICE: selects a combo-box item by its index
  Items,   // --NAME VALUE, repeatable: appends a ticked list-view item
  Lines,   // --NAME VALUE, repeatable: appends a line to a memo
};

// One line an option writes into the page state besides its own control, when given (a Tick
// only when ticked): "Control.Key=Value", Value already in the encoded form.
struct TCliImplied {
  std::string_view Control;
  std::string_view Key;
  std::string_view Value;
};

// One "Name=Value" line an option writes into a memo of such lines (a page's settings memo),
// leaving the memo's other lines as they are.
struct TCliMemoEntry {
  std::string_view Control;
  std::string_view Name;
  std::string_view Value;
};

// What the run does with the file an option names (the --dry-run plan).
enum class TCliFileRole : uint8_t {
  None,
  Reads,
  Writes,
  WritesParts,       // numbered files beside the name (part0001.txt, ...)
  WritesInDir,       // files in the folder named
  ReadsAndReplaces,  // read, then replaced by the result (a merge's master)
  ReadsOrReplaces,   // replaced by the result when the command's -o is not given
};

// The whole numbers a numeric option takes.
struct TCliRange {
  int64_t Min = 1;
  int64_t Max = INT32_MAX;
};

// One word of a Radio or Combo option: the radio button it checks, or the combo item index.
struct TCliChoice {
  std::string_view Word;
  std::string_view Control;  // Radio
  int Index = -1;            // Combo
};

struct TCliOption {
  std::string_view Name;  // long name without the leading "--"
  char Short = 0;         // single-letter form, 0 for none
  TCliOptionKind Kind = TCliOptionKind::Tick;
  std::string_view Control;  // the control set (Tick, Text, Path, Combo, Items)
  std::string_view ArgName;  // shown in help ("FILE", "N"); empty for a Tick
  std::string_view Meaning;
  std::vector<TCliChoice> Choices;
  std::vector<TCliImplied> Implies;
  // Items: a value "A<sep>B" becomes the caption A with the sub-item B (0: caption only).
  char ItemSeparator = 0;
  // Items: the sub-item every item gets (the kind column of a rule list); empty for none.
  std::string_view SubItem = {};
  std::vector<TCliMemoEntry> Entries = {};
  TCliFileRole Role = TCliFileRole::None;
  // Whole numbers only, in this range (numeric arguments: N, S); none for free text.
  std::optional<TCliRange> Range = std::nullopt;
};

// Where the positional arguments go.
enum class TCliInputKind {
  None,       // no positional arguments
  ListItems,  // every argument is a ticked item of one list view (input files)
  Edits,      // the arguments fill the listed edit boxes in order
  MemoLines,  // every argument is one line of a memo
};

struct TCliInputs {
  TCliInputKind Kind = TCliInputKind::None;
  std::vector<std::string_view> Controls;
  std::string_view Usage;  // shown after the command name ("FILE...")
  bool Paths = true;       // arguments are file names (made absolute)
};

// A step of a page that sorts one of its inputs before the action: its tick and the edit box of
// that input (empty: the input list).
struct TCliSortFirst {
  std::string_view Tick;
  std::string_view Input;
};

// One subcommand: the action page it runs and the table from options to the page's controls.
// Everything else (defaults, checks, the run) comes from the page itself.
struct TCliCommand {
  std::string_view Name;
  std::string_view ActionTitle;
  std::string_view Summary;
  TCliInputs Inputs;
  std::vector<TCliOption> Options;
  // Count Addresses shows its results on screen: the command writes them as CSV instead.
  bool CountResultsCsv = false;
  // Lines put over the page's defaults before the command line, where a page default makes no
  // sense without a screen (encoded values, as TCliImplied).
  std::vector<TCliImplied> Defaults = {};
  // The page's steps that sort an input before the action: on the command line they sort
  // copies in the work folder unless --sort-in-place is given.
  std::vector<TCliSortFirst> SortFirst = {};
};

// --- table helpers: one line per option in the tables
TCliOption CliTick(std::string_view name, std::string_view control, std::string_view meaning,
                   std::vector<TCliImplied> implies = {});
TCliOption CliText(std::string_view name, std::string_view argName, std::string_view control,
                   std::string_view meaning, std::vector<TCliImplied> implies = {});
TCliOption CliPath(std::string_view name, std::string_view control, std::string_view meaning,
                   std::vector<TCliImplied> implies = {});
TCliOption CliRadio(std::string_view name, std::string_view meaning, std::vector<TCliChoice> choices);
// Choices are the combo's items in order: word i selects item i.
TCliOption CliCombo(std::string_view name, std::string_view control, std::string_view meaning,
                    const std::vector<std::string_view>& words);
TCliOption CliItems(std::string_view name, std::string_view argName, std::string_view control,
                    std::string_view meaning, char itemSeparator = 0, std::vector<TCliImplied> implies = {});
// Items that each carry the sub-item `subItem`; the value is the caption.
TCliOption CliTaggedItems(std::string_view name, std::string_view argName, std::string_view control,
                          std::string_view subItem, std::string_view meaning);
// `option`, also setting these memo entries when given.
TCliOption WithMemoEntries(TCliOption option, std::vector<TCliMemoEntry> entries);
TCliOption CliNumber(std::string_view name, std::string_view argName, std::string_view control,
                     std::string_view meaning, std::vector<TCliImplied> implies = {});
// The lines that check `chosen` and clear the other buttons of its group.
std::vector<TCliImplied> CliRadioLines(const std::vector<std::string_view>& group, std::string_view chosen);
TCliOption CliLines(std::string_view name, std::string_view argName, std::string_view control,
                    std::string_view meaning, std::vector<TCliImplied> implies = {});
// `option` whose file is read, written, ... (see TCliFileRole).
TCliOption WithRole(TCliOption option, TCliFileRole role);
// `option` taking whole numbers from `min` to `max`.
TCliOption WithRange(TCliOption option, int64_t min, int64_t max = INT32_MAX);
// "-o FILE" into the page's output name box.
TCliOption CliOutput(std::string_view control = "txtOutputFileName", std::vector<TCliImplied> implies = {},
                     std::string_view meaning = "the output file");

// Every subcommand, in the action bar's order.
const std::vector<TCliCommand>& CliCommands();
// The subcommand of that name, or null.
const TCliCommand* FindCliCommand(std::string_view name);
// The option of `command` with that long name (or, for one letter, short name), or null.
const TCliOption* FindCliOption(const TCliCommand& command, std::string_view name);
// The command of the page with that action title (the first, where two share a page), or null.
const TCliCommand* FindCliCommandOfAction(std::string_view actionTitle);

// The options every command takes besides its own (and, where InRun is set, `run` too).
struct TCliCommonOption {
  std::string_view Name;  // long name without "--"
  char Short = 0;
  std::string_view ArgName;  // empty: a switch
  std::vector<std::string_view> Choices;
  std::string_view Meaning;
  bool InRun = true;
  bool ValueOptional = false;  // --name or --name=VALUE
  // Only for commands with "sort first" steps.
  bool SortFirstOnly = false;
};
const std::vector<TCliCommonOption>& CliCommonOptions();
// Whether `command` takes the common option `option`.
bool CommandTakes(const TCliCommand& command, const TCliCommonOption& option);

// The name among `candidates` that `word` most likely meant (a typo or a unique prefix), or
// empty when none is close.
std::string_view NearestName(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace brenvik
