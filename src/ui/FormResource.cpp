// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FormResource.h"

#include <QComboBox>
#include <QHash>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "lang/LanguagePackage.h"
#include "ui/QtText.h"

namespace brenvik {

namespace {

using namespace qtext;

constexpr char kReadMark[] = "brenvikFormRead";
constexpr std::string_view kProgramNamespace = "brenvik::";

using TLayoutLines = std::vector<std::pair<QString, QString>>;

// The parsed layout table of a class ("control.property=value" lines; "@" lines are the
// translator's), read from the package once.
const TLayoutLines& LayoutTable(const std::string& resourceName) {
  static QHash<QString, std::shared_ptr<TLayoutLines>> cache;
  const QString key = Q(resourceName);
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return **found;
  auto lines = std::make_shared<TLayoutLines>();
  if (const auto text = LanguagePackage().Resource(resourceName)) {
    for (const QString& line : Q(*text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const auto equals = line.indexOf(QLatin1Char('='));
      if (equals <= 0 || line.startsWith(QLatin1Char('@'))) continue;
      lines->emplace_back(line.left(equals), line.mid(equals + 1));
    }
  }
  cache.insert(key, lines);
  return *lines;
}

// The program classes of `meta`, from the most basic to the class itself.
std::vector<std::string> ClassChain(const QMetaObject* meta) {
  std::vector<std::string> chain;
  for (; meta; meta = meta->superClass()) {
    std::string name = FormResourceName(meta->className());
    if (name.empty()) break;
    chain.push_back(std::move(name));
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// "header3" -> 3 when `property` is `prefix` followed by a number; else -1.
int IndexAfter(const QString& property, QLatin1String prefix) {
  if (!property.startsWith(prefix)) return -1;
  bool ok = false;
  const int index = property.mid(prefix.size()).toInt(&ok);
  return ok ? index : -1;
}

// The tab widget that shows `page` as one of its tabs, or null.
QTabWidget* TabsOf(QObject* page) {
  auto* widget = qobject_cast<QWidget*>(page);
  auto* stack = widget ? qobject_cast<QStackedWidget*>(widget->parentWidget()) : nullptr;
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return tabs && tabs->indexOf(widget) >= 0 ? tabs : nullptr;
}

// Some windows fill a "%d" of their form's text with a limit when they are built, before the
// table is read. The translation then takes the number the English text got: the one number of
// the current text that the translation does not hold itself. When that is not clear the English
// text stays (nullopt).
std::optional<QString> WithFilledNumber(const QString& value, const QString& current) {
  const QString placeholder = QStringLiteral("%d");
  if (!value.contains(placeholder) || current.contains(placeholder)) return value;
  static const QRegularExpression number(QStringLiteral("\\d+"));
  QSet<QString> own;
  for (const auto& match : number.globalMatch(value)) own.insert(match.captured());
  QSet<QString> filled;
  for (const auto& match : number.globalMatch(current))
    if (!own.contains(match.captured())) filled.insert(match.captured());
  if (filled.size() != 1) return std::nullopt;
  return QString(value).replace(placeholder, *filled.begin());
}

bool SetProperty(QObject& target, const QString& property, const QString& value) {
  if (const int column = IndexAfter(property, QLatin1String("header")); column >= 0) {
    auto* list = qobject_cast<QTreeWidget*>(&target);
    if (!list || column >= list->columnCount()) return false;
    list->headerItem()->setText(column, value);
    return true;
  }
  if (const int item = IndexAfter(property, QLatin1String("item")); item >= 0) {
    auto* combo = qobject_cast<QComboBox*>(&target);
    if (!combo || item >= combo->count()) return false;
    combo->setItemText(item, value);
    return true;
  }
  const QByteArray name = property.toLatin1();
  const int index = target.metaObject()->indexOfProperty(name.constData());
  if (index >= 0 && target.metaObject()->property(index).metaType().id() == QMetaType::QString) {
    if (const auto text = WithFilledNumber(value, target.property(name.constData()).toString()))
      target.setProperty(name.constData(), *text);
    return true;
  }
  if (property == QLatin1String("title")) {
    if (QTabWidget* tabs = TabsOf(&target)) {
      tabs->setTabText(tabs->indexOf(static_cast<QWidget*>(&target)), value);
      return true;
    }
  }
  return false;
}

bool ApplyLine(QWidget& root, const QString& key, const QString& value) {
  const auto dot = key.indexOf(QLatin1Char('.'));
  if (dot <= 0) return false;
  const QString control = key.left(dot);
  QObject* target = root.objectName() == control ? &root : root.findChild<QObject*>(control);
  return target && SetProperty(*target, key.mid(dot + 1), value);
}

void ReadClassTables(QWidget& widget, QStringList& misses) {
  for (const std::string& className : ClassChain(widget.metaObject()))
    for (const auto& [key, value] : LayoutTable(className))
      if (!ApplyLine(widget, key, value)) misses << Q(className) + QLatin1Char(':') + key;
}

}  // namespace

std::string FormResourceName(const char* className) {
  const std::string_view name = className ? className : "";
  if (!name.starts_with(kProgramNamespace)) return {};
  std::string resource(name.substr(name.rfind("::") + 2));
  for (char& c : resource) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return resource;
}

QStringList ReadFormResource(QWidget& window) {
  QStringList misses;
  if (!LanguagePackage().Active()) return misses;
  QList<QWidget*> widgets{&window};
  widgets += window.findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (widget->property(kReadMark).toBool() || FormResourceName(widget->metaObject()->className()).empty())
      continue;
    widget->setProperty(kReadMark, true);
    ReadClassTables(*widget, misses);
  }
  return misses;
}

}  // namespace brenvik
