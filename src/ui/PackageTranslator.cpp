// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PackageTranslator.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <memory>

#include "lang/LanguagePackage.h"
#include "ui/FormResource.h"
#include "ui/QtText.h"

namespace brenvik {

using namespace qtext;

namespace {

// Reads the layout tables of a window, or of a widget of a program class made after its window
// was read, when it is first shown.
class TFormResourceFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Children of a window that was read are read with it; only windows and program widgets
    // made later need a look of their own.
    if (widget->isWindow() || !FormResourceName(widget->metaObject()->className()).empty())
      ReadFormResource(*widget);
    return false;
  }
};

// Untranslated program texts, recorded by the translator (on any thread).
struct TUntranslated {
  std::mutex lock;
  QStringList texts;
  QSet<QString> seen;
};
TUntranslated& Untranslated() {
  static TUntranslated untranslated;
  return untranslated;
}

void RecordUntranslated(const char* context, const QString& text) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
  if (!text.contains(word)) return;
  const QString entry = QString::fromUtf8(context) + QStringLiteral(": ") + text;
  auto& untranslated = Untranslated();
  std::lock_guard guard(untranslated.lock);
  if (!untranslated.seen.contains(entry)) {
    untranslated.seen.insert(entry);
    untranslated.texts << entry;
  }
}

}  // namespace

QString TranslateLines(const char* context, std::initializer_list<const char*> lines) {
  QStringList translated;
  for (const char* line : lines)
    translated << (*line ? QCoreApplication::translate(context, line) : QString());
  return translated.join(QLatin1Char('\n'));
}

QStringList UntranslatedTexts() {
  auto& untranslated = Untranslated();
  std::lock_guard guard(untranslated.lock);
  return untranslated.texts;
}

void ForgetUntranslatedTexts() {
  auto& untranslated = Untranslated();
  std::lock_guard guard(untranslated.lock);
  untranslated.texts.clear();
  untranslated.seen.clear();
}

TPackageTranslator::TPackageTranslator(QObject* parent) : QTranslator(parent) {}
TPackageTranslator::~TPackageTranslator() = default;

std::shared_ptr<const TPackageTranslator::TTexts> TPackageTranslator::TextsOf(const char* context) const {
  const QByteArray key(context ? context : "");
  std::lock_guard guard(lock_);
  auto found = cache_.constFind(key);
  if (found != cache_.constEnd()) return *found;
  auto texts = std::make_shared<TTexts>();
  const std::string resource = FormResourceName(context);
  if (!resource.empty()) {
    if (const auto table = LanguagePackage().Resource(resource)) {
      for (const QString& line : Q(*table).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('@'))) continue;
        const auto equals = line.indexOf(QLatin1Char('='));
        if (equals > 1) texts->insert(line.mid(1, equals - 1), line.mid(equals + 1));
      }
    }
  }
  cache_.insert(key, texts);
  return texts;
}

QString TPackageTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
  if (!sourceText) return {};
  const QString source = QString::fromUtf8(sourceText);
  const auto texts = TextsOf(context);
  const auto found = texts->constFind(source);
  if (found != texts->constEnd()) return *found;
  // Only the program's own classes: the toolkit's texts come from its own translations.
  if (!FormResourceName(context).empty()) RecordUntranslated(context, source);
  return {};
}

// The toolkit's own texts (standard buttons, file dialogs) in the package's language, from the
// toolkit's translations when they are installed.
void InstallToolkitTranslation(QApplication& application, const std::string& code) {
  static const QHash<QString, QString> locales = {{"RUS", "ru"}, {"UKR", "uk"}, {"BGR", "bg"}, {"DEU", "de"},
                                                  {"FRA", "fr"}, {"ESP", "es"}, {"ITA", "it"}, {"PLK", "pl"}};
  const QString locale = locales.value(Q(code));
  if (locale.isEmpty()) return;
  auto translator = std::make_unique<QTranslator>(&application);
  if (translator->load(QStringLiteral("qtbase_") + locale,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator.release());
}

void InstallLanguageUi(QApplication& application) {
  if (!LanguagePackage().Active()) return;
  InstallToolkitTranslation(application, LanguagePackage().Code());
  QApplication::installTranslator(new TPackageTranslator(&application));
  application.installEventFilter(new TFormResourceFilter(&application));
}

}  // namespace brenvik
