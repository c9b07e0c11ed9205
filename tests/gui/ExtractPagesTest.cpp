// SPDX-License-Identifier: GPL-3.0-or-later
// The Extract Domains and Extract IPs pages driven through the main window offscreen: options
// that change the output, the sort enabling rule, and the list editors' user copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "cleaning/DomainTables.h"
#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/dialogs/FrmReferenceList.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Drives the Extract Domains and Extract IPs pages through the main window fixture. Prepare
// selects a page, writes one input file, adds it and names out.txt as the output. RunAndWait runs
// to completion and requires that no message box was shown. WithEditor presses a button that opens
// a reference-list editor modally and works on the editor from a zero-delay timer. The editor test
// checks that an accepted list is saved as a user copy in the program directory and is read by the
// next run, while Cancel writes nothing.
class ExtractPagesTest : public test::TMainWindowTest {
 protected:
  // Selects the page, adds one input with `text` and names the output.
  void Prepare(const std::string& action, const std::string& text) {
    ASSERT_TRUE(window_->SelectAction(action));
    WriteFile(Path("input.txt"), text);
    AddInputFile(Path("input.txt"));
    SetPath("txtOutputFileName", Path("out.txt"));
  }
  void RunAndWait() {
    // Uses a prefix match because the status may go on with counts, such as duplicates removed.
    EXPECT_TRUE(RunToEnd().starts_with("Process completed."));
    EXPECT_TRUE(prompter_.messages.empty()) << prompter_.LastMessage().toStdString();
  }
  // Presses `button`, which opens a modal list editor; `edit` runs on the open editor.
  void WithEditor(QPushButton* button, const std::function<void(TFrmReferenceList&)>& edit) {
    bool seen = false;
    // The timer fires inside the editor's modal loop that the click starts; seen records that an
    // editor was found there.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TFrmReferenceList*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      edit(*dialog);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen) << "no editor opened";
  }
};

TEST_F(ExtractPagesTest, ExtractDomainsWithSuppressWwwAndSortRule) {
  Prepare("Extract Domains", "Visit WWW.Example.COM, mail bob@www.shop.example.com; www.example.com\n");
  auto* sort = Find<QCheckBox>("chkSort");
  auto* unique = Find<QCheckBox>("chkRemoveDuplicates");
  EXPECT_TRUE(sort->isChecked());
  EXPECT_TRUE(unique->isEnabled());
  // Turning Sort off disables Remove Duplicates.
  sort->setChecked(false);
  EXPECT_FALSE(unique->isEnabled()) << "Remove Duplicates only with Sort";
  sort->setChecked(true);
  Find<QCheckBox>("chkSuppressWww")->setChecked(true);
  RunAndWait();
  EXPECT_EQ(ReadFile(Path("out.txt")), "example.com\r\nshop.example.com\r\n");
  EXPECT_EQ(window_->ProcessLine()->text(), "Extract Domains:");
  EXPECT_EQ(window_->StatusLine()->text(), "Process completed. 1 duplicates removed.");
}

TEST_F(ExtractPagesTest, ExtractIpsFirstPerLine) {
  Prepare("Extract IPs", "2.2.2.2 and 1.1.1.1\r\n3.3.3.3 4.4.4.4\r\n");
  Find<QCheckBox>("chkSort")->setChecked(false);
  // Only the first address of each line is kept, in file order because sorting is off.
  Find<QCheckBox>("chkFirstIpOnly")->setChecked(true);
  RunAndWait();
  EXPECT_EQ(ReadFile(Path("out.txt")), "2.2.2.2\r\n3.3.3.3\r\n");
  EXPECT_EQ(window_->StatusLine()->text(), "Process completed.");
}

TEST_F(ExtractPagesTest, EditorsWriteTheUserCopiesThatTheNextStartReads) {
  Prepare("Extract Domains", "a.zz b.de c.com shop.example.co.uk\n");
  // The user copies live in the program directory; none exists before the first Accept.
  const auto tld = ReferenceListPath(TReferenceList::TopLevelDomains, ProgramDir());
  const auto suffixes = ReferenceListPath(TReferenceList::DomainSuffixes, ProgramDir());
  ASSERT_FALSE(std::filesystem::exists(tld));
  WithEditor(Find<QPushButton>("btnEditTopLevelDomains"), [](TFrmReferenceList& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Top Level Domains");
    // The first opening shows the built-in list, which starts with '#'.
    EXPECT_TRUE(dialog.Memo()->toPlainText().startsWith("#")) << "the built-in list";
    dialog.Memo()->setPlainText("COM\nzz\nuk");
    dialog.accept();
  });
  // Accept writes the memo's lines with CRLF endings.
  EXPECT_EQ(ReadFile(tld), "COM\r\nzz\r\nuk\r\n");
  WithEditor(Find<QPushButton>("btnEditDomainSuffixList"), [](TFrmReferenceList& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Domain Suffix List");
    dialog.Memo()->setPlainText("uk\nzz");
    dialog.reject();
  });
  EXPECT_FALSE(std::filesystem::exists(suffixes)) << "Cancel writes nothing";
  WithEditor(Find<QPushButton>("btnEditTopLevelDomains"), [&](TFrmReferenceList& dialog) {
    // Once a user copy exists, the title names its path and the memo shows its lines.
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Top Level Domains - " + tld.string());
    EXPECT_EQ(dialog.Memo()->toPlainText(), "COM\nzz\nuk");
    dialog.reject();
  });

  // Splitting by suffix also writes out-<suffix>.txt files next to out.txt.
  Find<QCheckBox>("chkSplitBySuffix")->setChecked(true);
  RunAndWait();
  // b.de is dropped because "de" is missing from the user list of top-level domains. "COM" in that
  // list still admits c.com.
  EXPECT_EQ(ReadFile(Path("out.txt")), "a.zz\r\nc.com\r\nshop.example.co.uk\r\n");
  // The built-in suffix list files 'c.com' under com and the UK domain under co.uk.
  EXPECT_EQ(ReadFile(Path("out-com.txt")), "c.com\r\n");
  EXPECT_EQ(ReadFile(Path("out-co.uk.txt")), "shop.example.co.uk\r\n");
}

}  // namespace
}  // namespace brenvik
