// SPDX-License-Identifier: GPL-3.0-or-later
// Randomize Lists: lines shuffled in blocks of OutBlockSize bytes, the block files then merged
// by a random interleave that picks each input with a chance proportional to the lines it still
// holds, so every order of the lines is equally likely however many blocks there are.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Random.h"
#include "engine/sort/BlockShuffler.h"

namespace brenvik {

namespace {

bool IsFieldDelimiter(char c) {
  return c == ',' || c == '\t';
}

// The address field of a line: from after the last "," or TAB before the first "@" to the next
// "," or TAB after it (or the line end); a line without "@" is taken whole.
std::string_view AddressField(std::string_view line) {
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return line;
  size_t start = at;
  while (start > 0 && !IsFieldDelimiter(line[start - 1])) --start;
  size_t end = at;
  while (end < line.size() && !IsFieldDelimiter(line[end])) ++end;
  return line.substr(start, end - start);
}

void LowerInto(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Lines gathered into the engine's out buffer, shuffled and written as one block file when full.
TBlockShuffler ShufflerFor(TMailListUtils& engine) {
  return TBlockShuffler(engine.OutBuffer, engine.BlockFiles,
                        [&engine](size_t count) { return engine.TempName("Temp_", count); });
}

// The suppression list: sorted lower-case entries.
class TSuppression {
 public:
  explicit TSuppression(std::vector<std::string>& list) : list_(list) {}

  void Load(TMailListUtils& engine) {
    list_.clear();
    TBlockReadRequest request;
    request.FileName = engine.SuppressionFile;
    request.StageText = "file \"" + engine.SuppressionFile.string() + "\"\r\nLoading Suppression List...";
    engine.ProcessFileLines(request, [&](char* text, size_t length) {
      std::string_view entry(text, length);
      if (engine.MultiColumn) entry = AddressField(entry);
      if (!entry.empty()) {
        list_.emplace_back();
        LowerInto(entry, list_.back());
      }
      return false;
    });
    std::sort(list_.begin(), list_.end());
    list_.erase(std::unique(list_.begin(), list_.end()), list_.end());
  }

  bool Contains(std::string_view line) {
    LowerInto(AddressField(line), scratch_);
    return std::binary_search(list_.begin(), list_.end(), scratch_);
  }

 private:
  std::vector<std::string>& list_;
  std::string scratch_;
};

}  // namespace

namespace {

// One run of Randomize Lists over `inputs` into `output` (empty: each input in place).
class TRandomizeRun {
 public:
  explicit TRandomizeRun(TMailListUtils& engine) : engine_(engine), suppression_(engine.SuppressionList) {}

  void Run(const std::vector<TInputFile>& inputs, const TFileName& output) {
    engine_.BlockFiles.clear();
    if (engine_.OutBuffer.size() != engine_.OutBlockSize) engine_.OutBuffer.assign(engine_.OutBlockSize, 0);
    if (engine_.Suppress) suppression_.Load(engine_);
    if (engine_.Suppress && !engine_.SuppressedFile.empty()) {
      suppressed_.emplace(TOutputTarget::WithBackup(engine_.SuppressedFile, engine_.RemoveBackupFiles));
      engine_.OutFile2->Open(suppressed_->WorkName());
    }
    try {
      Body(inputs, output);
    } catch (...) {
      DeleteWorkFiles(engine_.BlockFiles);
      engine_.BlockFiles.clear();
      try {
        engine_.OutFile2->Close();
      } catch (...) {
      }
      if (suppressed_) suppressed_->Abandon();
      throw;
    }
  }

 private:
  void Body(const std::vector<TInputFile>& inputs, const TFileName& output) {
    TMLProcess& process = *engine_.Process;
    for (const TInputFile& input : inputs) {
      if (process.Terminated()) break;
      TBlockShuffler shuffler = ShufflerFor(engine_);
      bool suppressedAny = false;
      TBlockReadRequest request;
      request.FileName = input.Name;
      request.AllowSkip = input.FromDirectory;
      request.StageText = "file \"" + input.Name.string() + "\"\r\nRandomizing Blocks...";
      const size_t blocksBefore = engine_.BlockFiles.size();
      const bool read = engine_.ProcessFileLinesWith(request, [&](char* text, size_t length) {
        if (engine_.Suppress && suppression_.Contains(std::string_view(text, length))) {
          suppressedAny = true;
          if (suppressed_) engine_.OutFile2->WriteLine(text, length);
        } else {
          ++engine_.LinesDone;
          shuffler.Add(text, length);
        }
        return process.Terminated();
      });
      if (process.Terminated()) break;
      shuffler.Flush();
      if (!read || !output.empty()) continue;
      // In place: this input's blocks become the input.
      if (engine_.BlockFiles.size() == blocksBefore) {
        if (suppressedAny) ReplaceWithEmpty(input.Name);
        continue;
      }
      const bool done = engine_.RandomizeRuns(engine_.BlockFiles, input.Name, engine_.RemoveBackupFiles);
      engine_.BlockFiles.clear();
      if (!done) break;
    }
    if (!process.Terminated() && !output.empty()) {
      if (engine_.BlockFiles.empty()) {
        ReplaceWithEmpty(output);
      } else {
        engine_.RandomizeRuns(engine_.BlockFiles, output, engine_.RemoveBackupFiles);
        engine_.BlockFiles.clear();
      }
    }
    engine_.OutFile2->Close();
    if (process.Terminated()) {
      DeleteWorkFiles(engine_.BlockFiles);
      engine_.BlockFiles.clear();
      if (suppressed_) suppressed_->Stopped();
    } else if (suppressed_) {
      suppressed_->Commit();
    }
  }

  // Every line was taken out: the result is an empty file, put in place like any other.
  void ReplaceWithEmpty(const TFileName& target) {
    const TFileName name = engine_.TempName("Temp_", engine_.BlockFiles.size());
    TOutFile empty;
    empty.Open(name);
    empty.Close();
    CommitResult(name, target, engine_.RemoveBackupFiles);
  }

  TMailListUtils& engine_;
  TSuppression suppression_;
  std::optional<TOutputTarget> suppressed_;
};

}  // namespace

void TMailListUtils::RandomizeFiles(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Randomize Files", [&]() -> std::string {
    LinesDone = 0;
    TRandomizeRun(*this).Run(InputFiles, OutputFile);
    return std::string();
  });
}

void TMailListUtils::RandomizeFile(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Randomize File", [&]() -> std::string {
    LinesDone = 0;
    TRandomizeRun(*this).Run({TInputFile{InputFile, false}}, OutputFile);
    return std::string();
  });
}

}  // namespace brenvik
