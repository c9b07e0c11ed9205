// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "ui/run/QtSyncInvoker.h"

namespace Ui {
class FrmCountProgress;
}

namespace brenvik {

class TInFile;

// The small modal dialog under which a long count or search runs: prompt, file name, bar,
// percent, elapsed time and Cancel. The work runs on a background thread started when the dialog
// is first shown; it hands its percent to this dialog (queued to the dialog's thread, never
// waiting for it) and learns from the answer whether the user asked to stop (Cancel, Escape or
// the close box). The dialog
// closes when the work has ended, not before, so the work never outlives what it uses. An error
// raised by the work is shown to the user after the dialog has closed.
class TFrmCountProgress : public QDialog {
  Q_OBJECT
 public:
  // Reports `percent` (0..100) from the work's thread; returns true when the work should stop.
  using TReport = std::function<bool(int percent)>;
  using TWork = std::function<void(const TReport& report)>;

  // Counts the lines of `reader` with its CountLines, its percent handler redirected to the
  // dialog meanwhile (the previous handler comes back afterwards). Returns the reader's
  // LineCount: -1 when the count was stopped or failed. The reader must not be used elsewhere
  // until this returns.
  static int64_t CountLines(QWidget* parent, TInFile& reader);
  // Runs `work` under the dialog titled `title`, with the prompt "Searching in file:" above
  // `fileName`. Returns false when the work raised an error (which has been shown).
  static bool Search(QWidget* parent, const QString& fileName, const QString& title, const TWork& work);

  ~TFrmCountProgress() override;

  bool StopRequested() const noexcept { return stop_.load(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  // Escape and the close box ask the work to stop; the dialog closes when it has.
  void reject() override;

 private:
  TFrmCountProgress(QWidget* parent, const QString& caption, const QString& prompt, const QString& fileName,
                    TWork work);
  // Shows the dialog until the work has ended; false when the work raised.
  bool Run();
  void StartWork();
  void WorkThread();
  // On the work's thread: hands a changed percent to the dialog; returns the stop flag.
  bool Report(int percent);
  void ShowPercent(int percent);
  void TickElapsed();

  std::unique_ptr<Ui::FrmCountProgress> ui_;
  TWork work_;
  TQtSyncInvoker invoker_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool started_ = false;
  bool finished_ = false;
  int reportedPercent_ = -1;  // used by the work's thread only
  std::exception_ptr error_;
  QTimer elapsedTimer_;
  QElapsedTimer clock_;
};

}  // namespace brenvik
