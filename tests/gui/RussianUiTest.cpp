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
#include <QTabWidget>
#include <QToolButton>
#include <QXmlStreamReader>
#include <filesystem>
#include <memory>

#include "engine/MailListUtils.h"
#include "engine/OptionsState.h"
#include "gui/GuiFixture.h"
#include "gui/TextFit.h"
#include "lang/LangTexts.h"
#include "lang/LanguagePackage.h"
#include "lang/Translation.h"
#include "listops/CountResults.h"
#include "ui/ActionFrameTemplate.h"
#include "ui/FormResource.h"
#include "ui/FrmCount.h"
#include "ui/FrmMoveField.h"
#include "ui/FrmOptions.h"
#include "ui/FrmPreview.h"
#include "ui/FrmVerifyDomainsOptions.h"
#include "ui/MainForm.h"
#include "ui/PackageTranslator.h"
#include "ui/PageCatalogue.h"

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
      } else if ((tag == QLatin1String("property") || tag == QLatin1String("attribute")) && !widget.isEmpty()) {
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
  void AddString(QXmlStreamReader& xml, const QString& widget, const QString& widgetClass, const QString& property) {
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("string")) {
        const bool noTranslation = xml.attributes().value("notr") == QLatin1String("true");
        const QString text = xml.readElementText();
        if (!noTranslation && IsCaption(widgetClass, property, text)) Texts.push_back({widget + '.' + property, text});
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
  }

  // The package's table of a class as key -> value.
  static QHash<QString, QString> Table(const QString& resourceName) {
    QHash<QString, QString> table;
    const auto text = LanguagePackage().Resource(resourceName.toStdString());
    if (!text) return table;
    for (const QString& line : QString::fromStdString(*text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const auto equals = line.indexOf('=');
      if (equals > 0) table.insert(line.left(equals), line.mid(equals + 1));
    }
    return table;
  }

  // Visible captions of `root` still in English: a word of three lower-case Latin letters and no
  // Cyrillic letter.
  static QStringList EnglishTexts(QWidget& root) {
    static const QRegularExpression english(QStringLiteral("[a-z]{3}"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList texts;
    auto check = [&](const QString& text, QObject* where) {
      if (text.contains(english) && !text.contains(cyrillic) && !kSameInRussian.contains(text))
        texts << where->objectName() + QStringLiteral(": ") + text;
    };
    for (QWidget* widget : root.findChildren<QWidget*>()) {
      if (!widget->isVisible()) continue;
      if (auto* label = qobject_cast<QLabel*>(widget)) check(label->text(), widget);
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) check(button->text(), widget);
      if (auto* group = qobject_cast<QGroupBox*>(widget)) check(group->title(), widget);
      if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        for (int i = 0; i < tabs->count(); ++i) check(tabs->tabText(i), widget);
    }
    return texts;
  }

  // No text of `window` is in English, still holds a "%d", or is clipped.
  static void ExpectRussian(QWidget& window, const std::string& where) {
    EXPECT_EQ(EnglishTexts(window).join(QStringLiteral("; ")).toStdString(), "") << where;
    for (QLabel* label : window.findChildren<QLabel*>())
      EXPECT_FALSE(label->text().contains(QStringLiteral("%d"))) << where << ": " << label->objectName().toStdString();
    test::ExpectTextsFit(window, where);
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
      EXPECT_EQ(found->count(QStringLiteral("%d")), text.English.count(QStringLiteral("%d"))) << text.Key.toStdString();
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
  // The action bar scrolls, so a caption wider than it is cut off at its edge.
  auto* bar = window.findChild<QScrollArea*>(QStringLiteral("ebActions"));
  ASSERT_NE(bar, nullptr);
  for (auto* item : bar->findChildren<QToolButton*>()) {
    if (!item->isVisible()) continue;
    const int right = item->mapTo(bar->viewport(), QPoint(0, 0)).x() + item->sizeHint().width();
    EXPECT_LE(right, bar->viewport()->width()) << item->text().toStdString() << " is cut off";
  }
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int index = 0; index < catalogue.Count(); ++index) {
    const std::string title = catalogue.FrameClassAt(index)->ActionTitle;
    ASSERT_TRUE(window.SelectAction(title));
    QApplication::processEvents();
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
  EXPECT_EQ(preview.windowTitle().toStdString(), Path("list.txt").string()) << "the file name stays the title";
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

}  // namespace
}  // namespace brenvik
