// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/io/TextLines.h"
#include "settings/ControlState.h"

namespace brenvik {

// One automation task: an action with its own page state (the section named SectionId in the
// task file's lines) and the user's description.
struct TAutoTask {
  std::string Caption;      // the action's caption when the task was added
  std::string Description;  // free text
  std::string SectionId;    // braced upper-case GUID text naming the task's section
  std::string ActionTitle;  // finds the page class
  bool Checked = true;      // only ticked tasks run
  int ImageIndex = 0;

  bool operator==(const TAutoTask&) const = default;
};

// The task file named on the command line: "-autorun=FILE" (the text after the first "="), or
// "-autorun" followed by FILE, the switch compared without regard to case; the last one wins.
// "-autorun" as the last parameter names nothing.
std::optional<std::string> FindAutorunFile(std::span<const std::string> parameters);

// A new section id: 32 random upper-case hexadecimal digits grouped 8-4-4-4-12, in braces.
std::string NewTaskSectionId();

// The task list as the list-view binding sees it (caption; sub-items description, section id,
// action title; tick; image). An item with fewer than three sub-items takes its caption as
// action title.
class TTaskListState : public IListViewState {
 public:
  explicit TTaskListState(std::vector<TAutoTask>& tasks) : tasks_(tasks) {}
  int Count() const override { return static_cast<int>(tasks_.size()); }
  std::string Caption(int index) const override { return tasks_[index].Caption; }
  std::vector<std::string> SubItems(int index) const override;
  bool ShowsCheckBoxes() const override { return true; }
  bool HasImages() const override { return true; }
  bool Checked(int index) const override { return tasks_[index].Checked; }
  int ImageIndex(int index) const override { return tasks_[index].ImageIndex; }
  void Append() override { tasks_.emplace_back(); }
  void SetCaption(int index, const std::string& caption) override;
  void SetSubItems(int index, const std::vector<std::string>& subItems) override;
  void SetChecked(int index, bool checked) override { tasks_[index].Checked = checked; }
  void SetImageIndex(int index, int imageIndex) override { tasks_[index].ImageIndex = imageIndex; }

 private:
  std::vector<TAutoTask>& tasks_;
};

// An open task file (".aut"): its lines in memory and the task list read from its "[AutoFrame]"
// section. Other sections hold the tasks' page states and are written by the pages.
class TTaskFile {
 public:
  static constexpr std::string_view kSection = "AutoFrame";
  static constexpr std::string_view kListName = "lvTasks";

  TLines Lines;
  std::vector<TAutoTask> Tasks;

  // Reads `name` (UTF-16 LE or any text form TextLines reads) and its task list. Returns false
  // when the file does not exist (the lines and tasks are then empty); raises EOSError when it
  // exists but cannot be read.
  bool Load(const TFileName& name);
  // Reads the task list from the "[AutoFrame]" section of Lines.
  void ReadTasks();
  // Drops the sections of tasks no longer listed, writes the "[AutoFrame]" section from Tasks.
  void WriteTasks();
  // WriteTasks, then the lines replace `name` atomically (UTF-16 LE with byte-order mark,
  // CR LF). Raises EOSError on failure; the previous file is then intact.
  void Save(const TFileName& name);

  // Appends a ticked task with a new section id and returns its index.
  int AddTask(const std::string& actionTitle, const std::string& caption, const std::string& description);
  // Appends a ticked copy of task `index` with a new section id holding a copy of its state.
  // REQUIRES: 0 <= index < Tasks.size()
  int CopyTask(int index, const std::string& caption);
  // Index of the task with that section id (without regard to case), or -1.
  int FindTask(std::string_view sectionId) const;
  // Number of ticked tasks.
  int CheckedCount() const;
};

}  // namespace brenvik
