// SPDX-License-Identifier: GPL-3.0-or-later
// The program in Russian: every text of every compiled form has a translation in the Russian
// package, the package's layout tables name only controls that exist, and the main window, every
// page and the dialogs show their texts in Russian without clipping any of them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/TextFit.h"
#include "lang/LangTexts.h"
#include "lang/LanguagePackage.h"
#include "lang/Translation.h"
#include "listops/CountResults.h"
#include "settings/OptionsState.h"
#include "settings/TaskFile.h"
#include "ui/FormResource.h"
#include "ui/MainForm.h"
#include "ui/PackageTranslator.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmCount.h"
#include "ui/dialogs/FrmCountProgress.h"
#include "ui/dialogs/FrmCountryDomains.h"
#include "ui/dialogs/FrmFileList.h"
#include "ui/dialogs/FrmMoveField.h"
#include "ui/dialogs/FrmOptions.h"
#include "ui/dialogs/FrmPreview.h"
#include "ui/dialogs/FrmQueryResult.h"
#include "ui/dialogs/FrmReferenceList.h"
#include "ui/dialogs/FrmVerifyDomainsOptions.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/AutoFrame.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik {
namespace {

namespace fs = std::filesystem;

// One text of a form: "control.property" and its English text.
struct TFormText {
  QString Key;
  QString English;
};

// HTTP body kinds, named in every language as the protocol names them.
const QStringList kSameInRussian = {"form-data", "x-form-urlencoded", "raw"};

// Texts that are translatable: the captions of a form (not the values of edit boxes), those
// with a word in them.
bool IsCaption(const QString& widgetClass, const QString& property, const QString& text) {
  static const QStringList valueWidgets = {"QLineEdit", "QPlainTextEdit", "QTextEdit", "QSpinBox"};
  static const QRegularExpression word(QStringLiteral("[a-z]{2}"));
  if ((property == "text" || property == "plainText") && valueWidgets.contains(widgetClass)) return false;
  return text.contains(word);
}

// The texts of a compiled form, read from its .ui file the way the form compiler reads them:
// string properties and tab titles of widgets and actions, list header columns ("headerN") and
// combo box items ("itemN").
class TFormReader {
 public:
  explicit TFormReader(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement()) ReadElement(xml, {}, {});  // the children of <ui>
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  }
  QString FormClass;
  std::vector<TFormText> Texts;

 private:
  // Reads the children of the current element; `widget` / `widgetClass` own them.
  void ReadElement(QXmlStreamReader& xml, const QString& widget, const QString& widgetClass) {
    int columns = 0;
    int items = 0;
    while (xml.readNextStartElement()) {
      const auto tag = xml.name();
      if (tag == QLatin1String("class") && FormClass.isEmpty() && widget.isEmpty()) {
        FormClass = xml.readElementText();
      } else if (tag == QLatin1String("widget") || tag == QLatin1String("action")) {
        const QString name = xml.attributes().value("name").toString();
        const QString kind = xml.attributes().value("class").toString();
        ReadElement(xml, name, kind);
      } else if ((tag == QLatin1String("property") || tag == QLatin1String("attribute")) &&
                 !widget.isEmpty()) {
        AddString(xml, widget, widgetClass, xml.attributes().value("name").toString());
      } else if (tag == QLatin1String("column") && !widget.isEmpty()) {
        ReadNested(xml, widget, QStringLiteral("header%1").arg(columns++));
      } else if (tag == QLatin1String("item") && !widget.isEmpty() && !xml.attributes().hasAttribute("row") &&
                 widgetClass.endsWith(QLatin1String("ComboBox"))) {
        ReadNested(xml, widget, QStringLiteral("item%1").arg(items++));
      } else {
        ReadElement(xml, widget, widgetClass);
      }
    }
  }
  void AddString(QXmlStreamReader& xml, const QString& widget, const QString& widgetClass,
                 const QString& property) {
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("string")) {
        const bool noTranslation = xml.attributes().value("notr") == QLatin1String("true");
        const QString text = xml.readElementText();
        if (!noTranslation && IsCaption(widgetClass, property, text))
          Texts.push_back({widget + '.' + property, text});
      } else {
        xml.skipCurrentElement();
      }
    }
  }
  // A <column> or combo <item>: its text property.
  void ReadNested(QXmlStreamReader& xml, const QString& widget, const QString& key) {
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("property") && xml.attributes().value("name") == QLatin1String("text"))
        AddString(xml, widget, {}, key);
      else
        xml.skipCurrentElement();
    }
  }
};

class RussianUiTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    fs::copy_file(BRENVIK_RUS_PATH, LanguagePackageFile(ProgramDir(), "RUS"));
    ASSERT_TRUE(LanguagePackage().Load("RUS", std::nullopt, Translation()));
    SetTexts(Translation());
    InstallLanguageUi(*qApp);
    RegisterPages();
    ForgetUntranslatedTexts();
  }
  void TearDown() override {
    // Texts the windows composed in code and asked to have translated.
    EXPECT_EQ(UntranslatedTexts().join(QStringLiteral("; ")).toStdString(), "") << "untranslated";
    TGuiTest::TearDown();
  }

  // The package's table of a class as key -> value.
  static QHash<QString, QString> Table(const QString& resourceName) {
    QHash<QString, QString> table;
    const auto text = LanguagePackage().Resource(resourceName.toStdString());
    if (!text) return table;
    for (const QString& line :
         QString::fromStdString(*text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const auto equals = line.indexOf('=');
      if (equals > 0) table.insert(line.left(equals), line.mid(equals + 1));
    }
    return table;
  }

  // Visible captions of `root` still in English: a word of three lower-case Latin letters and no
  // Cyrillic letter.
  // `dataControls`: controls whose text is the user's data (a file name), not the program's.
  static QStringList EnglishTexts(QWidget& root, const QStringList& dataControls = {}) {
    QStringList texts;
    auto check = [&](const QString& text, QObject* where) {
      if (LooksEnglish(text) && !dataControls.contains(where->objectName()))
        texts << where->objectName() + QStringLiteral(": ") + text;
    };
    for (QWidget* widget : root.findChildren<QWidget*>()) {
      if (!widget->isVisible()) continue;
      if (auto* label = qobject_cast<QLabel*>(widget)) check(label->text(), widget);
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) check(button->text(), widget);
      if (auto* group = qobject_cast<QGroupBox*>(widget)) check(group->title(), widget);
      if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        for (int i = 0; i < tabs->count(); ++i) check(tabs->tabText(i), widget);
      if (auto* list = qobject_cast<QTreeWidget*>(widget))
        for (int i = 0; i < list->columnCount(); ++i)
          if (!list->isColumnHidden(i)) check(list->headerItem()->text(i), widget);
    }
    return texts;
  }
  // A word of three lower-case Latin letters and no Cyrillic letter.
  static bool LooksEnglish(const QString& text) {
    static const QRegularExpression english(QStringLiteral("[a-z]{3}"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(english) && !text.contains(cyrillic) && !kSameInRussian.contains(text);
  }

  // No text of `window` is in English, still holds a "%d", or is clipped, on any tab of any of
  // its tab widgets.
  static void ExpectRussian(QWidget& window, const std::string& where, const QStringList& dataControls = {}) {
    ExpectRussianNow(window, where, dataControls);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
      ShowTabsOf(*tabs);
      if (!tabs->isVisible()) continue;  // hidden by the page's own rules
      const int current = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        if (i == current || !tabs->isTabEnabled(i)) continue;
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        ExpectRussianNow(*tabs->widget(i), where + " / " + tabs->tabText(i).toStdString(), dataControls);
      }
      tabs->setCurrentIndex(current);
    }
  }
  static void ExpectRussianNow(QWidget& window, const std::string& where, const QStringList& dataControls) {
    EXPECT_EQ(EnglishTexts(window, dataControls).join(QStringLiteral("; ")).toStdString(), "") << where;
    for (QLabel* label : window.findChildren<QLabel*>())
      EXPECT_FALSE(label->text().contains(QStringLiteral("%d")))
          << where << ": " << label->objectName().toStdString();
    test::ExpectTextsFit(window, where);
  }
  // Selects the tabs that hold `tabs`, so that it is shown when its window is.
  static void ShowTabsOf(QTabWidget& tabs) {
    for (QWidget* child = &tabs; child->parentWidget(); child = child->parentWidget()) {
      auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
      auto* owner = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
      if (owner && owner->indexOf(child) >= 0) owner->setCurrentWidget(child);
    }
    QApplication::processEvents();
  }
  static void ExpectRussianTitle(QWidget& window) {
    EXPECT_FALSE(LooksEnglish(window.windowTitle())) << window.windowTitle().toStdString();
  }

  // Runs `open`, which shows a modal dialog named `name`, and `inspect` on the dialog while it
  // is open; `inspect` closes it. A missing dialog fails and whatever modal window is open closes.
  static void WithModal(const QString& name, const std::function<void()>& open,
                        const std::function<void(QDialog&)>& inspect) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog || dialog->objectName() != name) {
        ADD_FAILURE() << "no " << name.toStdString() << " dialog";
        if (modal) modal->close();
        return;
      }
      seen = true;
      QApplication::processEvents();  // the layout after the texts read when it was shown
      inspect(*dialog);
    });
    open();
    EXPECT_TRUE(seen) << name.toStdString();
  }
  // Opens the modal dialog `name` through `open`, checks it in Russian and closes it as Escape does.
  static void ExpectModalRussian(const QString& name, const std::function<void()>& open) {
    WithModal(name, open, [&name](QDialog& dialog) {
      ExpectRussianTitle(dialog);
      ExpectRussian(dialog, name.toStdString());
      dialog.reject();
    });
  }

  TMailListUtils engine_;
};

TEST_F(RussianUiTest, EveryTextOfEveryFormHasARussianEntry) {
  // Forms whose controls are built by a class of another name.
  const QHash<QString, QString> formTables = {{"CountOptions", "TCOUNTFRAMEBASE"},
                                              {"BuildListFrame", "TLISTBUILDFRAME"}};
  const QDir forms(QStringLiteral(BRENVIK_FORMS_DIR));
  const QStringList files = forms.entryList({QStringLiteral("*.ui")}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const TFormReader form(forms.filePath(file));
    ASSERT_FALSE(form.FormClass.isEmpty());
    const QString tableName = formTables.value(form.FormClass, QLatin1Char('T') + form.FormClass.toUpper());
    const auto table = Table(tableName);
    for (const auto& text : form.Texts) {
      const auto found = table.constFind(text.Key);
      if (found == table.constEnd()) {
        ADD_FAILURE() << tableName.toStdString() << " lacks " << text.Key.toStdString() << "="
                      << text.English.toStdString();
        continue;
      }
      EXPECT_FALSE(found->trimmed().isEmpty()) << text.Key.toStdString();
      if (!kSameInRussian.contains(text.English)) {
        EXPECT_NE(*found, text.English) << text.Key.toStdString() << " is not translated";
      }
      EXPECT_EQ(found->count(QStringLiteral("%d")), text.English.count(QStringLiteral("%d")))
          << text.Key.toStdString();
    }
  }
}

TEST_F(RussianUiTest, LayoutTablesNameOnlyExistingControls) {
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int index = 0; index < catalogue.Count(); ++index) {
    const TFrameClass* frameClass = catalogue.FrameClassAt(index);
    SCOPED_TRACE(frameClass->ActionTitle);
    std::unique_ptr<TActionFrameTemplate> page(frameClass->Create(nullptr));
    EXPECT_EQ(ReadFormResource(*page).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(ReadFormResource(*page).join(QStringLiteral("; ")).toStdString(), "") << "read once";
  }
  TMainForm window(Path("config/settings.txt"));
  EXPECT_EQ(ReadFormResource(window).join(QStringLiteral("; ")).toStdString(), "");

  // A control the table names but the page lacks is reported; the rest is still translated.
  std::unique_ptr<TActionFrameTemplate> sort(
      catalogue.FrameClassAt(catalogue.FindFrameClass("Sort Lists"))->Create(nullptr));
  delete sort->findChild<QWidget*>(QStringLiteral("chkSortByColumn"));
  EXPECT_EQ(ReadFormResource(*sort), QStringList{QStringLiteral("TSORTFRAME:chkSortByColumn.text")});
  EXPECT_EQ(sort->findChild<QAbstractButton*>(QStringLiteral("chkSortByDomain"))->text(),
            QStringLiteral("Сортировать по домену"));
}

TEST_F(RussianUiTest, MainWindowAndEveryPageShowRussianTextsThatFit) {
  TMainForm window(Path("config/settings.txt"));
  window.show();
  QApplication::processEvents();
  auto* bar = window.findChild<QScrollArea*>(QStringLiteral("ebActions"));
  ASSERT_NE(bar, nullptr);
  test::ExpectActionCaptionsFit(*bar, "action bar");
  // Every page fits the room the window's first size leaves it; a wider one would widen the
  // window beyond that size.
  ASSERT_NE(window.CurrentPage(), nullptr);
  const int room = window.CurrentPage()->parentWidget()->width();
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int index = 0; index < catalogue.Count(); ++index) {
    const std::string title = catalogue.FrameClassAt(index)->ActionTitle;
    ASSERT_TRUE(window.SelectAction(title));
    QApplication::processEvents();
    EXPECT_LE(window.CurrentPage()->minimumSizeHint().width(), room) << title << " widens the window";
    ExpectRussian(window, title);
  }
  EXPECT_EQ(window.findChild<QAbstractButton*>("btnStart")->text(), QStringLiteral("&Старт"));
  // A hint whose limit the page fills in keeps the number in the translation.
  ASSERT_TRUE(window.SelectAction("Sort Lists"));
  const QString hint = window.findChild<QLabel*>("lblSortColumnHint")->text();
  EXPECT_TRUE(hint.contains(QRegularExpression(QStringLiteral("^— номер столбца от 1 до \\d+\\.$"))))
      << hint.toStdString();
}

TEST_F(RussianUiTest, DialogsShowRussianTextsThatFit) {
  TOptionsState state;
  TFrmOptions options(state, Path("config/settings.txt"));
  options.show();
  QApplication::processEvents();
  EXPECT_EQ(options.windowTitle(), QStringLiteral("Параметры"));
  ExpectRussian(options, "Options");

  test::WriteFile(Path("list.txt"), "a@example.com\r\nb@example.org\r\n");
  TFrmPreview preview(QString::fromStdString(Path("list.txt").string()), 100);
  preview.show();
  QApplication::processEvents();
  EXPECT_EQ(preview.windowTitle().toStdString(), Path("list.txt").string())
      << "the file name stays the title";
  ExpectRussian(preview, "Preview");

  TFrmMoveField move(2, 5, 3);
  move.show();
  QApplication::processEvents();
  EXPECT_EQ(move.windowTitle(), QStringLiteral("Перемещение поля"));
  ExpectRussian(move, "Move field");

  TFrmVerifyDomainsOptions verifyOptions(TVerifyDomainsOptionValues{});
  verifyOptions.show();
  QApplication::processEvents();
  ExpectRussian(verifyOptions, "Verify Domains options");

  auto results = std::make_shared<TCountResults>();
  results->AddressMode = true;
  TFrmCount count(results);
  count.show();
  QApplication::processEvents();
  EXPECT_EQ(count.windowTitle(), QStringLiteral("Результаты подсчёта"));
  ExpectRussian(count, "Count results");
}

TEST_F(RussianUiTest, ListEditorsAndResultWindowsShowRussianTextsThatFit) {
  const auto file = Path("program/countries.txt");
  TFrmCountryDomains countries({"de", "fr"}, file);
  TFrmTopLevelDomains levels({"com"}, file);
  TFrmDomainSuffixList suffixes({"co.uk"}, file);
  for (TFrmReferenceList* editor :
       {static_cast<TFrmReferenceList*>(&countries), static_cast<TFrmReferenceList*>(&levels),
        static_cast<TFrmReferenceList*>(&suffixes)}) {
    editor->show();
    QApplication::processEvents();
    ExpectRussianTitle(*editor);
    ExpectRussian(*editor, editor->objectName().toStdString());
  }
  EXPECT_EQ(countries.windowTitle(), QStringLiteral("Страновые домены"));

  test::WriteFile(Path("a.txt"), "a@example.com\r\n");
  TFrmFileList files(nullptr, QStringLiteral("Файлы"), {Path("a.txt")});
  files.show();
  QApplication::processEvents();
  ExpectRussian(files, "File list");
  EXPECT_EQ(files.List().headerItem()->text(0), QStringLiteral("Файл"));

  // The preview of an ODBC query; a connection that fails only adds an error message.
  TFrmQueryResult query(QStringLiteral("Driver=NoSuchDriver"), QStringLiteral("select 1"));
  query.show();
  QApplication::processEvents();
  EXPECT_EQ(query.windowTitle(), QStringLiteral("Результат запроса"));
  ExpectRussian(query, "Query result");
  EXPECT_EQ(prompter_.messages.size(), 1u);

  // The progress window of a search stays open until its work ends.
  std::atomic<bool> release = false;
  const TFrmCountProgress::TWork work = [&release](const TFrmCountProgress::TReport& report) {
    while (!release && !report(40)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  WithModal(
      QStringLiteral("FrmCountProgress"),
      [&] {
        EXPECT_TRUE(TFrmCountProgress::Search(nullptr, QString::fromStdString(Path("a.txt").string()),
                                              TFrmPreview::tr("Find Next"), work));
      },
      [&](QDialog& progress) {
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Найти следующее"));
        ExpectRussian(progress, "Count progress", {QStringLiteral("lblFileName")});
        release = true;
      });
}

TEST_F(RussianUiTest, PageDialogsAndHelpWindowsShowRussianTextsThatFit) {
  TMainForm window(Path("config/settings.txt"));
  window.show();
  QApplication::processEvents();
  const auto click = [&window](const char* name) {
    auto* button = window.CurrentPage()->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->setEnabled(true);
    button->click();
  };

  ASSERT_TRUE(window.SelectAction("Extract And Clean"));
  ExpectModalRussian(QStringLiteral("FrmCleanOptions"), [&] { click("btnCleanOptions"); });

  ASSERT_TRUE(window.SelectAction("Misc. Utilities"));
  click("btnSpecialChars");
  QApplication::processEvents();
  auto* special = window.CurrentPage()->findChild<QDialog*>(QStringLiteral("FrmSpecialChars"));
  ASSERT_NE(special, nullptr);
  ExpectRussianTitle(*special);
  ExpectRussian(*special, "Special characters and macros");
  EXPECT_TRUE(
      special->findChild<QLabel*>()->text().startsWith(QStringLiteral("Специальные символы:\n^t - ")));

  ASSERT_TRUE(window.SelectAction("Filter Addresses"));
  click("btnSpecialCharacters");
  QApplication::processEvents();
  auto* syntax = window.CurrentPage()->findChild<QLabel*>(QStringLiteral("lblPatternSyntax"));
  ASSERT_NE(syntax, nullptr);
  ExpectRussianTitle(*syntax->window());
  ExpectRussian(*syntax->window(), "Pattern syntax");

  // The Automation page's task dialogs; the Edit Task dialog holds the task's page.
  ASSERT_TRUE(window.SelectAction("Automation"));
  auto& automation = static_cast<TAutoFrame&>(*window.CurrentPage());
  ExpectModalRussian(QStringLiteral("FrmAddTask"), [&] { click("btnAdd"); });
  ASSERT_EQ(automation.AddTask("Sort Lists", qtext::T(cSortLists), QStringLiteral("ночная сортировка")), 0);
  // Closing the Edit Task dialog asks before its changes are dropped.
  prompter_.answers.push_back(IPrompter::TAnswer::Yes);
  ExpectModalRussian(QStringLiteral("FrmEditTask"), [&] { click("btnEdit"); });
  ASSERT_EQ(prompter_.questions.size(), 1u);
  const QString question = prompter_.questions[0].text;
  EXPECT_TRUE(question.endsWith(qtext::T(cAreYouSure))) << question.toStdString();
  EXPECT_FALSE(LooksEnglish(question)) << question.toStdString();
}

TEST_F(RussianUiTest, UnattendedRunWindowShowsRussianTextsThatFit) {
  TTaskFile tasks;
  tasks.AddTask("Sort Lists", "Sort Lists", "nightly");
  tasks.Save(Path("job.aut").string());
  TMainForm window(Path("config/settings.txt"), Path("job.aut").string());
  window.show();
  QApplication::processEvents();
  ExpectRussian(window, "Unattended run");
}

}  // namespace
}  // namespace brenvik
