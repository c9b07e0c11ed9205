// SPDX-License-Identifier: GPL-3.0-or-later
// The Sort Lists action and its Count Duplicates pass.
#include <optional>
#include <string>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"

namespace brenvik {

namespace {

bool IsDelimiter(char c) {
  return c == ',' || c == '\t';
}

// The key Count Duplicates groups by: column `column` (>= 1), the address field (`multiColumn`)
// or the whole line; nullopt when the line has no such key.
std::optional<std::string_view> CountKey(std::string_view line, int column, bool multiColumn) {
  // Skips column - 1 delimiters; a line that ends first has no key. For "a,b,c", column 2 gives
  // "b" and column 4 gives nullopt; "a,b," with column 3 gives an empty key.
  if (column >= 1) {
    size_t start = 0;
    for (int c = 1; c < column; ++c) {
      size_t i = start;
      while (i < line.size() && !IsDelimiter(line[i])) ++i;
      if (i >= line.size()) return std::nullopt;
      start = i + 1;
    }
    size_t end = start;
    while (end < line.size() && !IsDelimiter(line[end])) ++end;
    return line.substr(start, end - start);
  }
  if (multiColumn) {
    // Address mode: the field around the first "@"; a line without "@" has no key.
    const size_t at = line.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at;
    while (start > 0 && !IsDelimiter(line[start - 1])) --start;
    size_t end = at;
    while (end < line.size() && !IsDelimiter(line[end])) ++end;
    return line.substr(start, end - start);
  }
  return line;
}

// One group of consecutive lines with equal keys. The lines are kept only when all of them are
// written (mode 1); the buffers are reused from group to group.
class TDuplicateGroup {
 public:
  bool Empty() const noexcept { return count_ == 0; }
  uint64_t Count() const noexcept { return count_; }

  // Whether `line` (with `key`) joins this group.
  bool Accepts(const std::optional<std::string_view>& key) const noexcept {
    // A keyless line never joins a group, so each becomes its own group; a group also closes once
    // it reaches maxLines_. Keys compare byte for byte, case included.
    return count_ != 0 && count_ < maxLines_ && hasKey_ && key && *key == key_;
  }
  void Start(std::string_view line, const std::optional<std::string_view>& key) {
    count_ = 0;
    hasKey_ = key.has_value();
    // The key is copied because `key` views the reader's buffer, which changes with the next line.
    key_.assign(key ? *key : std::string_view());
    text_.clear();
    ends_.clear();
    Add(line);
  }
  void Add(std::string_view line) {
    // Without keepAll only the group's first line is stored; later lines are only counted.
    if (count_ == 0 || keepAll_) {
      text_.append(line);
      ends_.push_back(text_.size());
    }
    ++count_;
  }
  void SetKeepAll(bool keepAll) noexcept { keepAll_ = keepAll; }
  void SetMaxLines(uint64_t maxLines) noexcept { maxLines_ = maxLines; }
  size_t Stored() const noexcept { return ends_.size(); }
  std::string_view Line(size_t i) const noexcept {
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

 private:
  uint64_t count_ = 0;
  uint64_t maxLines_ = UINT64_MAX;
  bool hasKey_ = false;
  bool keepAll_ = false;
  std::string key_;
  std::string text_;
  std::vector<size_t> ends_;
};

}  // namespace

// Expects a sorted input so equal keys are adjacent. Returns the lines that joined an earlier
// line's group, or 0 when stopped.
uint64_t TMailListUtils::CountDuplicates(const TFileName& input, const TFileName& output,
                                         const std::string& kind, uint64_t total, uint64_t maxGroupLines) {
  const bool inPlace = output.empty() || SameFile(output, input);
  TOutputTarget target =
      inPlace ? TOutputTarget::InPlace(input) : TOutputTarget::WithBackup(output, RemoveBackupFiles);
  TOutFile writer;
  writer.Open(target.WorkName());

  TDuplicateGroup group;
  // Mode 1 writes every line of a group with the group's count; any other mode writes its first
  // line only.
  group.SetKeepAll(CountDuplicatesMode == 1);
  group.SetMaxLines(maxGroupLines);
  uint64_t duplicates = 0;
  bool headerWritten = false;
  std::string formatted;
  const std::string delimiter(1, Delimiter);

  // Runs before the first data line so a header set while reading comes first; called again after
  // reading so a file with no data lines still gets it.
  const auto writeHeader = [&] {
    if (headerWritten) return;
    headerWritten = true;
    if (!HeaderLine.empty()) writer.WriteLine(HeaderLine);
  };
  const auto writeGroup = [&] {
    if (group.Empty()) return;
    const std::string count = std::to_string(group.Count());
    for (size_t i = 0; i < group.Stored(); ++i) {
      const std::string_view line = group.Line(i);
      formatted.clear();
      // Format 0 puts the count first: a group of 3 gives "3,x@y" with a "," delimiter; format 2
      // also appends the group's share of `total`.
      if (CountFormat == 0) {
        formatted.append(count).append(delimiter).append(line);
      } else {
        formatted.append(line).append(delimiter).append(count);
        if (CountFormat == 2) formatted.append(delimiter).append(FormatPercent(total, group.Count()));
      }
      writer.WriteLine(formatted);
    }
  };

  // Cleared so a header from an earlier pass can't be written for this file.
  HeaderLine.clear();
  TBlockReadRequest request;
  request.FileName = input;
  request.KeepHeaderAware = true;
  request.StageText = "file \"" + input.string() + "\"\r\nCounting " + kind + "...";
  try {
    ProcessFileLines(request, [&](char* text, size_t length) {
      writeHeader();
      const std::string_view line(text, length);
      const auto key = CountKey(line, SortByColumn, MultiColumn);
      if (group.Accepts(key)) {
        group.Add(line);
        ++duplicates;
      } else {
        // A new key closes the previous group, which is written before the new one starts.
        writeGroup();
        group.Start(line, key);
      }
      return Process->Terminated();
    });
    if (Process->Terminated()) {
      writer.Close();
      target.Stopped();
      return 0;
    }
    writeHeader();
    writeGroup();
    writer.Close();
    target.Commit();
  } catch (...) {
    target.Abandon();
    throw;
  }
  return duplicates;
}

void TMailListUtils::SortLists(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Sort Lists", [&]() -> std::string {
    // Modes 1 to 3 make the merge drop duplicate lines.
    const bool unique = DuplicateMode >= 1 && DuplicateMode <= 3;
    const auto readable = [&](const TInputFile& input) {
      // Only inputs from a directory with SkipUsedFiles set are probed; one that can't be opened
      // for reading is skipped.
      if (!input.FromDirectory || !SkipUsedFiles) return true;
      TFileHandle probe;
      return probe.TryOpen(input.Name, TFileHandle::TMode::Read);
    };

    // With an output file, each input is sorted into its own temporary copy and the copies are
    // merged into the output.
    if (!OutputFile.empty()) {
      std::vector<TFileName> sorted;
      uint64_t total = 0;
      try {
        for (size_t i = 0; i < InputFiles.size() && !Process->Terminated(); ++i) {
          if (!readable(InputFiles[i])) continue;
          const TFileName copy = TempName("TempSort_", i);
          sorted.push_back(copy);  // listed first, so a sort that fails after placing it still has it deleted
          SortFileBy(InputFiles[i].Name, copy, true);
          // total sums the lines each sort wrote.
          total += Sorter->Written;
          if (!FileExists(copy)) sorted.pop_back();  // an empty input leaves no copy
        }
        if (!Process->Terminated() && !sorted.empty()) {
          MergeSortedFilesBy(sorted, OutputFile, RemoveBackupFiles, unique);
          if (!Process->Terminated()) {
            sorted.clear();  // consumed by the merge
            // After the merge its own line count, when nonzero, replaces the sum, so percentages
            // use the merged total.
            if (Sorter->Written != 0) total = Sorter->Written;
            if (CountDuplicatesMode != 0) CountDuplicates(OutputFile, OutputFile, "duplicates", total);
          }
        }
      } catch (...) {
        DeleteWorkFiles(sorted);
        throw;
      }
      // Copies left by a stop before or during the merge are deleted too.
      DeleteWorkFiles(sorted);
      return std::string();
    }

    // Without an output file, each input is sorted in place and counted on its own.
    for (const auto& input : InputFiles) {
      if (Process->Terminated()) break;
      if (!readable(input)) continue;
      SortFileBy(input.Name, {}, RemoveBackupFiles);
      if (Process->Terminated()) break;
      if (CountDuplicatesMode != 0) CountDuplicates(input.Name, input.Name, "duplicates", Sorter->Written);
    }
    return std::string();
  });
}

}  // namespace brenvik
