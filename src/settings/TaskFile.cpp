// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TaskFile.h"

#include <algorithm>
#include <random>

#include "settings/StringStore.h"

namespace brenvik {

std::optional<std::string> FindAutorunFile(std::span<const std::string> parameters) {
  constexpr std::string_view kSwitch = "-autorun";
  std::optional<std::string> file;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& parameter = parameters[i];
    // The prefix matches without regard to case, and the first '=' is the switch's own.
    // "-autorun=" alone yields a present empty string.
    if (StartsText(parameter, "-autorun=")) {
      file = parameter.substr(parameter.find('=') + 1);
    } else if (SameText(parameter, kSwitch) && i + 1 < parameters.size()) {
      // Advancing i keeps the file name from being examined as a switch.
      file = parameters[++i];
    }
  }
  return file;
}

std::string NewTaskSectionId() {
  // A generator of its own: the program generator may run with a fixed seed, which would
  // repeat ids.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  std::string id = "{";
  for (int group = 0; group < 5; ++group) {
    if (group > 0) id += '-';
    // Each digit takes the low four bits of a fresh 64-bit draw, so every id uses 32 draws.
    for (int i = 0; i < kGroups[group]; ++i) id += kDigits[generator() & 15u];
  }
  id += '}';
  return id;
}

std::vector<std::string> TTaskListState::SubItems(int index) const {
  const TAutoTask& task = tasks_[index];
  // This order has to match the indices SetSubItems reads.
  return {task.Description, task.SectionId, task.ActionTitle};
}

void TTaskListState::SetCaption(int index, const std::string& caption) {
  tasks_[index].Caption = caption;
  // An existing action title is kept; only an empty one takes the caption.
  if (tasks_[index].ActionTitle.empty()) tasks_[index].ActionTitle = caption;
}

void TTaskListState::SetSubItems(int index, const std::vector<std::string>& subItems) {
  TAutoTask& task = tasks_[index];
  task.Description = subItems.size() > 0 ? subItems[0] : std::string();
  task.SectionId = subItems.size() > 1 ? subItems[1] : std::string();
  task.ActionTitle = subItems.size() > 2 ? subItems[2] : task.Caption;
}

namespace {

// The "[AutoFrame]" section: the task list and nothing else.
class TTaskListOwner : public TStateControlSet {
 public:
  // state_ refers to the caller's vector, so reading through this owner fills that vector
  // directly, and the owner must not outlive it.
  explicit TTaskListOwner(std::vector<TAutoTask>& tasks) : state_(tasks) {
    Emplace<TListViewBinding>(std::string(TTaskFile::kListName), state_);
  }

 private:
  TTaskListState state_;
};

}  // namespace

bool TTaskFile::Load(const TFileName& name) {
  // Both are cleared first so a missing file leaves them empty; ReadTasks still runs and then
  // finds no section.
  Lines.clear();
  Tasks.clear();
  const bool found = LoadTextLines(name, Lines);
  ReadTasks();
  return found;
}

void TTaskFile::ReadTasks() {
  // Cleared so that reading replaces the list instead of extending it.
  Tasks.clear();
  TTaskListOwner owner(Tasks);
  TStringStore::ReadSection(owner, Lines, kSection);
}

void TTaskFile::WriteTasks() {
  // The list's own section is kept, as is each task's section. A task with an empty id keeps none.
  std::vector<std::string> keep{std::string(kSection)};
  for (const auto& task : Tasks)
    if (!task.SectionId.empty()) keep.push_back(task.SectionId);
  TStringStore::KeepSections(Lines, keep);
  TTaskListOwner owner(Tasks);
  // KeepSections runs first, so the rewritten "[AutoFrame]" keeps its place if it already existed.
  TStringStore::WriteSection(owner, Lines, kSection, owner.Controls());
}

void TTaskFile::Save(const TFileName& name) {
  WriteTasks();
  SaveTextLinesPrivately(name, Lines);
}

int TTaskFile::AddTask(const std::string& actionTitle, const std::string& caption,
                       const std::string& description) {
  // Braced initializer order: Caption, Description, SectionId, ActionTitle, Checked, ImageIndex.
  Tasks.push_back({caption, description, NewTaskSectionId(), actionTitle, true, 0});
  return static_cast<int>(Tasks.size()) - 1;
}

int TTaskFile::CopyTask(int index, const std::string& caption) {
  // at() throws on a bad index before anything has changed.
  TAutoTask copy = Tasks.at(static_cast<size_t>(index));
  const std::string from = copy.SectionId;
  copy.Caption = caption;
  copy.SectionId = NewTaskSectionId();
  copy.Checked = true;
  // The result is ignored: when the source has no section, the copy gets its fresh id without a
  // state section.
  TStringStore::CopySection(Lines, from, copy.SectionId);
  Tasks.push_back(std::move(copy));
  return static_cast<int>(Tasks.size()) - 1;
}

int TTaskFile::FindTask(std::string_view sectionId) const {
  for (size_t i = 0; i < Tasks.size(); ++i)
    if (SameText(Tasks[i].SectionId, sectionId)) return static_cast<int>(i);
  return -1;
}

int TTaskFile::CheckedCount() const {
  return static_cast<int>(
      std::count_if(Tasks.begin(), Tasks.end(), [](const TAutoTask& t) { return t.Checked; }));
}

}  // namespace brenvik
