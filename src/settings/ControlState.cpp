// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ControlState.h"

#include <limits>

namespace brenvik {

namespace {

std::string Line(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

std::string IndexedKey(std::string_view prefix, int index) {
  std::string key(prefix);
  key += '[';
  key += std::to_string(index);
  key += ']';
  return key;
}

std::string BooleanText(bool value) {
  return value ? "True" : "False";
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text) noexcept {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  uint64_t magnitude = 0;
  constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()} + 1;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    if (magnitude > (kLimit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::optional<bool> ParseBoolean(std::string_view text) noexcept {
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  if (const auto number = ParseInteger(text)) return *number != 0;
  return std::nullopt;
}

std::optional<int> ParseIndexedKey(std::string_view key, std::string_view prefix) noexcept {
  if (key.size() < prefix.size() + 3 || !StartsText(key, prefix) || key[prefix.size()] != '[' ||
      key.back() != ']')
    return std::nullopt;
  const std::string_view digits = key.substr(prefix.size() + 1, key.size() - prefix.size() - 2);
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int index = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + (c - '0');
  }
  if (index > kMaxStateIndex) return std::nullopt;
  return index;
}

// --- TTextBinding

void TTextBinding::SaveState(TLines& lines) const {
  lines.push_back(Line("Text", TStringStore::EncodeValue(state_.Text())));
}

void TTextBinding::ApplyState(std::string_view key, std::string_view value) {
  if (SameText(key, "Text")) state_.SetText(TStringStore::DecodeValue(value));
}

// --- TCheckBinding

void TCheckBinding::SaveState(TLines& lines) const {
  lines.push_back(Line("Checked", BooleanText(state_.Checked())));
}

void TCheckBinding::ApplyState(std::string_view key, std::string_view value) {
  if (!SameText(key, "Checked")) return;
  if (const auto checked = ParseBoolean(value)) state_.SetChecked(*checked);
}

// --- TComboBinding

void TComboBinding::SaveState(TLines& lines) const {
  if (StateName() == kItemsPersistedFor)
    lines.push_back(Line("Items", TStringStore::EncodeLines(state_.Items())));
  lines.push_back(Line("ItemIndex", std::to_string(state_.ItemIndex())));
}

void TComboBinding::ApplyState(std::string_view key, std::string_view value) {
  if (SameText(key, "ItemIndex")) {
    const auto index = ParseInteger(value);
    if (!index) return;
    const auto count = static_cast<int64_t>(state_.Items().size());
    state_.SetItemIndex(*index >= 0 && *index < count ? static_cast<int>(*index) : -1);
  } else if (SameText(key, "Text")) {
    const std::string text = TStringStore::DecodeValue(value);
    const auto items = state_.Items();
    int found = -1;
    for (size_t i = 0; i < items.size() && found < 0; ++i)
      if (items[i] == text) found = static_cast<int>(i);
    state_.SetItemIndex(found);
  } else if (SameText(key, "Items")) {
    state_.SetItems(TStringStore::DecodeLines(value));
  }
}

// --- TIntegerBinding

void TIntegerBinding::SaveState(TLines& lines) const {
  lines.push_back(Line(key_, std::to_string(state_.Value())));
}

void TIntegerBinding::ApplyState(std::string_view key, std::string_view value) {
  if (!SameText(key, key_)) return;
  const auto number = ParseInteger(value);
  if (number && *number >= minimum_ && *number <= maximum_) state_.SetValue(static_cast<int>(*number));
}

std::unique_ptr<TIntegerBinding> MakeUpDownBinding(std::string name, IIntegerState& state) {
  return std::make_unique<TIntegerBinding>(std::move(name), "Position", state,
                                           std::numeric_limits<int16_t>::min(),
                                           std::numeric_limits<int16_t>::max());
}

std::unique_ptr<TIntegerBinding> MakeActionBarBinding(std::string name, IIntegerState& state) {
  return std::make_unique<TIntegerBinding>(std::move(name), "ActiveItemId", state,
                                           std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max());
}

std::unique_ptr<TIntegerBinding> MakePageControlBinding(std::string name, IIntegerState& state) {
  return std::make_unique<TIntegerBinding>(std::move(name), "ActivePageIndex", state,
                                           std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max());
}

// --- TStringsContainerBinding

void TStringsContainerBinding::SaveState(TLines& lines) const {
  for (int i = 0; i < state_.Count(); ++i) {
    lines.push_back(Line(IndexedKey("Strings", i), TStringStore::EncodeValue(state_.String(i))));
    lines.push_back(Line(IndexedKey("Data", i), std::to_string(state_.Data(i))));
  }
}

void TStringsContainerBinding::ApplyState(std::string_view key, std::string_view value) {
  const auto stringIndex = ParseIndexedKey(key, "Strings");
  const auto dataIndex = stringIndex ? std::nullopt : ParseIndexedKey(key, "Data");
  std::optional<int64_t> data;
  if (dataIndex) {
    data = ParseInteger(value);
    if (!data || *data < std::numeric_limits<int32_t>::min() || *data > std::numeric_limits<int32_t>::max())
      return;
  }
  const int index = stringIndex ? *stringIndex : dataIndex ? *dataIndex : -1;
  if (index < 0) return;
  while (state_.Count() <= index) state_.Append();
  if (stringIndex)
    state_.SetString(index, TStringStore::DecodeValue(value));
  else
    state_.SetData(index, static_cast<int32_t>(*data));
}

// --- TListViewBinding

void TListViewBinding::SaveState(TLines& lines) const {
  const bool checkBoxes = state_.ShowsCheckBoxes();
  const bool images = state_.HasImages();
  for (int i = 0; i < state_.Count(); ++i) {
    std::vector<std::string> parts = state_.SubItems(i);
    parts.insert(parts.begin(), state_.Caption(i));
    lines.push_back(Line(IndexedKey("Items", i), TStringStore::EncodeLines(parts)));
    if (checkBoxes) lines.push_back(Line(IndexedKey("Checked", i), BooleanText(state_.Checked(i))));
    if (images) lines.push_back(Line(IndexedKey("ImageIndex", i), std::to_string(state_.ImageIndex(i))));
  }
}

void TListViewBinding::EnsureItem(int index) {
  while (state_.Count() <= index) {
    state_.Append();
    const int added = state_.Count() - 1;
    if (state_.ShowsCheckBoxes()) state_.SetChecked(added, true);
    state_.SetImageIndex(added, 0);
  }
}

void TListViewBinding::ApplyState(std::string_view key, std::string_view value) {
  if (const auto index = ParseIndexedKey(key, "Items")) {
    std::vector<std::string> parts = TStringStore::DecodeLines(value);
    EnsureItem(*index);
    state_.SetCaption(*index, parts.empty() ? std::string() : parts.front());
    if (!parts.empty()) parts.erase(parts.begin());
    state_.SetSubItems(*index, parts);
    return;
  }
  if (!state_.ShowsCheckBoxes()) return;
  if (const auto index = ParseIndexedKey(key, "Checked")) {
    if (const auto checked = ParseBoolean(value)) {
      EnsureItem(*index);
      state_.SetChecked(*index, *checked);
    }
  } else if (const auto imageIndex = ParseIndexedKey(key, "ImageIndex")) {
    const auto image = ParseInteger(value);
    if (image && *image >= std::numeric_limits<int32_t>::min() &&
        *image <= std::numeric_limits<int32_t>::max()) {
      EnsureItem(*imageIndex);
      state_.SetImageIndex(*imageIndex, static_cast<int>(*image));
    }
  }
}

// --- TStateControlSet

IStateControl* TStateControlSet::FindStateControl(std::string_view name) {
  for (auto& binding : bindings_)
    if (SameText(binding->StateName(), name)) return binding.get();
  return nullptr;
}

}  // namespace brenvik
