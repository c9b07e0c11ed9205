// SPDX-License-Identifier: GPL-3.0-or-later
// Every page of the catalogue: its persisted controls exist with the listed kinds, survive a
// save and a restore with non-default values, and no text of the page or the main window is
// clipped at the window's size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/TextFit.h"
#include "settings/StringStore.h"
#include "ui/MainForm.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

// Fixture that checks every catalogued page; the pages share the fixture's engine_, so none of
// them may outlive the fixture.
class PagesTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    // Registers the page classes before any test reads TFrameCatalogue, so Count() and
    // CreateActionFrame() see every page.
    RegisterPages();
  }

  // The catalogue returns a raw pointer, which the unique_ptr then owns; the engine is passed and
  // the parent is null, so the page stands alone.
  std::unique_ptr<TActionFrameTemplate> CreatePage(const std::string& title) {
    return std::unique_ptr<TActionFrameTemplate>(
        TFrameCatalogue::Instance().CreateActionFrame(title, &engine_, nullptr));
  }

  // Snapshot of the page's persisted state, taken fresh from SaveState on each call, so it
  // reflects the current widget values.
  static TLines SectionOf(TActionFrameTemplate& page) {
    TLines lines;
    page.SaveState(lines);
    return lines;
  }

  // The section lines of one control.
  static TLines ControlLines(TActionFrameTemplate& page, const std::string& name) {
    TLines lines;
    // The prefix is the name plus a dot, matched at position 0, so a control "chkSort" picks up
    // "chkSort.Checked" but not "chkSortByDomain.Checked".
    for (const auto& line : SectionOf(page))
      if (line.rfind(name + ".", 0) == 0) lines.push_back(line);
    return lines;
  }

  // Gives one control a value other than the one it has.
  static void ChangeValue(QWidget* widget, TControlKind kind, const std::string& name) {
    switch (kind) {
      case TControlKind::Edit:
        static_cast<QLineEdit*>(widget)->setText(QString::fromStdString("value of " + name + ", 'quoted'"));
        break;
      case TControlKind::Memo:
        static_cast<QPlainTextEdit*>(widget)->setPlainText(QString::fromStdString(name + "\nsecond line"));
        break;
      case TControlKind::CheckBox:
      case TControlKind::RadioButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        button->setChecked(!button->isChecked());
        break;
      }
      case TControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        // Moves to the next item and wraps around; with 3 items at index 2 it goes to 0. A single
        // item has no other value to take.
        if (combo->count() > 1) combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        break;
      }
      case TControlKind::UpDown: {
        auto* spin = static_cast<QSpinBox*>(widget);
        // Steps up unless already at the maximum: value 10 with maximum 10 becomes 9, and value 3
        // becomes 4.
        spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
        break;
      }
      case TControlKind::ListView:
        static_cast<TListView*>(widget)->AppendItem(QString::fromStdString("/lists/" + name + ".txt"),
                                                    {"N/A"});
        break;
      case TControlKind::PageControl: {
        auto* tabs = static_cast<QTabWidget*>(widget);
        if (tabs->count() > 1) tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
        break;
      }
      // The action bar has no value to change.
      case TControlKind::ActionBar:
        break;
    }
  }

  TMailListUtils engine_;
};

TEST_F(PagesTest, PersistedControlsExistAndRoundTripWithNonDefaultValues) {
  const auto& catalogue = TFrameCatalogue::Instance();
  ASSERT_GT(catalogue.Count(), 0);
  for (int index = 0; index < catalogue.Count(); ++index) {
    const std::string title = catalogue.FrameClassAt(index)->ActionTitle;
    SCOPED_TRACE(title);
    auto page = CreatePage(title);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->StateProblems(), std::vector<std::string>{});
    bool found = true;
    // found starts true, so the expectation below proves that LoadState clears it when the section
    // has no lines.
    page->LoadState(page->ClassSectionName(), {}, found);
    EXPECT_FALSE(found);
    const TLines defaults = SectionOf(*page);

    // Each control takes a value other than its default (checked right after the change, since
    // some controls switch others).
    for (const auto& control : page->PersistedControls()) {
      QWidget* widget = page->findChild<QWidget*>(QString::fromLatin1(control.Name));
      ASSERT_NE(widget, nullptr) << control.Name;
      // Turning a checked radio button off by hand would leave its group with nothing chosen; its
      // value changes through another button of the group instead.
      if (control.Kind == TControlKind::RadioButton && static_cast<QAbstractButton*>(widget)->isChecked())
        continue;  // choosing another button of its group changes it
      if (control.Kind == TControlKind::ComboBox && static_cast<QComboBox*>(widget)->count() < 2)
        continue;  // filled while the program runs (for example with a database's tables)
      // Comparing the control's own lines before and after the change shows that this control
      // writes a value that depends on the widget.
      const TLines before = ControlLines(*page, control.Name);
      ChangeValue(widget, control.Kind, control.Name);
      const TLines after = ControlLines(*page, control.Name);
      EXPECT_FALSE(after.empty()) << control.Name << " wrote nothing";
      EXPECT_NE(before, after) << control.Name << " cannot take a non-default value";
    }
    const TLines changed = SectionOf(*page);
    EXPECT_NE(changed, defaults);

    // A fresh page loads the changed section; it must write back exactly the same lines, which
    // checks both directions of the persistence.
    auto restored = CreatePage(title);
    restored->LoadState(restored->ClassSectionName(), changed, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(SectionOf(*restored), changed);
  }
}

TEST_F(PagesTest, NoTextIsClippedOnAnyPageOfTheMainWindow) {
  TMainForm window(Path("config/settings.txt"));
  window.show();
  // Lets the window lay out before any text is measured.
  QApplication::processEvents();
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int index = 0; index < catalogue.Count(); ++index) {
    const std::string title = catalogue.FrameClassAt(index)->ActionTitle;
    // Each page is selected in the same window, so every page is measured at the window's size.
    ASSERT_TRUE(window.SelectAction(title));
    QApplication::processEvents();
    test::ExpectTextsFit(window, title);
  }
}

}  // namespace
}  // namespace brenvik
