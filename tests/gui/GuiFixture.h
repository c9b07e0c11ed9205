// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "support/TestDir.h"
#include "ui/run/Prompter.h"

namespace brenvik::test {

// A prompter that never shows a window: messages and questions are recorded, questions and file
// dialogs are answered from queues the test fills beforehand. An unexpected question (empty
// queue) fails the test and is answered No; an unexpected file dialog fails and is cancelled.
class TScriptedPrompter : public IPrompter {
 public:
  struct TShown {
    TKind kind;
    QString title;
    QString text;
  };

  std::vector<TShown> messages;       // every Message, in order
  std::vector<TShown> questions;      // every Question, in order
  std::deque<TAnswer> answers;        // answers of the next questions
  std::deque<QString> fileNames;      // results of the next Open/Save/Directory dialogs ("" = cancel)
  std::deque<QStringList> fileLists;  // results of the next OpenFileNames dialogs
  QStringList opened;                 // paths given to OpenWithDesktop
  bool openSucceeds = true;

  void Message(QWidget*, TKind kind, const QString& title, const QString& text) override {
    messages.push_back({kind, title, text});
  }
  TAnswer Question(QWidget*, TKind kind, const QString& title, const QString& text,
                   bool withCancel) override {
    questions.push_back({kind, title, text});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return withCancel ? TAnswer::Cancel : TAnswer::No;
    }
    TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return NextName();
  }
  QStringList OpenFileNames(QWidget*, const QString&, const QString&, const QString&) override {
    if (fileLists.empty()) {
      ADD_FAILURE() << "unexpected file selection";
      return {};
    }
    QStringList names = fileLists.front();
    fileLists.pop_front();
    return names;
  }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return NextName();
  }
  QString DirectoryName(QWidget*, const QString&, const QString&, const QString&) override {
    return NextName();
  }
  bool OpenWithDesktop(const QString& path) override {
    opened << path;
    return openSucceeds;
  }

  // The text of the last message, empty when none was shown.
  QString LastMessage() const { return messages.empty() ? QString() : messages.back().text; }

 private:
  QString NextName() {
    if (fileNames.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return {};
    }
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
  }
};

// A GUI test: its own temporary folder and settings location (TTempDirTest) and a scripted
// prompter installed for the duration of the test.
class TGuiTest : public TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    SetPrompter(&prompter_);
  }
  void TearDown() override {
    SetPrompter(nullptr);
    TTempDirTest::TearDown();
  }

  TScriptedPrompter prompter_;
};

}  // namespace brenvik::test
