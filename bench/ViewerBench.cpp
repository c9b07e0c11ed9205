// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-viewer-bench FILE [LINES_PER_PAGE [FIND_TEXT]]
//
// Times the file viewer on FILE, offscreen: from creating the viewer to its first page on screen,
// then "Last Lines" (the line count under the progress dialog, then the last page), then, with
// FIND_TEXT, "First Lines" and a "Find Next" of that text through the file. Prints one line of
// name=value pairs: first_page_ms, last_page_ms, range, all, find_ms, find_result.
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/dialogs/FrmPreview.h"
#include "ui/run/Prompter.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Answers nothing and shows nothing: the benchmark runs unattended. Remembers the last message.
class TQuietPrompter : public brenvik::IPrompter {
 public:
  QString lastMessage;
  void Message(QWidget*, TKind, const QString&, const QString& text) override { lastMessage = text; }
  TAnswer Question(QWidget*, TKind, const QString&, const QString&, bool) override { return TAnswer::No; }
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList OpenFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString DirectoryName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  bool OpenWithDesktop(const QString&) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: brenvik-viewer-bench FILE [LINES_PER_PAGE]\n", stderr);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int linesPerPage = argc > 2 ? std::atoi(argv[2]) : 25;
  TQuietPrompter prompter;
  brenvik::SetPrompter(&prompter);

  const auto start = std::chrono::steady_clock::now();
  brenvik::TFrmPreview preview(file, linesPerPage);
  preview.show();
  QApplication::processEvents();
  const double firstPage = MillisecondsSince(start);
  const QString firstRange = preview.PanelText(1);

  const auto lastStart = std::chrono::steady_clock::now();
  preview.findChild<QToolButton*>(QStringLiteral("btnLastLines"))->click();
  QApplication::processEvents();
  const double lastPage = MillisecondsSince(lastStart);

  std::printf("first_page_ms=%.1f first_range=\"%s\" last_page_ms=%.1f range=\"%s\" all=\"%s\"", firstPage,
              firstRange.toUtf8().constData(), lastPage, preview.PanelText(1).toUtf8().constData(),
              preview.PanelText(3).toUtf8().constData());
  if (argc > 3) {
    preview.FirstPage();
    preview.findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QString::fromLocal8Bit(argv[3]));
    const auto findStart = std::chrono::steady_clock::now();
    preview.FindNext();
    const double find = MillisecondsSince(findStart);
    const QString result = prompter.lastMessage.isEmpty() ? QStringLiteral("found at ") + preview.PanelText(2)
                                                          : QStringLiteral("not found");
    std::printf(" find_ms=%.1f find_result=\"%s\"", find, result.toUtf8().constData());
  }
  std::printf("\n");
  brenvik::SetPrompter(nullptr);
  return 0;
}
