// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run/Prompter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace brenvik {

namespace {
// Holds the prompter that SetPrompter installed, which is not owned here. While it is null,
// Prompter() falls back to its built-in Qt prompter.
IPrompter* installedPrompter = nullptr;

// Maps a kind to a message box icon, with Error shown as Critical. The trailing NoIcon is reached
// only for a value outside the enum.
QMessageBox::Icon IconOf(IPrompter::TKind kind) {
  switch (kind) {
    case IPrompter::TKind::Information:
      return QMessageBox::Information;
    case IPrompter::TKind::Warning:
      return QMessageBox::Warning;
    case IPrompter::TKind::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

// The Qt prompter is a function-local static, created on the first call. An installed prompter
// wins while it is set, so a test can swap it in, and SetPrompter(nullptr) brings the real dialogs
// back.
IPrompter& Prompter() {
  static TQtPrompter qtPrompter;
  return installedPrompter ? *installedPrompter : qtPrompter;
}

void SetPrompter(IPrompter* prompter) {
  installedPrompter = prompter;
}

// Modal: returns only after the user presses OK or closes the box.
void TQtPrompter::Message(QWidget* parent, TKind kind, const QString& title, const QString& text) {
  QMessageBox box(IconOf(kind), title, text, QMessageBox::Ok, parent);
  box.exec();
}

// An Information question gets the Question icon; Warning and Error keep their own icons.
IPrompter::TAnswer TQtPrompter::Question(QWidget* parent, TKind kind, const QString& title,
                                         const QString& text, bool withCancel) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  QMessageBox box(kind == TKind::Information ? QMessageBox::Question : IconOf(kind), title, text, buttons,
                  parent);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TAnswer::Yes;
    case QMessageBox::No:
      return TAnswer::No;
    default:
      // Escape or closing the box lands here. Without `withCancel` this counts as No, so the
      // caller only ever sees Yes or No.
      return withCancel ? TAnswer::Cancel : TAnswer::No;
  }
}

QString TQtPrompter::OpenFileName(QWidget* parent, const QString& title, const QString& start,
                                  const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QStringList TQtPrompter::OpenFileNames(QWidget* parent, const QString& title, const QString& start,
                                       const QString& filter) {
  return QFileDialog::getOpenFileNames(parent, title, start, filter);
}

QString TQtPrompter::SaveFileName(QWidget* parent, const QString& title, const QString& start,
                                  const QString& filter, const QString& defaultSuffix) {
  // Builds a dialog object instead of calling the static helper, so that the default suffix can be
  // set. Both ".csv" and "csv" become "csv".
  QFileDialog dialog(parent, title, start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix.startsWith('.') ? defaultSuffix.mid(1) : defaultSuffix);
  // Preselects `start`, so a start path that names a file fills the name field.
  if (!start.isEmpty()) dialog.selectFile(start);
  // Returns an empty string when the dialog is cancelled or nothing is selected, which is the
  // interface's cancel rule.
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
             ? dialog.selectedFiles().first()
             : QString();
}

QString TQtPrompter::DirectoryName(QWidget* parent, const QString& title, const QString& message,
                                   const QString& start) {
  Q_UNUSED(message);  // the platform's folder dialog shows no message line
  return QFileDialog::getExistingDirectory(parent, title, start);
}

bool TQtPrompter::OpenWithDesktop(const QString& path) {
  // Turns the local path into a file URL first. Returns false when the desktop could not open it.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace brenvik
