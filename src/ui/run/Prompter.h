// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace brenvik {

// Every question, message box, file dialog and shell command of the program goes through this
// interface, so that offscreen tests and unattended runs answer instead of hanging in a modal
// loop. Pages and windows reach the one in use through Prompter().
class IPrompter {
 public:
  enum class TAnswer { Yes, No, Cancel };
  enum class TKind { Information, Warning, Error };

  virtual ~IPrompter() = default;
  virtual void Message(QWidget* parent, TKind kind, const QString& title, const QString& text) = 0;
  // A Yes/No question, or Yes/No/Cancel with `withCancel`.
  virtual TAnswer Question(QWidget* parent, TKind kind, const QString& title, const QString& text,
                           bool withCancel = false) = 0;
  // File dialogs; an empty result (or list) means the user cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& start,
                               const QString& filter) = 0;
  virtual QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& start,
                                    const QString& filter) = 0;
  // Asks before overwriting an existing file; `defaultSuffix` is added to a name without one.
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                               const QString& filter, const QString& defaultSuffix) = 0;
  virtual QString DirectoryName(QWidget* parent, const QString& title, const QString& message,
                                const QString& start) = 0;
  // Opens a file or folder with the desktop's handler; false when that failed.
  virtual bool OpenWithDesktop(const QString& path) = 0;
};

// The prompter of the running program (a TQtPrompter unless a test installed another).
IPrompter& Prompter();
// Installs `prompter` (not owned) until it is replaced again; null restores the default.
void SetPrompter(IPrompter* prompter);

// The real dialogs.
class TQtPrompter : public IPrompter {
 public:
  void Message(QWidget* parent, TKind kind, const QString& title, const QString& text) override;
  TAnswer Question(QWidget* parent, TKind kind, const QString& title, const QString& text,
                   bool withCancel) override;
  QString OpenFileName(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter) override;
  QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& start,
                            const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                       const QString& defaultSuffix) override;
  QString DirectoryName(QWidget* parent, const QString& title, const QString& message,
                        const QString& start) override;
  bool OpenWithDesktop(const QString& path) override;
};

}  // namespace brenvik
