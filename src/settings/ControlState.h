// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/StringStore.h"

// The persisted lines of each kind of control, written against small widget-free interfaces.
// A user interface maps each of its controls onto one of the I...State interfaces and wraps it
// in the matching binding; the bindings alone know the keys, their order and how values parse.
namespace brenvik {

// --- What a binding needs from a control of each kind

// Edit box and memo: the whole text (a memo's lines joined by CR LF).
class ITextState {
 public:
  virtual ~ITextState() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// Check box and radio button.
class ICheckState {
 public:
  virtual ~ICheckState() = default;
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
};

// Combo box: its items and the selected index (-1 for none).
class IComboState {
 public:
  virtual ~IComboState() = default;
  virtual std::vector<std::string> Items() const = 0;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual int ItemIndex() const = 0;
  // REQUIRES: -1 <= index < Items().size()
  virtual void SetItemIndex(int index) = 0;
};

// One integer property: an up-down's position, an action bar's active item, a page control's
// active page.
class IIntegerState {
 public:
  virtual ~IIntegerState() = default;
  virtual int Value() const = 0;
  virtual void SetValue(int value) = 0;
};

// A strings container: a list of texts, each with an integer.
class IStringsContainerState {
 public:
  virtual ~IStringsContainerState() = default;
  virtual int Count() const = 0;
  virtual std::string String(int index) const = 0;
  virtual int32_t Data(int index) const = 0;
  // Appends an entry with an empty text and 0.
  virtual void Append() = 0;
  virtual void SetString(int index, const std::string& text) = 0;
  virtual void SetData(int index, int32_t data) = 0;
};

// A list view: items with a caption and sub-items, optional check boxes and images.
class IListViewState {
 public:
  virtual ~IListViewState() = default;
  virtual int Count() const = 0;
  virtual std::string Caption(int index) const = 0;
  virtual std::vector<std::string> SubItems(int index) const = 0;
  virtual bool ShowsCheckBoxes() const = 0;
  virtual bool HasImages() const = 0;
  virtual bool Checked(int index) const = 0;
  virtual int ImageIndex(int index) const = 0;
  // Appends an item with an empty caption and no sub-items.
  virtual void Append() = 0;
  virtual void SetCaption(int index, const std::string& caption) = 0;
  virtual void SetSubItems(int index, const std::vector<std::string>& subItems) = 0;
  virtual void SetChecked(int index, bool checked) = 0;
  virtual void SetImageIndex(int index, int imageIndex) = 0;
};

// --- Value parsing shared by the bindings

// A decimal integer: optional blanks, an optional sign, digits, nothing else.
std::optional<int64_t> ParseInteger(std::string_view text) noexcept;
// "True"/"False" in any case, or a number (0 is false).
std::optional<bool> ParseBoolean(std::string_view text) noexcept;
// For keys of the form prefix + "[" + i + "]" (prefix without regard to case): i, when it is
// a decimal number 0..kMaxStateIndex.
std::optional<int> ParseIndexedKey(std::string_view key, std::string_view prefix) noexcept;
// The highest item index a file may address. An index beyond it is ignored, so a damaged file
// cannot make a list grow by billions of empty items.
inline constexpr int kMaxStateIndex = 99999;

// --- Bindings

// Base of the bindings: the control's name. The bound state is not owned; it must outlive the
// binding.
class TStateBinding : public IStateControl {
 public:
  explicit TStateBinding(std::string name) : name_(std::move(name)) {}
  std::string_view StateName() const override { return name_; }

 private:
  std::string name_;
};

// Edit box or memo: "Text=" + encoded text.
class TTextBinding : public TStateBinding {
 public:
  TTextBinding(std::string name, ITextState& state) : TStateBinding(std::move(name)), state_(state) {}
  void SaveState(TLines& lines) const override;
  void ApplyState(std::string_view key, std::string_view value) override;

 private:
  ITextState& state_;
};

// Check box or radio button: "Checked=True" / "Checked=False".
class TCheckBinding : public TStateBinding {
 public:
  TCheckBinding(std::string name, ICheckState& state) : TStateBinding(std::move(name)), state_(state) {}
  void SaveState(TLines& lines) const override;
  void ApplyState(std::string_view key, std::string_view value) override;

 private:
  ICheckState& state_;
};

// Combo box: "Items=" + encoded item list (only for the combo box named "cmbODBCTables"), then
// "ItemIndex=" + index. Reading also knows "Text=" (selects the item with that text, or none).
class TComboBinding : public TStateBinding {
 public:
  static constexpr std::string_view kItemsPersistedFor = "cmbODBCTables";
  TComboBinding(std::string name, IComboState& state) : TStateBinding(std::move(name)), state_(state) {}
  void SaveState(TLines& lines) const override;
  void ApplyState(std::string_view key, std::string_view value) override;

 private:
  IComboState& state_;
};

// A control persisted as one integer line `key` + "=" + decimal, with values outside
// [minimum, maximum] ignored when read.
class TIntegerBinding : public TStateBinding {
 public:
  TIntegerBinding(std::string name, std::string key, IIntegerState& state, int64_t minimum, int64_t maximum)
      : TStateBinding(std::move(name)),
        key_(std::move(key)),
        state_(state),
        minimum_(minimum),
        maximum_(maximum) {}
  void SaveState(TLines& lines) const override;
  void ApplyState(std::string_view key, std::string_view value) override;

 private:
  std::string key_;
  IIntegerState& state_;
  int64_t minimum_, maximum_;
};

// Up-down counter: "Position=" + 16-bit signed position.
std::unique_ptr<TIntegerBinding> MakeUpDownBinding(std::string name, IIntegerState& state);
// Action bar: "ActiveItemId=" + identifier.
std::unique_ptr<TIntegerBinding> MakeActionBarBinding(std::string name, IIntegerState& state);
// Page control: "ActivePageIndex=" + index.
std::unique_ptr<TIntegerBinding> MakePageControlBinding(std::string name, IIntegerState& state);

// Strings container: "Strings[i]=" + encoded text, "Data[i]=" + integer, for each entry.
class TStringsContainerBinding : public TStateBinding {
 public:
  TStringsContainerBinding(std::string name, IStringsContainerState& state)
      : TStateBinding(std::move(name)), state_(state) {}
  void SaveState(TLines& lines) const override;
  void ApplyState(std::string_view key, std::string_view value) override;

 private:
  IStringsContainerState& state_;
};

// List view: for each item "Items[i]=" + encoded caption and sub-items (one per line), then
// "Checked[i]=" when it shows check boxes, then "ImageIndex[i]=" when it has images. Reading
// applies "Checked[i]" and "ImageIndex[i]" only when the list shows check boxes; missing items
// up to i are appended first (ticked when it shows check boxes, image 0).
class TListViewBinding : public TStateBinding {
 public:
  TListViewBinding(std::string name, IListViewState& state) : TStateBinding(std::move(name)), state_(state) {}
  void SaveState(TLines& lines) const override;
  void ApplyState(std::string_view key, std::string_view value) override;

 private:
  void EnsureItem(int index);
  IListViewState& state_;
};

// --- Plain in-memory controls (a dialog's values without widgets, tests)

class TTextValue : public ITextState {
 public:
  explicit TTextValue(std::string text = {}) : text_(std::move(text)) {}
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

class TCheckValue : public ICheckState {
 public:
  explicit TCheckValue(bool checked = false) : checked_(checked) {}
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override { checked_ = checked; }

 private:
  bool checked_;
};

// --- An owner made of bindings

// Holds the bindings of one window or page and finds them by name (without regard to case,
// the first one of that name). Has no own lines.
class TStateControlSet : public IStateOwner {
 public:
  // Adds a binding and returns it.
  template <class TBinding>
  TBinding& Add(std::unique_ptr<TBinding> binding) {
    TBinding& result = *binding;
    pointers_.push_back(binding.get());
    bindings_.push_back(std::move(binding));
    return result;
  }
  template <class TBinding, class... TArgs>
  TBinding& Emplace(TArgs&&... args) {
    return Add(std::make_unique<TBinding>(std::forward<TArgs>(args)...));
  }

  // All bindings in the order they were added.
  std::span<const IStateControl* const> Controls() const { return pointers_; }
  IStateControl* FindStateControl(std::string_view name) override;

 private:
  std::vector<std::unique_ptr<IStateControl>> bindings_;
  std::vector<const IStateControl*> pointers_;
};

}  // namespace brenvik
