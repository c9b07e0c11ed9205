// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliCommand.h"

#include <algorithm>
#include <utility>

namespace brenvik {

// This is the base builder: CliText starts from it, and through CliText so do the path, number,
// items and lines builders, each changing Kind afterwards.
TCliOption CliTick(std::string_view name, std::string_view control, std::string_view meaning,
                   std::vector<TCliImplied> implies) {
  TCliOption option;
  option.Name = name;
  option.Kind = TCliOptionKind::Tick;
  option.Control = control;
  option.Meaning = meaning;
  option.Implies = std::move(implies);
  return option;
}

TCliOption CliText(std::string_view name, std::string_view argName, std::string_view control,
                   std::string_view meaning, std::vector<TCliImplied> implies) {
  TCliOption option = CliTick(name, control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Text;
  option.ArgName = argName;
  // A count or a number of seconds: 0 or less makes no sense unless the table says so.
  if (argName == "N" || argName == "S") option.Range = TCliRange{};
  return option;
}

TCliOption CliPath(std::string_view name, std::string_view control, std::string_view meaning,
                   std::vector<TCliImplied> implies) {
  // Because the argument name is "FILE", paths never get the default range.
  TCliOption option = CliText(name, "FILE", control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Path;
  return option;
}

TCliOption CliNumber(std::string_view name, std::string_view argName, std::string_view control,
                     std::string_view meaning, std::vector<TCliImplied> implies) {
  // Numbers inherit the N/S range rule through CliText.
  TCliOption option = CliText(name, argName, control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Number;
  return option;
}

// Radio options have no Control and no Implies.
TCliOption CliRadio(std::string_view name, std::string_view meaning, std::vector<TCliChoice> choices) {
  TCliOption option;
  option.Name = name;
  option.Kind = TCliOptionKind::Radio;
  option.ArgName = "CHOICE";
  option.Meaning = meaning;
  option.Choices = std::move(choices);
  return option;
}

TCliOption CliCombo(std::string_view name, std::string_view control, std::string_view meaning,
                    const std::vector<std::string_view>& words) {
  TCliOption option;
  option.Name = name;
  option.Kind = TCliOptionKind::Combo;
  option.Control = control;
  option.ArgName = "CHOICE";
  option.Meaning = meaning;
  // Choices are numbered by position, so {"a", "b"} become choices with indexes 0 and 1 and an
  // empty second field.
  for (size_t i = 0; i < words.size(); ++i) option.Choices.push_back({words[i], {}, static_cast<int>(i)});
  return option;
}

TCliOption CliItems(std::string_view name, std::string_view argName, std::string_view control,
                    std::string_view meaning, char itemSeparator, std::vector<TCliImplied> implies) {
  TCliOption option = CliText(name, argName, control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Items;
  option.ItemSeparator = itemSeparator;
  return option;
}

TCliOption CliTaggedItems(std::string_view name, std::string_view argName, std::string_view control,
                          std::string_view subItem, std::string_view meaning) {
  // CliItems is called without a separator or implied lines, so its own defaults apply.
  TCliOption option = CliItems(name, argName, control, meaning);
  option.SubItem = subItem;
  return option;
}

// This and the other With helpers take the option by value and return the changed copy, so they
// can wrap a builder, e.g. WithRange(CliNumber(...), 1, 10).
TCliOption WithMemoEntries(TCliOption option, std::vector<TCliMemoEntry> entries) {
  option.Entries = std::move(entries);
  return option;
}

TCliOption CliLines(std::string_view name, std::string_view argName, std::string_view control,
                    std::string_view meaning, std::vector<TCliImplied> implies) {
  TCliOption option = CliText(name, argName, control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Lines;
  return option;
}

TCliOption CliOutput(std::string_view control, std::vector<TCliImplied> implies, std::string_view meaning) {
  // An output option is the path option "output" with the short letter 'o' and the Writes role.
  TCliOption option = CliPath("output", control, meaning, std::move(implies));
  option.Short = 'o';
  option.Role = TCliFileRole::Writes;
  return option;
}

TCliOption WithRole(TCliOption option, TCliFileRole role) {
  option.Role = role;
  return option;
}

TCliOption WithRange(TCliOption option, int64_t min, int64_t max) {
  option.Range = TCliRange{min, max};
  return option;
}

// Each button of the group gets one implied "Checked" line: "True" for the chosen one and "False"
// for the rest. For example, group {"A", "B"} with "B" chosen gives A False and B True; a chosen
// name outside the group leaves all of them False.
std::vector<TCliImplied> CliRadioLines(const std::vector<std::string_view>& group, std::string_view chosen) {
  std::vector<TCliImplied> lines;
  for (const std::string_view button : group)
    lines.push_back({button, "Checked", button == chosen ? "True" : "False"});
  return lines;
}

const TCliCommand* FindCliCommand(std::string_view name) {
  const auto& commands = CliCommands();
  const auto found =
      std::find_if(commands.begin(), commands.end(), [&](const TCliCommand& c) { return c.Name == name; });
  // The pointer points into the vector that CliCommands() returns by reference.
  return found == commands.end() ? nullptr : &*found;
}

const TCliOption* FindCliOption(const TCliCommand& command, std::string_view name) {
  for (const TCliOption& option : command.Options) {
    // Options are scanned in order, and a one-letter name also matches a short letter; the first
    // option to match either way wins.
    if (option.Name == name) return &option;
    if (name.size() == 1 && option.Short == name[0]) return &option;
  }
  return nullptr;
}

const TCliCommand* FindCliCommandOfAction(std::string_view actionTitle) {
  // The first command with that action title wins; null when there is none.
  for (const TCliCommand& command : CliCommands())
    if (command.ActionTitle == actionTitle) return &command;
  return nullptr;
}

const std::vector<TCliCommonOption>& CliCommonOptions() {
  // The static local is built once, on the first call, and every later call returns the same
  // vector.
  static const std::vector<TCliCommonOption> options{
      {"set", 0, "CONTROL.KEY=VALUE", {}, "set any control of the page (texts are quoted for you)", false},
      {"dry-run",
       0,
       "state",
       {},
       "print the plan (files read, written and replaced) and any refusal, run nothing; =state prints the "
       "page state",
       true,
       true},
      {"quiet", 'q', {}, {}, "no log lines, no progress bar, no summary; errors still show"},
      {"help", 'h', {}, {}, "this text"},
  };
  return options;
}

bool CommandTakes(const TCliCommand& command, const TCliCommonOption& option) {
  // An option is taken unless it is SortFirstOnly and the command has no SortFirst.
  return !option.SortFirstOnly || !command.SortFirst.empty();
}

namespace {

// Edit distance with transpositions (two swapped letters are one typo).
size_t TypoDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  // d[i][j] is the distance between the first i letters of a and the first j of b. The last test
  // counts a swapped pair as one step, so "quiet" and "quite" are 1 apart instead of 2.
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string_view NearestName(std::string_view word, const std::vector<std::string_view>& candidates) {
  // An empty word gets no hint. With no candidates, bestDistance stays at SIZE_MAX and no
  // candidate is prefixed, so the result is empty too.
  if (word.empty()) return {};
  std::string_view best, onlyPrefixed;
  size_t bestDistance = SIZE_MAX, prefixed = 0;
  for (const std::string_view candidate : candidates) {
    if (candidate.substr(0, word.size()) == word) {
      ++prefixed;
      onlyPrefixed = candidate;
    }
    const size_t distance = TypoDistance(word, candidate);
    // The strict comparison keeps the first candidate among equally distant ones.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  // Short words are close to everything: allow one typo in four letters, at least one.
  const size_t allowed = std::max<size_t>(1, std::min(word.size(), best.size()) / 4 + 1);
  if (bestDistance <= allowed) return best;
  // The fallback is a single candidate that starts with the word. For "--dry", "--dry-run" is 4
  // away and only 2 are allowed, but it is the only name beginning with "--dry", so it is
  // returned.
  return prefixed == 1 ? onlyPrefixed : std::string_view();
}

}  // namespace brenvik
