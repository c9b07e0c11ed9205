// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliCommand.h"

#include <algorithm>
#include <utility>

namespace brenvik {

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
  return option;
}

TCliOption CliPath(std::string_view name, std::string_view control, std::string_view meaning,
                   std::vector<TCliImplied> implies) {
  TCliOption option = CliText(name, "FILE", control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Path;
  return option;
}

TCliOption CliNumber(std::string_view name, std::string_view argName, std::string_view control,
                     std::string_view meaning, std::vector<TCliImplied> implies) {
  TCliOption option = CliText(name, argName, control, meaning, std::move(implies));
  option.Kind = TCliOptionKind::Number;
  return option;
}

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
  TCliOption option = CliItems(name, argName, control, meaning);
  option.SubItem = subItem;
  return option;
}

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
  TCliOption option = CliPath("output", control, meaning, std::move(implies));
  option.Short = 'o';
  return option;
}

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
  return found == commands.end() ? nullptr : &*found;
}

const TCliOption* FindCliOption(const TCliCommand& command, std::string_view name) {
  for (const TCliOption& option : command.Options) {
    if (option.Name == name) return &option;
    if (name.size() == 1 && option.Short == name[0]) return &option;
  }
  return nullptr;
}

}  // namespace brenvik
