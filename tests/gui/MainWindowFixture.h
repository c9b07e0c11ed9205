// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/GuiFixture.h"
#include "ui/MainForm.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik::test {

// A page test in the real main window, offscreen: the window over the test's own settings file,
// its work files in the test's "temp" folder, and the steps every page test takes (find a
// control of the current page, add an input through the scripted file dialog, press Start and
// wait for the end).
class TMainWindowTest : public TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
    BeforeWindow();
    window_ = std::make_unique<TMainForm>(Path("config/settings.txt"));
    window_->Engine().TempDir = Path("temp");
    window_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    window_.reset();
    TGuiTest::TearDown();
  }
  // Runs before the window (and its engine) exists.
  virtual void BeforeWindow() {}

  // The current page's control `name` (a failed expectation when there is none).
  template <class TWidget>
  TWidget* Find(const char* name) {
    auto* widget = window_->CurrentPage()->findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void SetText(const char* name, const QString& value) { Find<QLineEdit>(name)->setText(value); }
  void SetPath(const char* name, const std::filesystem::path& value) {
    SetText(name, QString::fromStdString(value.string()));
  }
  void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
  // Adds `file` to the page's input list through "Add Files" and the scripted file dialog.
  void AddInputFile(const std::filesystem::path& file) {
    prompter_.fileLists.push_back({QString::fromStdString(file.string())});
    QTest::mouseClick(Find<QPushButton>("btnAddFiles"), Qt::LeftButton);
  }
  // Presses Start (which must be enabled), waits up to a minute for the process to end and
  // returns the final status line ("Process completed.", "Process terminated.", ...).
  std::string RunToEnd() {
    window_->CurrentPage()->CheckStartEnabled();
    EXPECT_TRUE(window_->StartButton()->isEnabled());
    if (!window_->StartButton()->isEnabled()) return "Start is disabled";
    window_->StatusLine()->clear();  // the line of an earlier run must not count as this run's end
    QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
    QElapsedTimer timer;
    timer.start();
    const auto ended = [&] {
      return !window_->Running() && window_->StatusLine()->text().startsWith("Process ");
    };
    while (!ended() && timer.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ended()) << "the process did not end";
    QApplication::processEvents();
    return window_->StatusLine()->text().toStdString();
  }

  std::unique_ptr<TMainForm> window_;
};

}  // namespace brenvik::test
