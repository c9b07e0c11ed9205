// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <initializer_list>
#include <memory>
#include <mutex>

class QApplication;

namespace brenvik {

// Translates the texts the program composes in code (menus, context menus, messages): the
// context of tr() is the class, so a text is looked up among the "@English=translation" lines of
// that class's table in the active language package. Unknown texts stay English.
class TPackageTranslator : public QTranslator {
  Q_OBJECT
 public:
  explicit TPackageTranslator(QObject* parent = nullptr);
  ~TPackageTranslator() override;

  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

 private:
  using TTexts = QHash<QString, QString>;
  std::shared_ptr<const TTexts> TextsOf(const char* context) const;
  // tr() may run on a worker thread too.
  mutable std::mutex lock_;
  mutable QHash<QByteArray, std::shared_ptr<TTexts>> cache_;
};

// A text of several lines, translated line by line in `context` (a table line holds one line of
// text); empty lines stay empty.
QString TranslateLines(const char* context, std::initializer_list<const char*> lines);

// The program's composed texts that were asked for in the active language and have no
// translation, as "context: text", each once, since the last ForgetUntranslatedTexts. Texts
// without a word in them ("%1%") are not counted.
QStringList UntranslatedTexts();
void ForgetUntranslatedTexts();

// Sets up the user interface for the active language package: installs the translator and reads
// the layout tables of every window when it is first shown (pages read theirs when the catalogue
// creates them). Does nothing without an active package.
void InstallLanguageUi(QApplication& application);

}  // namespace brenvik
