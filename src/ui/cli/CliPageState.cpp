// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliPageState.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/text/AsciiCase.h"
#include "settings/ControlState.h"
#include "settings/StringStore.h"

namespace brenvik {

namespace {

// A section line split into control, key and raw value; false for anything else.
bool SplitLine(std::string_view line, std::string_view& control, std::string_view& key,
               std::string_view& value) {
  // Splits at the first '=' and then at the first '.' before it: "List.Items[0]=a=b" gives control
  // "List", key "Items[0]" and value "a=b". A line with no '=', or no dot before it, is not a
  // control line.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = line.substr(0, equals);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  control = name.substr(0, dot);
  key = name.substr(dot + 1);
  value = line.substr(equals + 1);
  return true;
}

bool IsControlLine(std::string_view line, std::string_view control) {
  std::string_view name, key, value;
  return SplitLine(line, name, key, value) && SameTextAscii(name, control);
}

// A relative name is resolved against the current folder and then normalized, so "a/../b.txt"
// becomes that folder's "b.txt". An empty name stays empty.
std::string Absolute(const std::string& name) {
  if (name.empty()) return name;
  return std::filesystem::absolute(std::filesystem::path(name)).lexically_normal().string();
}

// Trims only spaces and tabs.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// from_chars takes no '+', so one leading '+' is stripped first. The whole text must be consumed:
// "+12" gives 12, while "12x", "" and "+" give nullopt, as does a value that overflows int64.
std::optional<int64_t> Integer(std::string_view text) {
  int64_t value = 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A whole number in the option's range, as the page's box holds it; ECliUsage otherwise.
std::string CheckedNumber(const TCliOption& option, const std::string& value) {
  // Without a Range the limits are those of int32. The message names a bound only when it is
  // narrower: Min 1 with no upper limit reads "a whole number above 0", and Min 1, Max 99 reads
  // "from 1 to 99".
  const TCliRange range = option.Range.value_or(TCliRange{INT32_MIN, INT32_MAX});
  const std::optional<int64_t> number = Integer(value);
  std::string wanted = "a whole number";
  if (range.Min > INT32_MIN && range.Max < INT32_MAX)
    wanted += " from " + std::to_string(range.Min) + " to " + std::to_string(range.Max);
  else if (range.Min > INT32_MIN)
    wanted += range.Min == 1 ? " above 0" : " of at least " + std::to_string(range.Min);
  if (!number || *number < range.Min || *number > range.Max)
    throw ECliUsage("--" + std::string(option.Name) + " needs " + wanted + ", not \"" + value + "\"");
  // The number is written out again, so "+007" is stored as "7".
  return std::to_string(*number);
}

// Keys whose values are texts (quoted in the file); every other key takes its value as written.
bool IsTextKey(std::string_view key) {
  // substr clamps on keys shorter than the prefix, so "Tex" is compared whole and simply fails to
  // match. Prefixes are compared without regard to ASCII case.
  return SameTextAscii(key, "Text") || SameTextAscii(key.substr(0, 6), "Items[") ||
         SameTextAscii(key.substr(0, 8), "Strings[");
}

// Words are matched without regard to case. When none matches, the error lists every word in table
// order.
const TCliChoice& FindChoice(const TCliOption& option, const std::string& word) {
  for (const TCliChoice& choice : option.Choices)
    if (SameTextAscii(choice.Word, word)) return choice;
  std::string known;
  for (const TCliChoice& choice : option.Choices)
    known += (known.empty() ? "" : ", ") + std::string(choice.Word);
  throw ECliUsage("--" + std::string(option.Name) + " takes one of " + known + ", not \"" + word + "\"");
}

// An up-down counter keeps its number under "Position"; every other text-like control keeps it
// under "Text".
std::string TextKey(const TCliOption& option) {
  return option.Kind == TCliOptionKind::Number ? "Position" : "Text";
}

// Applies the options in command-line order; list items are gathered per list and written last.
class TArgumentsApplier {
 public:
  // Call order: Positionals, then Option for each given option, then Finish, then FinishEntries
  // after any --set lines, as ApplyCliArguments does.
  TArgumentsApplier(const TCliCommand& command, TCliPageState& state) : command_(command), state_(state) {}

  void Positionals(const std::vector<std::string>& values) {
    const TCliInputs& inputs = command_.Inputs;
    std::vector<std::string> names;
    // When Paths is set, positionals are made absolute before they are stored.
    for (const std::string& value : values) names.push_back(inputs.Paths ? Absolute(value) : value);
    switch (inputs.Kind) {
      case TCliInputKind::None:
        if (!names.empty()) throw ECliUsage("unexpected argument \"" + names.front() + "\"");
        break;
      case TCliInputKind::ListItems:
        // Each positional becomes a one-field item of the first listed control. Items options for
        // the same control are added after them in items_.
        for (const std::string& name : names) items_[std::string(inputs.Controls.front())].push_back({name});
        break;
      case TCliInputKind::Edits:
        // Edits are filled in order. With fewer arguments than edits, the later edits keep their
        // defaults.
        if (names.size() > inputs.Controls.size())
          throw ECliUsage("too many arguments; usage: " + std::string(inputs.Usage));
        for (size_t i = 0; i < names.size(); ++i)
          state_.Set(inputs.Controls[i], "Text", TStringStore::EncodeValue(names[i]));
        break;
      case TCliInputKind::MemoLines: {
        std::string text;
        // Every line ends in CRLF: "a" and "b" give "a\r\nb\r\n".
        for (const std::string& name : names) text += name + "\r\n";
        if (!names.empty()) state_.Set(inputs.Controls.front(), "Text", TStringStore::EncodeValue(text));
        break;
      }
    }
  }

  void Option(const TCliOption& option, const std::string& value) {
    switch (option.Kind) {
      case TCliOptionKind::Tick:
        // The Tick value is stored as given. Implied lines follow only for "True".
        state_.Set(option.Control, "Checked", value);
        if (value == "True") Implied(option);
        return;
      case TCliOptionKind::Number:
      case TCliOptionKind::Text:
      case TCliOptionKind::Path: {
        // A Text option with a Range is checked as a number, but it is still stored encoded under
        // "Text".
        const bool numeric = option.Kind == TCliOptionKind::Number || option.Range;
        const std::string text = option.Kind == TCliOptionKind::Path ? Absolute(value)
                                 : numeric                           ? CheckedNumber(option, value)
                                                                     : value;
        state_.Set(option.Control, TextKey(option),
                   option.Kind == TCliOptionKind::Number ? text : TStringStore::EncodeValue(text));
        Implied(option);
        return;
      }
      case TCliOptionKind::Radio: {
        // Every choice's control is written, so the chosen radio is "True" and each other one is
        // "False".
        const TCliChoice& chosen = FindChoice(option, value);
        for (const TCliChoice& choice : option.Choices)
          state_.Set(choice.Control, "Checked", choice.Control == chosen.Control ? "True" : "False");
        return;
      }
      case TCliOptionKind::Combo:
        // The choice's Index is stored, not its word.
        state_.Set(option.Control, "ItemIndex", std::to_string(FindChoice(option, value).Index));
        return;
      case TCliOptionKind::Lines:
        // Repeated options add lines to the same memo text, which Finish writes once.
        lines_[std::string(option.Control)] += value + "\r\n";
        Implied(option);
        return;
      case TCliOptionKind::Items: {
        // The item is the value plus an optional fixed SubItem. With a separator, the value is
        // split at its first occurrence instead: "a=b" with '=' gives {"a", "b"} and drops the
        // SubItem.
        std::vector<std::string> item{value};
        if (!option.SubItem.empty()) item.emplace_back(option.SubItem);
        if (option.ItemSeparator != 0) {
          const size_t split = value.find(option.ItemSeparator);
          if (split == std::string::npos)
            throw ECliUsage("--" + std::string(option.Name) + " needs " + std::string(option.ArgName));
          item = {value.substr(0, split), value.substr(split + 1)};
        }
        items_[std::string(option.Control)].push_back(std::move(item));
        Implied(option);
        return;
      }
    }
  }

  void Finish() {
    // SetItems replaces all of a list's lines, so any given item drops every item the defaults
    // had.
    for (const auto& [control, items] : items_) state_.SetItems(control, items);
    for (const auto& [control, text] : lines_) state_.Set(control, "Text", TStringStore::EncodeValue(text));
  }

  void FinishEntries() {
    for (const TCliMemoEntry& entry : entries_) state_.SetMemoEntry(entry.Control, entry.Name, entry.Value);
  }

 private:
  // Implied lines are written at once, so a later option can still override them. Memo entries
  // wait for FinishEntries.
  void Implied(const TCliOption& option) {
    for (const TCliImplied& line : option.Implies)
      state_.Set(line.Control, line.Key, std::string(line.Value));
    entries_.insert(entries_.end(), option.Entries.begin(), option.Entries.end());
  }

  const TCliCommand& command_;
  TCliPageState& state_;
  // Keyed by control, so each list view or memo is written exactly once.
  std::map<std::string, std::vector<std::vector<std::string>>> items_;
  std::map<std::string, std::string> lines_;
  std::vector<TCliMemoEntry> entries_;
};

}  // namespace

// Control and key are compared without regard to case. Without a match, the line goes after the
// control's last line: for ["A.Text=x", "A.Checked=True", "B.Text=y"], Set("A", "Tag", "1")
// inserts at index 2.
void TCliPageState::Set(std::string_view control, std::string_view key, const std::string& value) {
  const std::string line = std::string(control) + "." + std::string(key) + "=" + value;
  size_t after = lines_.size();
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name, lineKey, old;
    if (!SplitLine(lines_[i], name, lineKey, old) || !SameTextAscii(name, control)) continue;
    if (SameTextAscii(lineKey, key)) {
      lines_[i] = line;
      return;
    }
    after = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after), line);
}

// Walking backwards, every line of the control is erased, whatever its key. at ends at the
// smallest erased index, so the new lines take the old lines' place, or go at the end when there
// were none.
void TCliPageState::SetItems(std::string_view control, const std::vector<std::vector<std::string>>& items) {
  size_t at = lines_.size();
  for (size_t i = lines_.size(); i-- > 0;)
    if (IsControlLine(lines_[i], control)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      at = i;
    }
  TLines added;
  const std::string prefix(control);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string index = "[" + std::to_string(i) + "]=";
    // Each item gives two lines, indexed from 0: its encoded fields under Items[i] and "True"
    // under Checked[i].
    added.push_back(prefix + ".Items" + index + TStringStore::EncodeLines(items[i]));
    added.push_back(prefix + ".Checked" + index + "True");
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines_.size())), added.begin(),
                added.end());
}

void TCliPageState::SetMemoEntry(std::string_view control, std::string_view name, std::string_view value) {
  const auto encoded = Value(control, "Text");
  std::string text = encoded ? TStringStore::DecodeValue(*encoded) : std::string();
  const std::string entry = std::string(name) + "=" + std::string(value);
  bool found = false;
  for (size_t start = 0; start < text.size();) {
    const size_t newline = std::min(text.find('\n', start), text.size());
    // end stops before a trailing CR, so a replacement keeps the line's CRLF.
    const size_t end = newline > start && text[newline - 1] == '\r' ? newline - 1 : newline;
    const std::string_view line(text.data() + start, end - start);
    const size_t equals = line.find('=');
    // Only the part before the first '=' is trimmed, then compared exactly: " Port = 1" matches
    // the name "Port".
    if (equals != std::string_view::npos && Trimmed(line.substr(0, equals)) == name) {
      text.replace(start, end - start, entry);
      found = true;
      // Skips past the new entry and its line end. The scan goes on, so every line of that name is
      // replaced.
      start += entry.size() + (newline - end) + 1;
    } else {
      start = newline + 1;
    }
  }
  if (!found) {
    // The separator added before the appended entry is CRLF if the text already has one, else LF.
    // Empty text gets no separator.
    if (!text.empty() && text.back() != '\n') text += text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    text += entry;
  }
  Set(control, "Text", TStringStore::EncodeValue(text));
}

// The first matching line wins.
std::optional<std::string> TCliPageState::Value(std::string_view control, std::string_view key) const {
  for (const std::string& line : lines_) {
    std::string_view name, lineKey, value;
    if (SplitLine(line, name, lineKey, value) && SameTextAscii(name, control) && SameTextAscii(lineKey, key))
      return std::string(value);
  }
  return std::nullopt;
}

int TCliPageState::ItemCount(std::string_view control) const {
  int count = 0;
  for (const std::string& line : lines_) {
    std::string_view name, key, value;
    // Counts the "Items[" lines without checking that their indices run on from 0.
    if (SplitLine(line, name, key, value) && SameTextAscii(name, control) &&
        SameTextAscii(key.substr(0, 6), "Items["))
      ++count;
  }
  return count;
}

std::vector<std::string> TCliPageState::CheckedItems(std::string_view control) const {
  std::vector<std::string> captions;
  // Walks indices from 0 and stops at the first missing one, so items after a gap are not seen. An
  // item without a Checked line counts as ticked, and its caption is its first field.
  for (int i = 0;; ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    const auto item = Value(control, "Items" + index);
    if (!item) break;
    const auto checked = Value(control, "Checked" + index);
    const TLines parts = TStringStore::DecodeLines(*item);
    if (!parts.empty() && (!checked || ParseBoolean(*checked).value_or(false)))
      captions.push_back(parts.front());
  }
  return captions;
}

std::string TCliPageState::Text(std::string_view control) const {
  const auto value = Value(control, "Text");
  return value ? TStringStore::DecodeValue(*value) : std::string();
}

// A missing or unparsable value counts as not ticked.
bool TCliPageState::Checked(std::string_view control) const {
  const auto value = Value(control, "Checked");
  return value && ParseBoolean(*value).value_or(false);
}

TCliPageState CliStartState(const TCliCommand& command, TLines pageDefaults) {
  TCliPageState state(std::move(pageDefaults));
  // The command's Defaults go over the page's own lines through Set, so they keep the page's line
  // order.
  for (const TCliImplied& line : command.Defaults) state.Set(line.Control, line.Key, std::string(line.Value));
  return state;
}

void ApplyCliArguments(const TCliCommand& command, const TCliArguments& arguments, TCliPageState& state,
                       const std::function<bool(std::string_view)>& knownControl) {
  TArgumentsApplier applier(command, state);
  applier.Positionals(arguments.Positionals);
  for (const auto& given : arguments.Given) applier.Option(*given.Option, given.Value);
  applier.Finish();
  // --set lines come after Finish, so they override the options and the list items.
  for (const auto& [name, value] : arguments.Sets) {
    const size_t dot = name.find('.');
    const std::string control = name.substr(0, dot);
    const std::string key = name.substr(dot + 1);
    if (!knownControl(control)) throw ECliUsage("--set: the page has no control named " + control);
    // Only text keys are encoded. Any other value is stored as written.
    state.Set(control, key, IsTextKey(key) ? TStringStore::EncodeValue(value) : value);
  }
  applier.FinishEntries();
}

std::string CliDefaultText(const TCliOption& option, const TCliPageState& state) {
  switch (option.Kind) {
    case TCliOptionKind::Tick: {
      const auto value = state.Value(option.Control, "Checked");
      const auto checked = value ? ParseBoolean(*value) : std::nullopt;
      // A missing or unparsable value shows nothing, rather than "off".
      return checked ? (*checked ? "on" : "off") : "";
    }
    case TCliOptionKind::Text:
    case TCliOptionKind::Path:
    case TCliOptionKind::Number: {
      const auto value = state.Value(option.Control, TextKey(option));
      if (!value) return {};
      return option.Kind == TCliOptionKind::Number ? *value : TStringStore::DecodeValue(*value);
    }
    case TCliOptionKind::Radio:
      for (const TCliChoice& choice : option.Choices) {
        const auto value = state.Value(choice.Control, "Checked");
        if (value && ParseBoolean(*value).value_or(false)) return std::string(choice.Word);
      }
      return {};
    case TCliOptionKind::Combo: {
      const auto value = state.Value(option.Control, "ItemIndex");
      for (const TCliChoice& choice : option.Choices)
        if (value && *value == std::to_string(choice.Index)) return std::string(choice.Word);
      return {};
    }
    case TCliOptionKind::Lines: {
      const auto value = state.Value(option.Control, "Text");
      std::string text = value ? TStringStore::DecodeValue(*value) : std::string();
      // CR and LF each become a space, so "a\r\nb\r\n" shows as "a  b  ".
      std::replace(text.begin(), text.end(), '\r', ' ');
      std::replace(text.begin(), text.end(), '\n', ' ');
      return text;
    }
    case TCliOptionKind::Items: {
      const int count = state.ItemCount(option.Control);
      // Gives "1 entry" or "3 entries", and nothing for an empty list.
      return count == 0 ? std::string() : std::to_string(count) + (count == 1 ? " entry" : " entries");
    }
  }
  return {};
}

}  // namespace brenvik
