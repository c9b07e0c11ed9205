// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "gui/GuiFixture.h"
#include "settings/OptionsState.h"
#include "ui/Icons.h"
#include "ui/MainForm.h"
#include "ui/dialogs/FrmOptions.h"

namespace brenvik {
namespace {

namespace fs = std::filesystem;
using TAnswer = IPrompter::TAnswer;

// 768 << 20 = 805,306,368 bytes. The auto-detect tests expect 2000000 lines and 40000000 bytes
// from this amount.
constexpr uint64_t k768MiB = uint64_t{768} << 20;

// Short helper for QString::fromStdString.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

class OptionsDialogTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    // Several tests check that this file exists only after OK.
    settings_ = Path("config/settings.txt");
    // The default Temp Directory ".\TEMP" lies in the program's directory; with it present the
    // dialog asks nothing unless a test wants it to.
    fs::create_directories(ProgramDir() / "TEMP");
    // Each test starts from a fresh state holding the defaults.
    state_ = MakeState();
  }

  // The memory query is fixed, so the auto-detected limits do not depend on the machine running
  // the tests. TakeValues(false) must report Taken.
  std::unique_ptr<TOptionsState> MakeState() const {
    auto state = std::make_unique<TOptionsState>();
    state->SetPhysicalMemoryQuery([] { return k768MiB; });
    EXPECT_TRUE(state->TakeValues(false).Taken);  // the defaults again, limits from 768 MiB
    return state;
  }

  // Shows the dialog and handles its events so that visibility, focus and widths are settled
  // before any check.
  std::unique_ptr<TFrmOptions> OpenDialog(TOptionsState& state) {
    auto dialog = std::make_unique<TFrmOptions>(state, settings_);
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }

  template <class TWidget>
  static TWidget* Find(QWidget& dialog, const char* name) {
    // Searches the whole dialog. A missing name records a failure and yields null.
    auto* widget = dialog.findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static QLineEdit* Edit(QWidget& dialog, const char* name) { return Find<QLineEdit>(dialog, name); }
  static QCheckBox* Check(QWidget& dialog, const char* name) { return Find<QCheckBox>(dialog, name); }
  // click() runs the OK handling synchronously, so the results can be checked on the next line.
  static void ClickOK(QWidget& dialog) { Find<QPushButton>(dialog, "btnOK")->click(); }

  fs::path settings_;
  std::unique_ptr<TOptionsState> state_;
};

// The option controls by name, their kind and the group they stand in ("" = above the groups).
struct TExpectedControl {
  const char* name;
  bool isCheckBox;
  const char* group;
};
// 19 entries. The test below compares this count with PersistedControls, so a control added there
// needs a row here.
constexpr TExpectedControl kControls[] = {
    {"txtTempDirectory", false, ""},
    {"txtBufferSize", false, "Read/Write"},
    {"txtMaxAddrSize", false, "Read/Write"},
    {"txtOutBufferSize", false, "Read/Write"},
    {"chkQuickSort", true, "Read/Write"},
    {"txtMergeMaxLines", false, "Sort"},
    {"txtMergeMaxMem", false, "Sort"},
    {"txtViewLinesPerPage", false, "File View"},
    {"chkDisplayDirSize", true, "Directories Processing"},
    {"chkIncludeSubDirs", true, "Directories Processing"},
    {"txtFileMasks", false, "Directories Processing"},
    {"chkSkipUsedDirFiles", true, "Directories Processing"},
    {"chkRemoveBackupFiles", true, ""},
    {"chkAutoMem", true, "Sort"},
    {"chkKeepHeaders", true, ""},
    {"chkExtractArchiveEmails", true, "Archives Processing"},
    {"txtExtractArchiveMasks", false, "Archives Processing"},
    {"chkExtractXLSXEmails", true, "Archives Processing"},
    {"chkExtractXLSEmails", true, "Archives Processing"},
};

// Returns the title of the nearest enclosing QGroupBox. With none it returns an empty QString,
// which compares equal to fromLatin1("").
QString GroupOf(QWidget* widget) {
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
    if (auto* group = qobject_cast<QGroupBox*>(parent)) return group->title();
  return {};
}

TEST_F(OptionsDialogTest, EveryOptionControlExistsWithItsKindInItsGroup) {
  // Constructed but not shown, so hidden state is checked with isVisibleTo(&dialog) rather than
  // isVisible().
  TFrmOptions dialog(*state_, settings_);
  EXPECT_EQ(dialog.windowTitle(), "Options");
  for (const auto& expected : kControls) {
    SCOPED_TRACE(expected.name);
    QWidget* widget = dialog.findChild<QWidget*>(QString::fromLatin1(expected.name));
    ASSERT_NE(widget, nullptr);
    if (expected.isCheckBox)
      EXPECT_NE(qobject_cast<QCheckBox*>(widget), nullptr);
    else
      EXPECT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
    EXPECT_EQ(GroupOf(widget), QString::fromLatin1(expected.group));
  }
  EXPECT_EQ(TFrmOptions::PersistedControls().size(), std::size(kControls));
  // The control exists and is persisted, but it is hidden and disabled.
  EXPECT_FALSE(Check(dialog, "chkQuickSort")->isVisibleTo(&dialog));
  EXPECT_FALSE(Check(dialog, "chkQuickSort")->isEnabled());
  EXPECT_EQ(Find<QLabel>(dialog, "lblMaxAddrSizeInfo")->text(),
            "Maximum line length must not exceed 2048 chars.");
}

TEST_F(OptionsDialogTest, ShowsTheDefaultsAndEveryTextFitsItsControl) {
  auto dialog = OpenDialog(*state_);
  EXPECT_EQ(Edit(*dialog, "txtTempDirectory")->text(), "./TEMP");
  EXPECT_EQ(Edit(*dialog, "txtBufferSize")->text(), "100");
  EXPECT_EQ(Edit(*dialog, "txtOutBufferSize")->text(), "100");
  EXPECT_EQ(Edit(*dialog, "txtMaxAddrSize")->text(), "2048");
  EXPECT_EQ(Edit(*dialog, "txtViewLinesPerPage")->text(), "25");
  EXPECT_EQ(Edit(*dialog, "txtFileMasks")->text(), "*.*");
  EXPECT_EQ(Edit(*dialog, "txtExtractArchiveMasks")->text(), "*.txt;*.csv");
  EXPECT_TRUE(Check(*dialog, "chkIncludeSubDirs")->isChecked());
  EXPECT_FALSE(Check(*dialog, "chkRemoveBackupFiles")->isChecked());
  // "Auto Detect" is on by default: the limit boxes show the detected values and are locked.
  EXPECT_TRUE(Check(*dialog, "chkAutoMem")->isChecked());
  // These are the values detected from 768 MiB.
  EXPECT_EQ(Edit(*dialog, "txtMergeMaxLines")->text(), "2000000");
  EXPECT_EQ(Edit(*dialog, "txtMergeMaxMem")->text(), "40000000");
  EXPECT_FALSE(Edit(*dialog, "txtMergeMaxLines")->isEnabled());
  EXPECT_FALSE(Edit(*dialog, "txtMergeMaxMem")->isEnabled());

  // Checks each visible label and button: its width must reach its size hint, meaning the text is
  // not cut. Word-wrapped labels are skipped because they fit by wrapping.
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->wordWrap()) continue;
    if (!label && !qobject_cast<QAbstractButton*>(widget)) continue;
    EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
  }
}

TEST_F(OptionsDialogTest, EveryOptionSurvivesOKAndAReopenFromTheSettingsFile) {
  // The directory is created first so OK asks no creation question (the expectations below require
  // none).
  const fs::path temp = Dir() / "own temp";
  fs::create_directories(temp);
  auto dialog = OpenDialog(*state_);
  Edit(*dialog, "txtTempDirectory")->setText(Q(temp.string()));
  Edit(*dialog, "txtBufferSize")->setText("7");
  Edit(*dialog, "txtMaxAddrSize")->setText("1000");
  Edit(*dialog, "txtOutBufferSize")->setText("9");
  // click() toggles Auto Detect off as a user would, and this unlocks the limit edits.
  Check(*dialog, "chkAutoMem")->click();
  EXPECT_TRUE(Edit(*dialog, "txtMergeMaxLines")->isEnabled());
  Edit(*dialog, "txtMergeMaxLines")->setText("12345");
  Edit(*dialog, "txtMergeMaxMem")->setText("678901");
  Edit(*dialog, "txtViewLinesPerPage")->setText("40");
  Check(*dialog, "chkDisplayDirSize")->setChecked(true);
  Check(*dialog, "chkIncludeSubDirs")->setChecked(false);
  Edit(*dialog, "txtFileMasks")->setText("*.lst;*.txt");
  Check(*dialog, "chkSkipUsedDirFiles")->setChecked(true);
  Check(*dialog, "chkRemoveBackupFiles")->setChecked(true);
  Check(*dialog, "chkKeepHeaders")->setChecked(true);
  Check(*dialog, "chkExtractArchiveEmails")->setChecked(true);
  Edit(*dialog, "txtExtractArchiveMasks")->setText("*.eml");
  Check(*dialog, "chkExtractXLSXEmails")->setChecked(true);
  Check(*dialog, "chkExtractXLSEmails")->setChecked(true);
  // The flag of the sort mode that does not exist never sticks.
  Check(*dialog, "chkQuickSort")->setChecked(true);
  ClickOK(*dialog);

  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.LastMessage().toStdString();
  EXPECT_TRUE(prompter_.questions.empty());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
  // After OK the stored options hold every typed value.
  const TEngineOptions& stored = state_->Stored();
  EXPECT_EQ(stored.TempDirectory, temp.string());
  EXPECT_EQ(stored.ReadBlockSize, 7);
  EXPECT_EQ(stored.MaxLineLength, 1000);
  EXPECT_EQ(stored.OutBlockSize, 9);
  EXPECT_FALSE(stored.AutoDetectMemory);
  EXPECT_EQ(stored.MaxLinesForSort, 12345);
  EXPECT_EQ(stored.MaxMemForSort, 678901);
  EXPECT_EQ(stored.LinesPerPage, 40);
  EXPECT_TRUE(stored.DisplayDirSize);
  EXPECT_FALSE(stored.IncludeSubDirs);
  EXPECT_EQ(stored.FileMasks, "*.lst;*.txt");
  EXPECT_TRUE(stored.SkipUsedFiles);
  EXPECT_TRUE(stored.RemoveBackupFiles);
  EXPECT_TRUE(stored.KeepHeaders);
  EXPECT_TRUE(stored.ExtractFromArchives);
  EXPECT_EQ(stored.ArchiveMasks, "*.eml");
  EXPECT_TRUE(stored.ExtractFromXLSX);
  EXPECT_TRUE(stored.ExtractFromXLS);
  EXPECT_FALSE(stored.QuickSort);

  // A new run: a fresh state loads the file, and its dialog shows what was typed.
  auto reloaded = MakeState();
  ASSERT_TRUE(reloaded->LoadOptions(settings_));
  auto again = OpenDialog(*reloaded);
  EXPECT_EQ(Edit(*again, "txtTempDirectory")->text(), Q(temp.string()));
  EXPECT_EQ(Edit(*again, "txtBufferSize")->text(), "7");
  EXPECT_EQ(Edit(*again, "txtMaxAddrSize")->text(), "1000");
  EXPECT_EQ(Edit(*again, "txtOutBufferSize")->text(), "9");
  EXPECT_FALSE(Check(*again, "chkAutoMem")->isChecked());
  EXPECT_TRUE(Edit(*again, "txtMergeMaxLines")->isEnabled());
  EXPECT_EQ(Edit(*again, "txtMergeMaxLines")->text(), "12345");
  EXPECT_EQ(Edit(*again, "txtMergeMaxMem")->text(), "678901");
  EXPECT_EQ(Edit(*again, "txtViewLinesPerPage")->text(), "40");
  EXPECT_TRUE(Check(*again, "chkDisplayDirSize")->isChecked());
  EXPECT_FALSE(Check(*again, "chkIncludeSubDirs")->isChecked());
  EXPECT_EQ(Edit(*again, "txtFileMasks")->text(), "*.lst;*.txt");
  EXPECT_TRUE(Check(*again, "chkSkipUsedDirFiles")->isChecked());
  EXPECT_TRUE(Check(*again, "chkRemoveBackupFiles")->isChecked());
  EXPECT_TRUE(Check(*again, "chkKeepHeaders")->isChecked());
  EXPECT_TRUE(Check(*again, "chkExtractArchiveEmails")->isChecked());
  EXPECT_EQ(Edit(*again, "txtExtractArchiveMasks")->text(), "*.eml");
  EXPECT_TRUE(Check(*again, "chkExtractXLSXEmails")->isChecked());
  EXPECT_TRUE(Check(*again, "chkExtractXLSEmails")->isChecked());
  EXPECT_FALSE(Check(*again, "chkQuickSort")->isChecked());
}

// One refused value: the box to fill, the text typed, the warning expected, and what the box shows
// after the refusal.
struct TRefusal {
  const char* box;
  const char* typed;
  const char* message;
  const char* boxAfter;  // what the box shows afterwards
};

TEST_F(OptionsDialogTest, ARefusedValueIsReportedFocusedAndNothingIsTakenOver) {
  // 2049 exceeds 2048 and the box is reset to 2048. "12x" is not an integer and stays. 0 lies
  // outside 1..32767. An empty temp directory is refused.
  const TRefusal refusals[] = {
      {"txtMaxAddrSize", "2049", "Maximum address length must not exceed 2048 chars.", "2048"},
      {"txtBufferSize", "12x", "'12x' is not a valid integer value", "12x"},
      {"txtOutBufferSize", "0", "Out Block Size must be between 1 and 32767.", "0"},
      {"txtTempDirectory", "", "You must specify the Temp Directory.", ""},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.box);
    prompter_.messages.clear();
    // Nothing is taken in any round, so every round opens over the same default state_.
    auto dialog = OpenDialog(*state_);
    // Another edit in the same OK must not slip through either.
    Check(*dialog, "chkKeepHeaders")->setChecked(true);
    QLineEdit* box = Edit(*dialog, refusal.box);
    box->setText(refusal.typed);
    ClickOK(*dialog);

    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, refusal.message);
    EXPECT_EQ(prompter_.messages[0].title, "Options");
    EXPECT_EQ(prompter_.messages[0].kind, IPrompter::TKind::Warning);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(box->text(), refusal.boxAfter);
    EXPECT_EQ(dialog->focusWidget(), box);
    // The refused box has focus, and its whole text is selected.
    EXPECT_EQ(box->selectedText(), box->text());
    EXPECT_FALSE(state_->Stored().KeepHeaders);
    EXPECT_EQ(state_->Stored().MaxLineLength, 2048);
    EXPECT_EQ(state_->Stored().ReadBlockSize, 100);
    EXPECT_EQ(state_->Stored().TempDirectory, "./TEMP");
    // The settings file is never written on a refusal.
    EXPECT_FALSE(fs::exists(settings_));
  }
}

// One answer to the create question. taken means the value is stored and the dialog closes;
// created means the directory now exists.
struct TTempAnswer {
  TAnswer answer;
  bool taken;
  bool created;
};

TEST_F(OptionsDialogTest, AMissingTempDirectoryIsCreatedOnlyWhenTheUserSaysYes) {
  // Cancel keeps the dialog open and stores nothing. No stores the path without creating it. Yes
  // stores the path and creates the directory.
  const TTempAnswer cases[] = {
      {TAnswer::Cancel, false, false}, {TAnswer::No, true, false}, {TAnswer::Yes, true, true}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(++round);
    // Typed without a root: it is looked for (and made) under the program's directory.
    const std::string typed = "work/tmp" + std::to_string(round);
    prompter_.questions.clear();
    prompter_.answers = {c.answer};
    auto dialog = OpenDialog(*state_);
    Edit(*dialog, "txtTempDirectory")->setText(Q(typed));
    ClickOK(*dialog);

    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].text, "Temp Directory does not exists. Create one?");
    EXPECT_EQ(prompter_.questions[0].title, "Options");
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_EQ(dialog->isVisible(), !c.taken);
    EXPECT_EQ(state_->Stored().TempDirectory == typed, c.taken);
    // The relative path is resolved under the program directory.
    EXPECT_EQ(fs::is_directory(ProgramDir() / typed), c.created);
    EXPECT_EQ(fs::exists(settings_), c.taken);
  }
}

TEST_F(OptionsDialogTest, AutoDetectFillsAndLocksTheSortLimits) {
  // Start from stored manual limits.
  state_->Controls().chkAutoMem->SetChecked(false);
  state_->Controls().txtMergeMaxLines->SetText("111");
  state_->Controls().txtMergeMaxMem->SetText("2222");
  ASSERT_TRUE(state_->TakeValues(false).Taken);

  auto dialog = OpenDialog(*state_);
  QCheckBox* autoMem = Check(*dialog, "chkAutoMem");
  QLineEdit* lines = Edit(*dialog, "txtMergeMaxLines");
  QLineEdit* memory = Edit(*dialog, "txtMergeMaxMem");
  EXPECT_FALSE(autoMem->isChecked());
  EXPECT_TRUE(lines->isEnabled());
  EXPECT_EQ(lines->text(), "111");

  // Switching Auto Detect on fills both limits from the fixed 768 MiB and locks them.
  autoMem->click();  // 768 MiB of memory
  EXPECT_EQ(lines->text(), "2000000");
  EXPECT_EQ(memory->text(), "40000000");
  EXPECT_FALSE(lines->isEnabled());
  EXPECT_FALSE(memory->isEnabled());

  // Switching it off unlocks the edits but keeps the detected numbers; 111 does not come back.
  autoMem->click();
  EXPECT_TRUE(lines->isEnabled());
  EXPECT_TRUE(memory->isEnabled());
  EXPECT_EQ(lines->text(), "2000000");

  // Auto Detect is on again before OK, so the stored limits are the detected ones.
  autoMem->click();
  ClickOK(*dialog);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(state_->Stored().AutoDetectMemory);
  EXPECT_EQ(state_->Stored().MaxLinesForSort, 2000000);
  EXPECT_EQ(state_->Stored().MaxMemForSort, 40000000);
}

TEST_F(OptionsDialogTest, CancelForgetsTheEdits) {
  auto dialog = OpenDialog(*state_);
  Edit(*dialog, "txtBufferSize")->setText("55");
  Edit(*dialog, "txtFileMasks")->setText("*.zzz");
  Check(*dialog, "chkKeepHeaders")->setChecked(true);
  // Toggles Auto Detect off, another edit that Cancel must drop.
  Check(*dialog, "chkAutoMem")->click();
  Find<QPushButton>(*dialog, "btnCancel")->click();

  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(state_->Stored().ReadBlockSize, 100);
  EXPECT_EQ(state_->Stored().FileMasks, "*.*");
  EXPECT_FALSE(state_->Stored().KeepHeaders);
  EXPECT_TRUE(state_->Stored().AutoDetectMemory);
  EXPECT_FALSE(fs::exists(settings_));
  // Shown again (the same dialog or a new one), it holds the stored values.
  const auto expectStored = [](QWidget& shown) {
    EXPECT_EQ(Edit(shown, "txtBufferSize")->text(), "100");
    EXPECT_EQ(Edit(shown, "txtFileMasks")->text(), "*.*");
    EXPECT_FALSE(Check(shown, "chkKeepHeaders")->isChecked());
    EXPECT_TRUE(Check(shown, "chkAutoMem")->isChecked());
    EXPECT_FALSE(Edit(shown, "txtMergeMaxLines")->isEnabled());
  };
  expectStored(*dialog);
  // The temporary dialog lives until the end of this full expression.
  expectStored(*OpenDialog(*state_));
}

TEST_F(OptionsDialogTest, TheFolderBrowserReplacesTheTempDirectory) {
  auto dialog = OpenDialog(*state_);
  const QString chosen = Q((Dir() / "chosen").string());
  // Two scripted answers: the chosen folder, then an empty string, which the dialog treats as a
  // cancelled browse.
  prompter_.fileNames = {chosen, QString()};
  Find<QToolButton>(*dialog, "btnTempDirectory")->click();
  EXPECT_EQ(Edit(*dialog, "txtTempDirectory")->text(), chosen);
  Find<QToolButton>(*dialog, "btnTempDirectory")->click();  // cancelled: the text stays
  EXPECT_EQ(Edit(*dialog, "txtTempDirectory")->text(), chosen);
  // Both queued answers were used.
  EXPECT_TRUE(prompter_.fileNames.empty());
}

TEST_F(OptionsDialogTest, TheMainWindowEditsTheOptionsTheEngineReads) {
  TMainForm window(settings_);
  // The engine reads the options through this pointer, so changes become visible without asking
  // the window again.
  const TEngineOptions* engineOptions = window.Engine().StoredOptions;
  ASSERT_NE(engineOptions, nullptr);
  bool sawDialog = false;
  // ShowOptions runs the dialog modally and blocks. This zero-delay timer fires inside its event
  // loop and drives the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFrmOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    sawDialog = true;
    Edit(*dialog, "txtBufferSize")->setText("3");
    Check(*dialog, "chkRemoveBackupFiles")->setChecked(true);
    ClickOK(*dialog);
  });
  // ShowOptions returns true when the dialog was accepted with OK.
  EXPECT_TRUE(window.ShowOptions());
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(engineOptions->ReadBlockSize, 3);
  EXPECT_TRUE(engineOptions->RemoveBackupFiles);
  // OK also wrote the settings file.
  EXPECT_TRUE(fs::exists(settings_));

  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFrmOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Edit(*dialog, "txtBufferSize")->setText("4");
    // The dialog is rejected, so the typed 4 is dropped and ShowOptions returns false.
    dialog->reject();
  });
  EXPECT_FALSE(window.ShowOptions());
  EXPECT_EQ(engineOptions->ReadBlockSize, 3);
}

TEST_F(OptionsDialogTest, TheIconsAreCompiledIn) {
  const char* names[] = {"IDI_FIND_IN_BOOK",
                         "IDI_DOMAIN_SEARCH",
                         "IDI_IP_SEARCH",
                         "IDI_MERGE_LISTS",
                         "IDI_DEL_ADDR_BOOK",
                         "IDI_FILTER_ADDR_BOOK",
                         "IDI_COMPOSE_MAIL",
                         "IDI_SEPARATE_LISTS",
                         "IDI_SYRINGE_ADDR_BOOK",
                         "IDI_CALCULATOR",
                         "IDI_SPLIT_DOCUMENT",
                         "IDI_JOIN_LISTS",
                         "IDI_PENKNIFE",
                         "IDI_DICE",
                         "IDI_SORT_LIST",
                         "IDI_TOOLBOX",
                         "IDI_EARTH_DOMAINS",
                         "IDI_EMAIL_CHECK",
                         "IDI_DATA_APPEND",
                         "IDI_CORRELATED_DATA",
                         "IDI_CLOUD_CALL",
                         "IDI_CONTROL_PANEL",
                         "IDI_TEXT_DOC",
                         "IDI_OPTIONS",
                         "IDI_VIEW_FILE",
                         "IDI_INFORMATION",
                         "IDI_HELP"};
  // The icon resources are registered before any of them is loaded.
  RegisterIcons();
  // The text-document picture is the one an unknown name falls back to, so every other icon must
  // differ from it.
  const QImage fallback(QStringLiteral(":/icons/IDI_TEXT_DOC.png"));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const QImage image(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
    ASSERT_FALSE(image.isNull());
    // Every icon is 32 by 32 pixels.
    EXPECT_EQ(image.size(), QSize(32, 32));
    if (QLatin1String(name) != QLatin1String("IDI_TEXT_DOC")) {
      EXPECT_NE(image, fallback);
    }
  }
  // An unknown name gets the text-document picture.
  const auto picture = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
  // Icons are compared by their 32x32 pixmaps as images.
  EXPECT_EQ(picture(ProgramIcon(QStringLiteral("IDI_NO_SUCH_ICON"))),
            picture(QIcon(QStringLiteral(":/icons/IDI_TEXT_DOC.png"))));
  EXPECT_NE(picture(ProgramIcon(QStringLiteral("IDI_DICE"))),
            picture(QIcon(QStringLiteral(":/icons/IDI_TEXT_DOC.png"))));

  // The tool strip and the title strip show theirs.
  TMainForm window(settings_);
  // Each action on the tool strip must carry an icon; Options and Information must be among their
  // tooltips.
  QToolBar* strip = window.findChild<QToolBar*>();
  ASSERT_NE(strip, nullptr);
  QStringList hints;
  for (QAction* action : strip->actions()) {
    hints << action->toolTip();
    EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
  }
  EXPECT_TRUE(hints.contains("Options"));
  EXPECT_TRUE(hints.contains("Information"));
  // The title strip's Help button, found by its tooltip, must have an icon too.
  for (QToolButton* button : window.findChildren<QToolButton*>())
    if (button->toolTip() == "Help") {
      EXPECT_FALSE(button->icon().isNull());
    }
}

}  // namespace
}  // namespace brenvik
