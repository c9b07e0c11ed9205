// SPDX-License-Identifier: GPL-3.0-or-later
// The file viewer and its progress dialog, offscreen: paging, counting with Cancel, finding,
// fields, copying, encodings, and the refusal of a running action's outputs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/dialogs/FrmCountProgress.h"
#include "ui/dialogs/FrmPreview.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik {
namespace {

using test::WriteFile;

// Tests the file viewer and its count/search progress dialog outside the main window.
// FrmPreviewTest writes CRLF lists and opens a viewer with a page size. It reads the viewer's
// state through status panels, tool buttons and the line and field lists found by name.
// TDialogWatcher, an application-wide event filter, sees each progress dialog as it is shown and
// can press Cancel before the work starts. ViewFileCommandTest covers View File from a page and
// from the main window: a zero-delay timer records what the modal viewer shows and closes it.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Watches every dialog that is shown: records count/search dialogs and runs `onShow` on them
// before their work starts (the work starts after the dialog is on screen).
class TDialogWatcher : public QObject {
 public:
  std::function<void(TFrmCountProgress&)> onShow;
  std::vector<QString> captions;

  TDialogWatcher() { qApp->installEventFilter(this); }
  ~TDialogWatcher() override { qApp->removeEventFilter(this); }

  // Only Show events of TFrmCountProgress dialogs are recorded. Returning false passes every event
  // on unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<TFrmCountProgress*>(watched)) {
        captions.push_back(dialog->windowTitle());
        if (onShow) onShow(*dialog);
      }
    }
    return false;
  }
};

void ClickCancel(TFrmCountProgress& dialog) {
  dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
}

class FrmPreviewTest : public test::TGuiTest {
 protected:
  std::filesystem::path WriteList(const std::vector<std::string>& lines, std::string_view name = "list.txt") {
    std::string text;
    // Every line ends with CRLF, so byte counts include two bytes per line.
    for (const auto& line : lines) text += line + "\r\n";
    const auto path = Path(name);
    WriteFile(path, text);
    return path;
  }

  TFrmPreview& Open(const std::filesystem::path& path, int linesPerPage = 25) {
    // Replacing preview_ destroys the earlier viewer, so one test can open several files in turn.
    preview_ = std::make_unique<TFrmPreview>(Q(path.string()), linesPerPage);
    return *preview_;
  }

  template <class TWidget>
  TWidget* Child(const char* name) {
    auto* widget = preview_->findChild<TWidget*>(QString::fromLatin1(name));
    // A missing child is reported by name and null is returned.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void Click(const char* name) {
    auto* button = Child<QToolButton>(name);
    // On failure the fatal assertion leaves only this helper.
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
  }
  bool Enabled(const char* name) { return Child<QToolButton>(name)->isEnabled(); }
  // Panel 1 holds the range, 3 the total and 4 the encoding. Panel 0 holds the byte size and panel
  // 2 the current line; tests read those two directly.
  QString Range() { return preview_->PanelText(1); }
  QString All() { return preview_->PanelText(3); }
  QString Encoding() { return preview_->PanelText(4); }
  QStringList Shown() {
    QStringList lines;
    // Only the lines of the current window are returned, not the whole file.
    for (int row = 0; row < static_cast<int>(preview_->Window().Lines().size()); ++row)
      lines << preview_->LineText(row);
    return lines;
  }
  QStringList FieldRows() {
    QStringList rows;
    auto* fields = Child<QTreeWidget>("lvFields");
    for (int i = 0; i < fields->topLevelItemCount(); ++i)
      rows << fields->topLevelItem(i)->text(0) + "|" + fields->topLevelItem(i)->text(1);
    return rows;
  }
  // Selects rows of the line list (in the given order) and runs one of its copy commands.
  QString CopyFromLines(const std::vector<int>& rows, const char* command) {
    auto* lines = Child<QTreeView>("lvLines");
    // Starts from no selection so only the given rows are selected.
    lines->selectionModel()->clearSelection();
    for (const int row : rows)
      lines->selectionModel()->select(lines->model()->index(row, 0), QItemSelectionModel::Select);
    // The clipboard is cleared first, so an empty result means the command copied nothing.
    QGuiApplication::clipboard()->clear();
    // The copy commands are found among the list's actions by object name.
    for (QAction* action : lines->actions())
      if (action->objectName() == QLatin1String(command)) action->trigger();
    return QGuiApplication::clipboard()->text();
  }

  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line" + std::to_string(i));
    return lines;
  }

  std::unique_ptr<TFrmPreview> preview_;
};

TEST_F(FrmPreviewTest, PagesOfTwentyFiveOverSixtyLines) {
  auto& preview = Open(WriteList(Numbered(60)));
  EXPECT_EQ(preview.windowTitle(), Q(Path("list.txt").string()));
  // Sixty numbered lines take 471 bytes: nine lines of 7 bytes plus fifty-one lines of 8.
  EXPECT_EQ(preview.PanelText(0), "471 bytes");
  EXPECT_EQ(Range(), "Range: 1-25");
  EXPECT_EQ(preview.PanelText(2), "Line: 1");
  // The total stays unknown until the reader has reached the end of the file.
  EXPECT_EQ(All(), "All: ? lines");
  EXPECT_EQ(preview.PanelText(5), "");
  EXPECT_FALSE(Enabled("btnFirstLines"));
  EXPECT_FALSE(Enabled("btnPrevLines"));
  EXPECT_TRUE(Enabled("btnNextLines"));
  EXPECT_FALSE(Enabled("btnGotoTopLine"));
  EXPECT_TRUE(Enabled("btnGotoBottomLine"));
  EXPECT_FALSE(Enabled("btnFindNext"));

  Click("btnNextLines");
  EXPECT_EQ(Range(), "Range: 26-50");
  EXPECT_EQ(preview.PanelText(2), "Line: 26");
  EXPECT_TRUE(Enabled("btnPrevLines"));
  Click("btnNextLines");
  // From 26-50 the next page would pass the end, so the window is clamped to a full 25 lines
  // ending at 60, not 51-60.
  EXPECT_EQ(Range(), "Range: 36-60");
  EXPECT_EQ(All(), "All: 60 lines");
  EXPECT_EQ(Shown().front(), "line36");
  EXPECT_EQ(Shown().back(), "line60");
  EXPECT_FALSE(Enabled("btnNextLines"));
  EXPECT_FALSE(Enabled("btnLastLines"));

  Click("btnGotoBottomLine");
  EXPECT_EQ(preview.PanelText(2), "Line: 60");
  EXPECT_FALSE(Enabled("btnGotoBottomLine"));
  // Ctrl+Home in the line list selects the window's first line.
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
  QApplication::sendEvent(Child<QTreeView>("lvLines"), &home);
  EXPECT_EQ(preview.PanelText(2), "Line: 36");

  Click("btnPrevLines");
  // Previous moves back 25 lines from 36-60.
  EXPECT_EQ(Range(), "Range: 11-35");
  Click("btnFirstLines");
  EXPECT_EQ(Range(), "Range: 1-25");
  // The total is known: Last Lines goes straight there.
  TDialogWatcher watcher;
  Click("btnLastLines");
  EXPECT_EQ(Range(), "Range: 36-60");
  EXPECT_TRUE(watcher.captions.empty());
}

TEST_F(FrmPreviewTest, LastLinesCountsFirstAndCancelLeavesTheView) {
  auto& preview = Open(WriteList(Numbered(60)));
  Click("btnNextLines");
  const QStringList before = Shown();
  {
    TDialogWatcher watcher;
    // Cancels the count as soon as its dialog appears.
    watcher.onShow = ClickCancel;
    Click("btnLastLines");
    ASSERT_EQ(watcher.captions.size(), 1u);
    EXPECT_EQ(watcher.captions[0], "Counting lines...");
  }
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Range(), "Range: 26-50");
  EXPECT_EQ(All(), "All: ? lines");
  // After a cancelled count the reader's line count is -1, so it is still unknown.
  EXPECT_EQ(preview.Window().Reader().LineCount(), -1);
  EXPECT_TRUE(Enabled("btnLastLines"));

  // Without Cancel the count runs to its end and the last page follows.
  QString prompt, fileName;
  // A fresh watcher, since the first one was removed at the end of the block above.
  TDialogWatcher watcher;
  watcher.onShow = [&](TFrmCountProgress& dialog) {
    prompt = dialog.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
    fileName = dialog.findChild<QLabel*>(QStringLiteral("lblFileName"))->text();
  };
  Click("btnLastLines");
  EXPECT_EQ(prompt, "Counting lines in file:");
  EXPECT_EQ(fileName, Q(Path("list.txt").string()));
  EXPECT_EQ(Range(), "Range: 36-60");
  EXPECT_EQ(All(), "All: 60 lines");
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(FrmPreviewTest, FindsWithoutRegardToCaseAcrossPages) {
  auto lines = Numbered(60);
  lines[2] = "x abc y";
  lines[39] = "zaBcz";
  auto& preview = Open(WriteList(lines));
  Child<QLineEdit>("txtFind")->setText("ABC");
  EXPECT_TRUE(Enabled("btnFindNext"));
  TDialogWatcher watcher;

  // The search ignores case, so "ABC" matches "abc" and "aBc".
  Click("btnFindNext");
  EXPECT_EQ(preview.PanelText(2), "Line: 3");
  EXPECT_EQ(Range(), "Range: 1-25");
  Click("btnFindNext");
  EXPECT_EQ(preview.PanelText(2), "Line: 40");
  EXPECT_EQ(Range(), "Range: 26-50");
  EXPECT_EQ(preview.LineText(preview.SelectedRow()), "zaBcz");
  EXPECT_TRUE(prompter_.messages.empty());

  // Nothing more forward: the information box, and the view stays.
  Click("btnFindNext");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].kind, IPrompter::TKind::Information);
  EXPECT_EQ(prompter_.messages[0].title, "Brenvik");
  EXPECT_EQ(prompter_.messages[0].text,
            "Brenvik has finished searching the file. The find item was not found.");
  EXPECT_EQ(preview.PanelText(2), "Line: 40");
  EXPECT_EQ(Range(), "Range: 26-50");

  // Backward from line 40 over the page boundary to line 3.
  Click("btnFindPrevious");
  EXPECT_EQ(preview.PanelText(2), "Line: 3");
  EXPECT_EQ(Range(), "Range: 1-25");
  // Each search shows its progress dialog, including the one that found nothing.
  EXPECT_EQ(watcher.captions, (std::vector<QString>{"Find Next", "Find Next", "Find Next", "Find Previous"}));

  // A search stopped from its dialog changes nothing and says nothing.
  watcher.onShow = ClickCancel;
  Click("btnFindNext");
  EXPECT_EQ(preview.PanelText(2), "Line: 3");
  EXPECT_EQ(prompter_.messages.size(), 1u);
}

TEST_F(FrmPreviewTest, ASearchThatFailsIsReportedAndTheDialogCloses) {
  auto& preview = Open(WriteList(Numbered(60)));
  // The search opens a second reader on the file, which is gone by then.
  std::filesystem::remove(Path("list.txt"));
  Child<QLineEdit>("txtFind")->setText("line50");
  Click("btnFindNext");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].kind, IPrompter::TKind::Error);
  EXPECT_TRUE(prompter_.messages[0].text.contains("System Error"))
      << prompter_.messages[0].text.toStdString();
  EXPECT_EQ(Range(), "Range: 1-25");
  // The progress dialog is closed even after the failure.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  (void)preview;
}

TEST_F(FrmPreviewTest, FieldsOfAQuotedNameWithAComma) {
  // The quoted field keeps its comma. In the second line both the tab and the comma split fields.
  Open(WriteList({"\"Smith, John\",john@example.com", "a\tb,c"}));
  EXPECT_EQ(FieldRows(), (QStringList{"1|\"Smith, John\"", "2|john@example.com"}));
  Click("btnGotoBottomLine");
  EXPECT_EQ(FieldRows(), (QStringList{"1|a", "2|b", "3|c"}));
  // "Display Fields/Values" up hides and empties the list.
  Click("btnDisplayFields");
  EXPECT_TRUE(Child<QTreeWidget>("lvFields")->isHidden());
  EXPECT_TRUE(FieldRows().isEmpty());
  Click("btnDisplayFields");
  EXPECT_EQ(FieldRows().size(), 3);
}

TEST_F(FrmPreviewTest, CopyCommandsOfTheLineList) {
  Open(WriteList(
      {"Joe,joe@example.com,NY", "no address", "Joe,Smith,joe@example.org", "Ann\tann@mail.net|x"}));
  // Copy gives the selected lines in file order, not in the order they were selected, each ending
  // in CRLF.
  EXPECT_EQ(CopyFromLines({3, 0}, "mnuCopy"), "Joe,joe@example.com,NY\r\nAnn\tann@mail.net|x\r\n");
  EXPECT_EQ(CopyFromLines({0, 1, 2, 3}, "mnuCopyEmails"), "joe@example.com\r\nSmith\r\nann@mail.net\r\n");
  EXPECT_EQ(CopyFromLines({0, 1, 2, 3}, "mnuCopyDomains"), "example.com\r\nexample.org\r\nmail.net\r\n");
  // A line without an address copies nothing.
  EXPECT_EQ(CopyFromLines({1}, "mnuCopyEmails"), "");

  // The fields list copies its fields' texts.
  auto* fields = Child<QTreeWidget>("lvFields");
  fields->selectAll();
  QGuiApplication::clipboard()->clear();
  for (QAction* action : fields->actions())
    if (action->objectName() == QLatin1String("mnuCopyEmails")) action->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "joe@example.com\r\n");
}

TEST_F(FrmPreviewTest, EncodingPanelFollowsEachPage) {
  std::vector<std::string> lines = Numbered(30);
  lines[27] = "M\xC3\xBCller";  // UTF-8, on the second page
  auto& preview = Open(WriteList(lines));
  // A page of plain ASCII text shows no encoding.
  EXPECT_EQ(Encoding(), "");
  Click("btnNextLines");
  // Thirty lines clamp the second window to 6-30.
  EXPECT_EQ(Range(), "Range: 6-30");
  EXPECT_EQ(Encoding(), "UTF8");
  EXPECT_EQ(preview.LineText(22), QString::fromUtf8("M\xC3\xBCller"));
  Click("btnFirstLines");
  EXPECT_EQ(Encoding(), "");

  // 8-bit text: proven not UTF-8, shown in Windows-1252.
  Open(WriteList({"plain", "M\xFCller \x80"}, "ansi.txt"));
  EXPECT_EQ(Encoding(), "NOT UTF8");
  EXPECT_EQ(preview_->LineText(1), QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC"));
  // The search looks for the Windows-1252 form of the text too.
  Child<QLineEdit>("txtFind")->setText(QString::fromUtf8("M\xC3\xBCller"));
  Click("btnFindNext");
  EXPECT_EQ(preview_->PanelText(2), "Line: 2");
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(FrmPreviewTest, FilesWithAByteOrderMark) {
  const std::u16string text = u"Gr\u00fc\u00dfe\r\n\U0001F600 smile\r\nlast";
  struct {
    const char* name;
    std::string mark;
    bool bigEndian;
    const char* panel;
  } cases[] = {{"le.txt", "\xFF\xFE", false, "UTF16-BOM-LE"}, {"be.txt", "\xFE\xFF", true, "UTF16-BOM-BE"}};
  for (const auto& c : cases) {
    std::string bytes = c.mark;
    // Each UTF-16 unit is written as two bytes in the case's order after the mark. The emoji is a
    // surrogate pair, so it takes two units.
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      bytes += c.bigEndian ? std::string{high, low} : std::string{low, high};
    }
    WriteFile(Path(c.name), bytes);
    // A page size of 2 puts the third line on a page of its own.
    auto& preview = Open(Path(c.name), 2);
    EXPECT_EQ(Encoding(), c.panel) << c.name;
    EXPECT_EQ(Shown(), (QStringList{QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                      "e"),
                                    QString::fromUtf8("\xF0\x9F\x98\x80 smile")}))
        << c.name;
    Click("btnNextLines");
    EXPECT_EQ(Shown().back(), "last") << c.name;
    // After the move the reader has reached the end, so the total of 3 lines is known.
    EXPECT_EQ(All(), "All: 3 lines") << c.name;
    Click("btnPrevLines");
    EXPECT_EQ(preview.LineText(0), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                     "e"))
        << c.name;
  }
  WriteFile(Path("utf8.txt"),
            "\xEF\xBB\xBF"
            "caf\xC3\xA9\r\n");
  Open(Path("utf8.txt"));
  EXPECT_EQ(Encoding(), "UTF8-BOM");
  // The UTF-8 mark is reported in the panel and not shown as a character of the line.
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8("caf\xC3\xA9")});
}

TEST_F(FrmPreviewTest, EmptyFile) {
  WriteFile(Path("empty.txt"), "");
  auto& preview = Open(Path("empty.txt"));
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_EQ(preview.PanelText(0), "0 bytes");
  EXPECT_EQ(Range(), "Range: 0 lines");
  EXPECT_EQ(preview.PanelText(2), "Line: 0");
  EXPECT_EQ(All(), "All: 0 lines");
  for (const char* button : {"btnFirstLines", "btnPrevLines", "btnNextLines", "btnLastLines",
                             "btnGotoTopLine", "btnGotoBottomLine"})
    EXPECT_FALSE(Enabled(button)) << button;
  // A search does nothing: no dialog, no box.
  TDialogWatcher watcher;
  Child<QLineEdit>("txtFind")->setText("a");
  // Find Next is enabled once text is typed, even in an empty file.
  Click("btnFindNext");
  EXPECT_TRUE(watcher.captions.empty());
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(FrmPreviewTest, HelpOpensTheViewersTopic) {
  Open(WriteList({"a"}));
  // The Help button and F1 both open the same help page through the prompter.
  Click("btnHelp");
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(preview_.get(), &f1);
  ASSERT_EQ(prompter_.opened.size(), 2);
  EXPECT_TRUE(prompter_.opened[0].endsWith("help/HTMLPage7.htm")) << prompter_.opened[0].toStdString();
  EXPECT_EQ(prompter_.opened[1], prompter_.opened[0]);
}

// The pages' "View File" command: refused for an output of the running action, the viewer
// otherwise.
class ViewFileCommandTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    // Registers the page types so that the catalogue can create Sort Lists.
    RegisterPages();
  }

  // Runs `action`, which opens a modal viewer; records what the viewer showed and closes it.
  QStringList ViewerShows(const std::function<void()>& action) {
    QStringList shown;
    // Owned here, so a timer the action never gave a chance to fire dies with this call.
    QTimer timer;
    timer.setSingleShot(true);
    // Fires inside the viewer's modal loop; reject closes the viewer so the action returns.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* viewer = qobject_cast<TFrmPreview*>(QApplication::activeModalWidget())) {
        shown << viewer->windowTitle() << viewer->PanelText(1) << viewer->LineText(0);
        viewer->reject();
      }
    });
    timer.start(0);
    action();
    return shown;
  }
};

TEST_F(ViewFileCommandTest, AnActiveOutputIsRefusedUntilTheProcessEnds) {
  TMailListUtils engine;
  // The page is created straight from the catalogue with this engine, outside any main window.
  std::unique_ptr<TActionFrameTemplate> page(
      TFrameCatalogue::Instance().CreateActionFrame("Sort Lists", &engine, nullptr));
  ASSERT_NE(page, nullptr);
  const auto output = Path("sorted.txt");
  WriteFile(output, "b@x.com\r\na@x.com\r\n");
  page->findChild<QLineEdit*>(QStringLiteral("txtOutputFileName"))->setText(Q(output.string()));
  page->findChild<QCheckBox*>(QStringLiteral("chkSameAsInput"))->setChecked(false);
  auto* view = page->findChild<QPushButton*>(QStringLiteral("btnViewOutputFile"));
  ASSERT_NE(view, nullptr);

  // From ProcessStarted until ProcessEnded, the page's output counts as active and cannot be
  // viewed.
  page->ProcessStarted();
  EXPECT_TRUE(ViewerShows([&] { view->click(); }).isEmpty());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].kind, IPrompter::TKind::Warning);
  EXPECT_EQ(prompter_.messages[0].title, "View File");
  EXPECT_EQ(prompter_.messages[0].text,
            Q(output.string()) + "\r\nFile cannot be viewed until the end of the process.");

  page->ProcessEnded();
  // After ProcessEnded the same click opens the viewer on the two-line file.
  EXPECT_EQ(ViewerShows([&] { view->click(); }), (QStringList{Q(output.string()), "Range: 1-2", "b@x.com"}));
  EXPECT_EQ(prompter_.messages.size(), 1u);
}

TEST_F(ViewFileCommandTest, AFileThatCannotBeOpenedIsReported) {
  // A directory passes for a name but cannot be read as a file.
  std::filesystem::create_directories(Path("folder"));
  EXPECT_TRUE(ViewerShows([&] { ViewFile(nullptr, Q(Path("folder").string()), 25); }).isEmpty());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].kind, IPrompter::TKind::Error);
  EXPECT_EQ(prompter_.messages[0].title, "View File");
}

TEST_F(ViewFileCommandTest, MainWindowAsksForAFileAndViewsIt) {
  const auto list = Path("list.txt");
  WriteFile(list, "one\r\ntwo\r\n");
  TMainForm window(Path("config/settings.txt"));
  bool listed = false;
  // Scans the items of every menu for the command and records its visibility.
  for (QAction* menu : window.menuBar()->actions())
    if (menu->menu())
      for (QAction* action : menu->menu()->actions())
        if (action->text() == "View File...") listed = action->isVisible();
  EXPECT_TRUE(listed);

  // The queued name answers the open-file dialog that ViewFileCommand shows.
  prompter_.fileNames.push_back(Q(list.string()));
  EXPECT_EQ(ViewerShows([&] { window.ViewFileCommand(); }),
            (QStringList{Q(list.string()), "Range: 1-2", "one"}));
  // A cancelled file dialog opens nothing.
  prompter_.fileNames.push_back(QString());
  EXPECT_TRUE(ViewerShows([&] { window.ViewFileCommand(); }).isEmpty());
  EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace
}  // namespace brenvik
