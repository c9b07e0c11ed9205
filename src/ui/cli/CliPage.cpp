// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliPage.h"

#include <QComboBox>
#include <algorithm>
#include <initializer_list>
#include <set>

#include "engine/text/AsciiCase.h"
#include "settings/StringStore.h"
#include "ui/QtControlState.h"
#include "ui/pages/ActionFrameTemplate.h"

namespace brenvik {

namespace {

// The section name handed to LoadState with an empty set of lines, so that the state saved right
// after it holds the page's fresh values rather than anything stored before.
constexpr std::string_view kDefaultsSection = "CliDefaults";

// Gives the noun that problem texts use for each kind; a value outside the enumerators falls
// through to "control".
const char* KindName(TControlKind kind) {
  switch (kind) {
    case TControlKind::Edit:
      return "edit box";
    case TControlKind::Memo:
      return "memo";
    case TControlKind::CheckBox:
      return "check box";
    case TControlKind::RadioButton:
      return "radio button";
    case TControlKind::ComboBox:
      return "combo box";
    case TControlKind::UpDown:
      return "up-down counter";
    case TControlKind::ListView:
      return "list view";
    case TControlKind::PageControl:
      return "page control";
    case TControlKind::ActionBar:
      return "action bar";
  }
  return "control";
}

// Tests only the first letter against lowercase vowels: "edit box" gives "an edit box", "up-down
// counter" gives "an up-down counter" and "check box" gives "a check box". KindName never returns
// an empty noun, so noun[0] is always a letter.
std::string WithArticle(const char* noun) {
  const bool vowel = std::string_view("aeiou").find(noun[0]) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + noun;
}

// Checks every control the table names against the page's persisted controls.
class TTableChecker {
 public:
  // controls_ is held by value, so every Expect call searches this one list instead of asking the
  // page again.
  TTableChecker(const TCliCommand& command, const TActionFrameTemplate& page)
      : command_(command), page_(page), controls_(page.PersistedControls()) {}

  // Checks in a fixed order: the action title, the inputs, the command's Defaults, then each
  // option. A duplicate name is reported, but the option is still checked. Call this once, since
  // it moves problems_ out.
  std::vector<std::string> Problems() {
    if (page_.GetActionTitle() != command_.ActionTitle)
      Problem("the page is \"" + page_.GetActionTitle() + "\", not \"" + std::string(command_.ActionTitle) +
              "\"");
    CheckInputs();
    for (const TCliImplied& line : command_.Defaults) CheckLine("defaults", line);
    // The views point into the table's own option names, so they stay valid while command_ lives.
    std::set<std::string_view> names;
    for (const TCliOption& option : command_.Options) {
      if (!names.insert(option.Name).second)
        Problem("option --" + std::string(option.Name) + " is listed twice");
      CheckOption(option);
    }
    return std::move(problems_);
  }

 private:
  // With Kind None nothing fills a listed control, so each listed control is reported as a
  // problem.
  void CheckInputs() {
    const TCliInputs& inputs = command_.Inputs;
    for (const std::string_view control : inputs.Controls) {
      switch (inputs.Kind) {
        case TCliInputKind::ListItems:
          Expect("arguments", control, {TControlKind::ListView});
          break;
        case TCliInputKind::Edits:
          Expect("arguments", control, {TControlKind::Edit});
          break;
        case TCliInputKind::MemoLines:
          Expect("arguments", control, {TControlKind::Memo});
          break;
        case TCliInputKind::None:
          Problem("arguments: no control expected, " + std::string(control) + " listed");
          break;
      }
    }
  }

  void CheckOption(const TCliOption& option) {
    const std::string where = "--" + std::string(option.Name);
    switch (option.Kind) {
      case TCliOptionKind::Tick:
        Expect(where, option.Control, {TControlKind::CheckBox});
        break;
      case TCliOptionKind::Text:
        Expect(where, option.Control, {TControlKind::Edit, TControlKind::Memo, TControlKind::ComboBox});
        break;
      case TCliOptionKind::Path:
        Expect(where, option.Control, {TControlKind::Edit});
        break;
      case TCliOptionKind::Number:
        Expect(where, option.Control, {TControlKind::UpDown});
        break;
      case TCliOptionKind::Items:
        Expect(where, option.Control, {TControlKind::ListView});
        break;
      case TCliOptionKind::Lines:
        Expect(where, option.Control, {TControlKind::Memo});
        break;
      case TCliOptionKind::Radio:
        // Fewer than two choices leave nothing to choose between. Each choice's control is still
        // checked.
        if (option.Choices.size() < 2) Problem(where + ": a choice needs two radio buttons at least");
        for (const TCliChoice& choice : option.Choices)
          Expect(where, choice.Control, {TControlKind::RadioButton});
        break;
      case TCliOptionKind::Combo:
        // The item count is compared only after Expect has confirmed that a persisted combo box of
        // that name exists.
        if (Expect(where, option.Control, {TControlKind::ComboBox})) CheckComboItems(where, option);
        break;
    }
    // Implied lines and memo entries are checked for every option kind, not just the ones that set
    // them.
    for (const TCliImplied& line : option.Implies) CheckLine(where, line);
    for (const TCliMemoEntry& entry : option.Entries) Expect(where, entry.Control, {TControlKind::Memo});
  }

  // Keys are compared without regard to ASCII case. "Checked" needs a check box or radio button,
  // and "Text" needs an edit box or memo.
  void CheckLine(const std::string& where, const TCliImplied& line) {
    if (SameTextAscii(line.Key, "Checked"))
      Expect(where, line.Control, {TControlKind::CheckBox, TControlKind::RadioButton});
    else if (SameTextAscii(line.Key, "Text"))
      Expect(where, line.Control, {TControlKind::Edit, TControlKind::Memo});
    else
      Problem(where + ": implied key " + std::string(line.Key) + " is not one the table writes");
  }

  // Every word of a combo option must pick an item the page has, and every item a word.
  void CheckComboItems(const std::string& where, const TCliOption& option) {
    // Looks up the Qt child widget by the control's name. If no widget has that name, nothing more
    // is reported.
    const auto* combo = page_.findChild<const QComboBox*>(
        QString::fromUtf8(option.Control.data(), static_cast<qsizetype>(option.Control.size())));
    if (!combo) return;
    // Only the counts are compared: three items against two choices gives "... has 3 items, the
    // table 2 choices".
    if (static_cast<size_t>(combo->count()) != option.Choices.size())
      Problem(where + ": " + std::string(option.Control) + " has " + std::to_string(combo->count()) +
              " items, the table " + std::to_string(option.Choices.size()) + " choices");
  }

  // Names are matched exactly here, unlike PageHasControl. The message names only the first
  // accepted kind: a Text option on a check box reads "is a check box, not an edit box".
  bool Expect(const std::string& where, std::string_view control, std::initializer_list<TControlKind> kinds) {
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [&](const TPersistedControl& c) { return control == c.Name; });
    if (found == controls_.end()) {
      Problem(where + ": the page has no persisted control " + std::string(control));
      return false;
    }
    if (std::find(kinds.begin(), kinds.end(), found->Kind) == kinds.end()) {
      Problem(where + ": " + std::string(control) + " is " + WithArticle(KindName(found->Kind)) + ", not " +
              WithArticle(KindName(*kinds.begin())));
      return false;
    }
    return true;
  }

  // Every problem is prefixed with the command's name, so lists from several commands can be
  // merged.
  void Problem(std::string text) { problems_.push_back(std::string(command_.Name) + " " + std::move(text)); }

  const TCliCommand& command_;
  const TActionFrameTemplate& page_;
  std::vector<TPersistedControl> controls_;
  std::vector<std::string> problems_;
};

}  // namespace

// A page that the catalogue cannot create comes back as null.
std::unique_ptr<TActionFrameTemplate> CreateCliPage(const TCliCommand& command, TMailListUtils* engine) {
  std::unique_ptr<TActionFrameTemplate> page(
      TFrameCatalogue::Instance().CreateActionFrame(std::string(command.ActionTitle), engine, nullptr));
  if (page) {
    page->IsTaskPage = true;
    page->hide();
  }
  return page;
}

// found is not read. SaveState also writes the section header and blank lines, and the loop drops
// these so only "control.key=value" lines remain.
TLines PageDefaultLines(TActionFrameTemplate& page) {
  bool found = false;
  page.LoadState(std::string(kDefaultsSection), TLines(), found);
  TLines lines;
  page.SaveState(lines);
  TLines section;
  for (const std::string& line : lines)
    if (!line.empty() && !TStringStore::IsSectionHeader(line)) section.push_back(line);
  return section;
}

// Compares without regard to ASCII case, unlike TTableChecker::Expect.
bool PageHasControl(const TActionFrameTemplate& page, std::string_view control) {
  for (const TPersistedControl& persisted : page.PersistedControls())
    if (SameTextAscii(control, persisted.Name)) return true;
  return false;
}

std::vector<std::string> CliTableProblems(const TCliCommand& command, const TActionFrameTemplate& page) {
  return TTableChecker(command, page).Problems();
}

}  // namespace brenvik
