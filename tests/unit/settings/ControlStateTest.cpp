// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/ControlState.h"
#include "settings/StringStore.h"

namespace brenvik {
namespace {

// In-memory controls of the kinds a page has, standing in for widgets.
struct TCombo : IComboState {
  // The tests set items and index directly. -1 is the unselected index that SetItemIndex accepts.
  std::vector<std::string> items;
  int index = -1;
  std::vector<std::string> Items() const override { return items; }
  void SetItems(const std::vector<std::string>& newItems) override { items = newItems; }
  int ItemIndex() const override { return index; }
  void SetItemIndex(int newIndex) override {
    // Any index a binding sets outside [-1, item count) fails the test instead of being stored
    // quietly. Case "ItemIndex=7" therefore proves the binding itself maps an out-of-range index
    // to -1.
    EXPECT_TRUE(newIndex >= -1 && newIndex < static_cast<int>(items.size())) << "index outside the items";
    index = newIndex;
  }
};

struct TInteger : IIntegerState {
  int value = 0;
  int Value() const override { return value; }
  void SetValue(int newValue) override { value = newValue; }
};

struct TStringsContainer : IStringsContainerState {
  // Each entry pairs a string with a 32-bit data value. Append adds ("", 0).
  std::vector<std::pair<std::string, int32_t>> entries;
  int Count() const override { return static_cast<int>(entries.size()); }
  // Indexing is unchecked, so a binding must Append up to an index before it reads or writes
  // there.
  std::string String(int i) const override { return entries[static_cast<size_t>(i)].first; }
  int32_t Data(int i) const override { return entries[static_cast<size_t>(i)].second; }
  void Append() override { entries.emplace_back(); }
  void SetString(int i, const std::string& text) override { entries[static_cast<size_t>(i)].first = text; }
  void SetData(int i, int32_t data) override { entries[static_cast<size_t>(i)].second = data; }
};

struct TListView : IListViewState {
  struct TItem {
    std::string caption;
    std::vector<std::string> subItems;
    bool checked = false;
    int image = -1;
    // Defaulted equality lets round trips compare whole items, including check state and image.
    bool operator==(const TItem&) const = default;
  };
  std::vector<TItem> items;
  bool checkBoxes = false;
  bool images = false;
  int Count() const override { return static_cast<int>(items.size()); }
  std::string Caption(int i) const override { return At(i).caption; }
  std::vector<std::string> SubItems(int i) const override { return At(i).subItems; }
  bool ShowsCheckBoxes() const override { return checkBoxes; }
  bool HasImages() const override { return images; }
  bool Checked(int i) const override { return At(i).checked; }
  int ImageIndex(int i) const override { return At(i).image; }
  void Append() override { items.emplace_back(); }
  void SetCaption(int i, const std::string& caption) override { At(i).caption = caption; }
  void SetSubItems(int i, const std::vector<std::string>& subItems) override { At(i).subItems = subItems; }
  void SetChecked(int i, bool checked) override { At(i).checked = checked; }
  void SetImageIndex(int i, int image) override { At(i).image = image; }
  // .at() makes an index the binding has not appended throw instead of touching memory past the
  // end.
  TItem& At(int i) { return items.at(static_cast<size_t>(i)); }
  const TItem& At(int i) const { return items.at(static_cast<size_t>(i)); }
};

// Collects into a fresh list the lines a binding's SaveState writes.
TLines Saved(const IStateControl& control) {
  TLines lines;
  control.SaveState(lines);
  return lines;
}

// ParseInteger allows leading blanks and a sign but no trailing text. It covers exactly the 64-bit
// range, so INT64_MIN parses and one past INT64_MAX is refused. ParseBoolean takes True/False in
// any case, or an integer that is true when nonzero. ParseIndexedKey matches the name in any case
// and accepts indexes 0 to 99999 only.
TEST(ControlStateTest, ParsersAcceptWhatTheFormatAllows) {
  EXPECT_EQ(ParseInteger("42"), 42);
  EXPECT_EQ(ParseInteger("  -7"), -7);
  EXPECT_EQ(ParseInteger("+3"), 3);
  EXPECT_EQ(ParseInteger("-9223372036854775808"), INT64_MIN);
  for (const char* bad :
       {"", " ", "-", "4 ", "1e3", "0x10", "12a", "9223372036854775808", "99999999999999999999"})
    EXPECT_FALSE(ParseInteger(bad).has_value()) << bad;

  EXPECT_EQ(ParseBoolean("TRUE"), true);
  EXPECT_EQ(ParseBoolean("false"), false);
  EXPECT_EQ(ParseBoolean("0"), false);
  EXPECT_EQ(ParseBoolean("-5"), true);
  EXPECT_FALSE(ParseBoolean("yes").has_value());

  EXPECT_EQ(ParseIndexedKey("items[12]", "Items"), 12);
  EXPECT_EQ(ParseIndexedKey("Items[99999]", "Items"), 99999);
  for (const char* bad :
       {"Items[]", "Items[-1]", "Items[1", "Items1]", "Items[100000]", "Items[1x]", "Item[1]"})
    EXPECT_FALSE(ParseIndexedKey(bad, "Items").has_value()) << bad;
}

// Text is saved in the quoted form: an apostrophe is doubled and CR LF goes outside the quotes as
// #13#10. Keys match in any case, and an unknown key such as Caption changes nothing.
TEST(ControlStateTest, TextAndCheckBindings) {
  TTextValue text("a'b\r\nc");
  TTextBinding edit("txtName", text);
  EXPECT_EQ(Saved(edit), (TLines{"Text='a''b'#13#10'c'"}));
  edit.ApplyState("text", "'x'#13#10'y'");
  EXPECT_EQ(text.Text(), "x\r\ny");
  edit.ApplyState("Caption", "'ignored'");
  EXPECT_EQ(text.Text(), "x\r\ny");

  TCheckValue check(true);
  TCheckBinding box("chkA", check);
  EXPECT_EQ(Saved(box), (TLines{"Checked=True"}));
  struct TCase {
    const char* value;
    bool before, after;
  };
  // "maybe" and "" do not parse, so the check keeps its earlier state. Numbers follow the nonzero
  // rule.
  for (const TCase& c : {TCase{"false", true, false}, TCase{"TRUE", false, true}, TCase{"0", true, false},
                         TCase{"2", false, true}, TCase{"maybe", true, true}, TCase{"", false, false}}) {
    check.SetChecked(c.before);
    box.ApplyState("CHECKED", c.value);
    EXPECT_EQ(check.Checked(), c.after) << c.value;
  }
  // The last case left the box unchecked, so the save now shows False.
  EXPECT_EQ(Saved(box), (TLines{"Checked=False"}));
}

// Only a combo named cmbODBCTables saves its Items, joined by #13#10 and written before ItemIndex.
// Any other combo saves ItemIndex alone.
TEST(ControlStateTest, ComboBoxPersistsItemsOnlyForTheOdbcTableList) {
  TCombo combo;
  combo.items = {"one", "two's", ""};
  combo.index = 1;
  EXPECT_EQ(Saved(TComboBinding("cmbMode", combo)), (TLines{"ItemIndex=1"}));
  TComboBinding tables("cmbODBCTables", combo);
  EXPECT_EQ(Saved(tables), (TLines{"Items='one'#13#10'two''s'#13#10''", "ItemIndex=1"}));

  TCombo restored;
  TComboBinding binding("cmbODBCTables", restored);
  // Each saved line is split at its first '=' into key and value and fed back, as a settings
  // loader would.
  for (const auto& line : Saved(tables)) {
    const auto equals = line.find('=');
    binding.ApplyState(line.substr(0, equals), line.substr(equals + 1));
  }
  EXPECT_EQ(restored.items, combo.items);
  EXPECT_EQ(restored.index, 1);

  struct TCase {
    const char* key;
    const char* value;
    int expected;
  };
  // ItemIndex 7 lies beyond the three items and becomes -1. A non-number leaves index 1 as it was.
  // Text selects the matching item, and an absent text gives -1.
  for (const TCase& c :
       {TCase{"itemindex", "0", 0}, TCase{"ItemIndex", "-1", -1}, TCase{"ItemIndex", "7", -1},
        TCase{"ItemIndex", "x", 1}, TCase{"text", "'two''s'", 1}, TCase{"Text", "'absent'", -1}}) {
    restored.index = 1;
    binding.ApplyState(c.key, c.value);
    EXPECT_EQ(restored.index, c.expected) << c.key << "=" << c.value;
  }
}

// Up-down positions must fit 16 bits signed: 32767 is taken, while 32768 and "ten" are ignored.
// Action bars use ActiveItemId and page controls ActivePageIndex, with keys matched in any case.
TEST(ControlStateTest, IntegerBindingsOfUpDownActionBarAndPageControl) {
  TInteger value;
  value.value = -12;
  auto upDown = MakeUpDownBinding("udCount", value);
  EXPECT_EQ(Saved(*upDown), (TLines{"Position=-12"}));
  upDown->ApplyState("position", "32767");
  EXPECT_EQ(value.value, 32767);
  upDown->ApplyState("Position", "32768");
  upDown->ApplyState("Position", "ten");
  EXPECT_EQ(value.value, 32767) << "out of 16-bit range or not a number: ignored";

  TInteger bar;
  auto actionBar = MakeActionBarBinding("ebActions", bar);
  actionBar->ApplyState("ActiveItemId", "15");
  EXPECT_EQ(Saved(*actionBar), (TLines{"ActiveItemId=15"}));
  TInteger pages;
  auto pageControl = MakePageControlBinding("pcMain", pages);
  pageControl->ApplyState("ACTIVEPAGEINDEX", "2");
  EXPECT_EQ(Saved(*pageControl), (TLines{"ActivePageIndex=2"}));
}

// Saving writes Strings[i] then Data[i] for each entry. Reading appends empty entries until the
// index exists, so Data[2]=9 alone makes three entries. A non-number, a value beyond int32 or an
// index above 99999 is ignored and appends nothing, so the size stays at 3.
TEST(ControlStateTest, StringsContainerAddsMissingEntries) {
  TStringsContainer container;
  container.entries = {{"a", 1}, {"b'c", -2}};
  TStringsContainerBinding binding("scItems", container);
  EXPECT_EQ(Saved(binding), (TLines{"Strings[0]='a'", "Data[0]=1", "Strings[1]='b''c'", "Data[1]=-2"}));

  TStringsContainer restored;
  TStringsContainerBinding reader("scItems", restored);
  reader.ApplyState("data[2]", "9");
  reader.ApplyState("STRINGS[1]", "'x'");
  reader.ApplyState("Data[1]", "not a number");
  reader.ApplyState("Data[3]", "4294967296");
  reader.ApplyState("Strings[100000]", "'too far'");
  EXPECT_EQ(restored.entries, (std::vector<std::pair<std::string, int32_t>>{{"", 0}, {"x", 0}, {"", 9}}));
}

// Each item's caption and sub-items are joined by #13#10 into Items[i]. Empty sub-items are
// written as ''. Checked[i] and ImageIndex[i] follow for each item.
TEST(ControlStateTest, ListViewWritesItemsWithCheckAndImageLines) {
  TListView view;
  view.checkBoxes = true;
  view.images = true;
  view.items = {{"Task 1", {"desc", "", "{ID}", "Sort Lists"}, true, 3}, {"Two", {"", ""}, false, 0}};
  TListViewBinding binding("lvTasks", view);
  EXPECT_EQ(Saved(binding), (TLines{"Items[0]='Task 1'#13#10'desc'#13#10''#13#10'{ID}'#13#10'Sort Lists'",
                                    "Checked[0]=True", "ImageIndex[0]=3", "Items[1]='Two'#13#10''#13#10''",
                                    "Checked[1]=False", "ImageIndex[1]=0"}));

  TListView restored;
  restored.checkBoxes = true;
  restored.images = true;
  TListViewBinding reader("lvTasks", restored);
  for (const auto& line : Saved(binding)) {
    const auto equals = line.find('=');
    reader.ApplyState(line.substr(0, equals), line.substr(equals + 1));
  }
  EXPECT_EQ(restored.items, view.items);
}

// Items[0] replaces the caption and the whole sub-item list but keeps the check and image.
// Checked[2] appends items 1 and 2, each ticked with image 0 even though this view has no images.
// The applied line then unticks item 2 only.
TEST(ControlStateTest, ListViewReadingAppendsMissingItemsAndReplacesSubItems) {
  TListView view;
  view.checkBoxes = true;
  view.items = {{"old", {"s1", "s2"}, false, 5}};
  TListViewBinding binding("lvFiles", view);
  binding.ApplyState("items[0]", "'new'#13#10'only'");
  binding.ApplyState("Checked[2]", "False");
  ASSERT_EQ(view.items.size(), 3u);
  EXPECT_EQ(view.items[0], (TListView::TItem{"new", {"only"}, false, 5}));
  EXPECT_EQ(view.items[1], (TListView::TItem{"", {}, true, 0})) << "appended ticked with image 0";
  EXPECT_EQ(view.items[2], (TListView::TItem{"", {}, false, 0}));

  // Without check boxes or images, Checked and ImageIndex lines are dropped before anything is
  // appended. An empty list saves no lines.
  TListView plain;  // no check boxes: Checked and ImageIndex are not applied
  TListViewBinding plainBinding("lvPlain", plain);
  plainBinding.ApplyState("Checked[0]", "True");
  plainBinding.ApplyState("ImageIndex[1]", "4");
  EXPECT_TRUE(plain.items.empty());
  EXPECT_EQ(Saved(plainBinding), TLines{});
}

// Lookup ignores case and returns the same pointer held in Controls(). Controls() keeps insertion
// order, so index 1 is txtOutput. An unknown name gives nullptr.
TEST(ControlStateTest, ControlSetFindsBindingsByNameWithoutRegardToCase) {
  TTextValue a, b;
  TStateControlSet set;
  set.Emplace<TTextBinding>("txtInput", a);
  set.Emplace<TTextBinding>("txtOutput", b);
  EXPECT_EQ(set.FindStateControl("TXTOUTPUT"), set.Controls()[1]);
  EXPECT_EQ(set.FindStateControl("txtMissing"), nullptr);
  EXPECT_EQ(set.Controls().size(), 2u);
}

}  // namespace
}  // namespace brenvik
