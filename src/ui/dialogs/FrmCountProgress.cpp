// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmCountProgress.h"

#include <QCloseEvent>
#include <QPushButton>

#include "engine/io/InFile.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "ui/FormResource.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui_FrmCountProgress.h"

namespace brenvik {

using namespace qtext;

namespace {

QString ElapsedText(qint64 milliseconds) {
  const qint64 seconds = milliseconds / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TFrmCountProgress::TFrmCountProgress(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& fileName, TWork work)
    : QDialog(parent), ui_(std::make_unique<Ui::FrmCountProgress>()), work_(std::move(work)) {
  ui_->setupUi(this);
  ReadFormResource(*this);  // translated texts first: the code below fills some of them
  setWindowTitle(caption);
  ui_->lblPrompt->setText(prompt);
  ui_->lblFileName->setText(fileName);
  ui_->pbProgress->setValue(0);
  ui_->lblPercent->setText(QStringLiteral("0%"));
  ui_->lblElapsed->setText(ElapsedText(0));
  setModal(true);
  connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { stop_ = true; });
  elapsedTimer_.setInterval(1000);
  connect(&elapsedTimer_, &QTimer::timeout, this, [this] { TickElapsed(); });
}

TFrmCountProgress::~TFrmCountProgress() {
  // Run() joins; this only covers a dialog destroyed while its work still runs.
  if (thread_.joinable()) {
    stop_ = true;
    thread_.join();
  }
}

int64_t TFrmCountProgress::CountLines(QWidget* parent, TInFile& reader) {
  const TWork work = [&reader](const TReport& report) {
    // The dialog takes the reader's percent for the duration of the count.
    struct TRestoreHandler {
      TInFile& reader;
      TInFile::TPercentHandler previous;
      ~TRestoreHandler() { reader.SetOnPercent(std::move(previous)); }
    } restore{reader, reader.OnPercent()};
    reader.SetOnPercent([&report](TInFile& counting, bool& stop) {
      if (report(counting.Percent())) stop = true;
    });
    reader.CountLines();
  };
  TFrmCountProgress dialog(parent, T(cCountingLines) + QStringLiteral("..."),
                           T(cCountingLinesInFile) + QStringLiteral(":"),
                           QString::fromUtf8(reader.FileName().string().c_str()), work);
  if (!dialog.Run()) return -1;
  return reader.LineCount();
}

bool TFrmCountProgress::Search(QWidget* parent, const QString& fileName, const QString& title,
                               const TWork& work) {
  TFrmCountProgress dialog(parent, title, T(cSearchingInFile) + QStringLiteral(":"), fileName, work);
  return dialog.Run();
}

bool TFrmCountProgress::Run() {
  exec();
  // Only the work's end closes the dialog; should anything else end the loop (the program
  // quitting), the work is asked to stop before it is waited for.
  if (!finished_) stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (error_) {
    Prompter().Message(parentWidget(), IPrompter::TKind::Error, QStringLiteral("Brenvik"),
                       QString::fromUtf8(ExceptionText(error_).c_str()));
    return false;
  }
  return true;
}

void TFrmCountProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  // Queued, so the dialog is on screen (and anything watching its showing has run) first.
  QMetaObject::invokeMethod(
      this, [this] { StartWork(); }, Qt::QueuedConnection);
}

void TFrmCountProgress::StartWork() {
  thread_ = std::thread([this] { WorkThread(); });
}

void TFrmCountProgress::WorkThread() {
  // Updates go to the dialog without waiting for it: the work never waits for the user
  // interface, and the dialog's thread runs them in order, the closing last.
  invoker_.Post([this] {
    clock_.start();
    elapsedTimer_.start();
  });
  try {
    work_([this](int percent) { return Report(percent); });
  } catch (...) {
    error_ = std::current_exception();
  }
  // The dialog's thread joins this one once the dialog has closed.
  invoker_.Post([this] {
    elapsedTimer_.stop();
    TickElapsed();
    finished_ = true;
    accept();
  });
}

bool TFrmCountProgress::Report(int percent) {
  if (percent != reportedPercent_) {
    reportedPercent_ = percent;
    invoker_.Post([this, percent] { ShowPercent(percent); });
  }
  return stop_.load();
}

void TFrmCountProgress::ShowPercent(int percent) {
  ui_->pbProgress->setValue(percent);
  ui_->lblPercent->setText(QString::number(percent) + QStringLiteral("%"));
}

void TFrmCountProgress::TickElapsed() {
  if (clock_.isValid()) ui_->lblElapsed->setText(ElapsedText(clock_.elapsed()));
}

void TFrmCountProgress::reject() {
  if (finished_) {
    QDialog::reject();
    return;
  }
  stop_ = true;
}

void TFrmCountProgress::closeEvent(QCloseEvent* event) {
  if (finished_) {
    QDialog::closeEvent(event);
    return;
  }
  stop_ = true;
  event->ignore();
}

}  // namespace brenvik
