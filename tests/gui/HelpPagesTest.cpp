// SPDX-License-Identifier: GPL-3.0-or-later
// The help pages: every page of the catalogue has one, every option caption the page shows is
// explained on it, and F1 opens the page of the action on screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/MainWindowFixture.h"
#include "settings/OptionsState.h"
#include "support/TestDir.h"
#include "ui/HelpFiles.h"
#include "ui/dialogs/FrmOptions.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik {
namespace {

// Every help file these tests read is looked up relative to this folder.
const std::filesystem::path kHelpDir = BRENVIK_HELP_DIR;

// The words a reader sees on a help page: tags removed, entities decoded, white space folded.
QString VisibleText(const std::string& html) {
  // The explicit length makes the whole buffer convert, not just the part before the first zero
  // byte.
  QString text = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
  // Tags are stripped before entities are decoded, so a decoded "&lt;" in the text cannot be
  // mistaken for the start of a tag.
  text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  // "&amp;" is decoded last, so "&amp;lt;" becomes the visible "&lt;" and not "<".
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
      .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  // Folding white space means a caption wrapped across source lines still matches, for example
  // "Auto\n  Detect" becomes "Auto Detect".
  return text.simplified();
}

// A control's caption as a reader sees it: no accelerator marks, no trailing ":" or "...".
QString Caption(QString text) {
  // "&&" is a literal ampersand, so it is parked as \x01 while the single accelerator marks are
  // removed, then restored: "Save && &Load" becomes "Save & Load".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  text = text.simplified();
  // Counters such as "0/0 tasks" show numbers that change; the words after them are the caption.
  text.remove(QRegularExpression(QStringLiteral("^\\d+/\\d+ ")));
  // The loop strips repeatedly, so "Browse..." ends as "Browse" and "Name: " ends as "Name".
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')) ||
         text.endsWith(QLatin1Char(' ')))
    text.chop(1);
  return text;
}

// Captions without a letter, such as "..." reduced to empty or a bare number, are not worth
// checking against the help text.
bool HasLetter(const QString& text) {
  for (QChar c : text)
    if (c.isLetter()) return true;
  return false;
}

// The captions of the options a page shows: check boxes, radio buttons, group titles, labels
// and tab titles (push buttons such as "Add" or "..." are commands, not options).
QStringList OptionCaptions(QWidget& page) {
  QStringList captions;
  // Each caption is kept once, even when several controls carry it.
  auto add = [&](const QString& text) {
    const QString caption = Caption(text);
    if (HasLetter(caption) && !captions.contains(caption)) captions << caption;
  };
  for (auto* box : page.findChildren<QCheckBox*>()) add(box->text());
  for (auto* radio : page.findChildren<QRadioButton*>()) add(radio->text());
  for (auto* group : page.findChildren<QGroupBox*>()) add(group->title());
  for (auto* label : page.findChildren<QLabel*>())
    if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text())) add(label->text());
  for (auto* tabs : page.findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
  return captions;
}

// Each test gets the temporary folder and scripted prompter of TGuiTest; engine_ is the engine
// handed to every page the catalogue creates.
class HelpPagesTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    // The pages are registered before each test; the catalogue test below asserts that the count
    // is then above zero.
    RegisterPages();
  }
  TMailListUtils engine_;
};

TEST_F(HelpPagesTest, EveryCataloguePageHasAHelpPageExplainingEveryOptionCaption) {
  const auto& catalogue = TFrameCatalogue::Instance();
  // Without this check, an empty catalogue would let the loop pass without testing anything.
  ASSERT_GT(catalogue.Count(), 0);
  for (int i = 0; i < catalogue.Count(); ++i) {
    const TFrameClass& frameClass = *catalogue.FrameClassAt(i);
    const std::filesystem::path file = kHelpDir / HelpFileName(frameClass);
    SCOPED_TRACE(frameClass.ActionTitle + " -> " + file.filename().string());
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "no help page";
    // When the page is missing, the help text stays empty, so every caption of that page is also
    // reported after the "no help page" failure.
    const QString help =
        std::filesystem::is_regular_file(file) ? VisibleText(test::ReadFile(file)) : QString();
    // The page is created without a parent, and the unique_ptr deletes it at the end of each
    // iteration.
    std::unique_ptr<TActionFrameTemplate> page(
        catalogue.CreateActionFrame(frameClass.ActionTitle, &engine_, nullptr));
    ASSERT_NE(page, nullptr);
    for (const QString& caption : OptionCaptions(*page))
      EXPECT_TRUE(help.contains(caption))
          << "caption missing from the help page: \"" << caption.toStdString() << "\"";
  }
}

TEST_F(HelpPagesTest, OptionsDialogHelpExplainsEveryOptionCaption) {
  TOptionsState state;
  TFrmOptions dialog(state, Path("settings.txt"));
  const QString help = VisibleText(test::ReadFile(kHelpDir / "HTMLPage6.htm"));
  const QStringList captions = OptionCaptions(dialog);
  // This check proves the captions were really collected; on failure it prints the whole list
  // joined by " | ".
  ASSERT_TRUE(captions.contains(QStringLiteral("Auto Detect")))
      << captions.join(QStringLiteral(" | ")).toStdString();
  for (const QString& caption : captions)
    EXPECT_TRUE(help.contains(caption))
        << "caption missing from the help page: \"" << caption.toStdString() << "\"";
}

TEST_F(HelpPagesTest, IndexLinksEveryHelpPageAndEveryLinkResolves) {
  const std::string index = test::ReadFile(kHelpDir / kHelpIndexFile);
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int i = 0; i < catalogue.Count(); ++i) {
    const std::string name = HelpFileName(*catalogue.FrameClassAt(i));
    // The index must contain the exact attribute href="name" for each catalogue page.
    EXPECT_NE(index.find("href=\"" + name + "\""), std::string::npos) << name;
  }
  // No help page links to a file that is not there.
  const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)[\"#]"));
  // Every file in the help folder is scanned, the index included.
  for (const auto& entry : std::filesystem::directory_iterator(kHelpDir)) {
    const QString html = QString::fromStdString(test::ReadFile(entry.path()));
    for (auto match = link.globalMatch(html); match.hasNext();) {
      const std::string target = match.next().captured(1).toStdString();
      EXPECT_TRUE(std::filesystem::exists(kHelpDir / target)) << entry.path().filename() << " -> " << target;
    }
  }
}

// As this case shows, an announced HelpPage is used as given, and otherwise the title is
// lowercased with each run of non-letters turned into one hyphen: "Misc. Utilities & More" becomes
// "misc-utilities-more.htm".
TEST(HelpFileNameTest, AnnouncedPageWinsElseTheActionTitleNamesIt) {
  TFrameClass announced;
  announced.ActionTitle = "Sort Lists";
  announced.HelpPage = "HTMLPage20.htm";
  EXPECT_EQ(HelpFileName(announced), "HTMLPage20.htm");
  TFrameClass unnamed;
  unnamed.ActionTitle = "Misc. Utilities & More";
  EXPECT_EQ(HelpFileName(unnamed), "misc-utilities-more.htm");
}

class HelpKeyTest : public test::TMainWindowTest {};

TEST_F(HelpKeyTest, F1AndHelpTopicsOpenTheHelpOfThePageOnScreen) {
  ASSERT_TRUE(window_->SelectAction("Sort Lists"));
  QTest::keyClick(window_.get(), Qt::Key_F1);
  // Opening help goes through the prompter's OpenWithDesktop, which records the path in opened.
  ASSERT_FALSE(prompter_.opened.isEmpty());
  EXPECT_TRUE(prompter_.opened.back().endsWith(QStringLiteral("/help/HTMLPage20.htm")))
      << prompter_.opened.back().toStdString();
  ASSERT_TRUE(window_->SelectAction("Join Lists"));
  QAction* topics = nullptr;
  // The action is found by its text; if several match, the last one found is used.
  for (QAction* action : window_->findChildren<QAction*>())
    if (action->text() == QStringLiteral("Help Topics")) topics = action;
  ASSERT_NE(topics, nullptr);
  topics->trigger();
  EXPECT_TRUE(prompter_.opened.back().endsWith(QStringLiteral("/help/join-lists.htm")))
      << prompter_.opened.back().toStdString();
}

}  // namespace
}  // namespace brenvik
