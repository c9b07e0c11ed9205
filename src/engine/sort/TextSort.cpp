// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sort/TextSort.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

#include "engine/io/FileSystem.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/MLProcess.h"
#include "engine/sort/SortRun.h"

namespace brenvik {

namespace {

// Number of files merged into one in a normal pass; MergeProgressTotal uses the same grouping.
constexpr size_t kFanIn = 5;
// The random interleave picks by a weighted draw, not by comparing lines, so it can read more
// files per pass; 16 one-megabyte read buffers keep its memory small and fixed.
constexpr size_t kInterleaveFanIn = 16;

// Prefix of the progress stage titles.
std::string FileText(const TFileName& input) {
  return "file \"" + input.string() + "\"\r\n";
}

// Copy of one line with its keys (the previous run's last line).
class TSavedLine {
 public:
  // Sized for the longest line plus key room, so any StoredLength fits. Set copies the line, its 0
  // byte and any key text, then points Text at the copy, so the line outlives the run's arena. Key
  // marks are offsets and stay valid.
  TSavedLine()
      : bytes_(std::make_unique_for_overwrite<char[]>(TLineKeyer::kMaxLineLength + TLineKeyer::kKeyRoom)) {}
  void Set(const TLineRef& line) {
    std::memcpy(bytes_.get(), line.Text, line.StoredLength);
    line_ = line;
    line_.Text = bytes_.get();
    valid_ = true;
  }
  bool Valid() const noexcept { return valid_; }
  const TLineRef& Line() const noexcept { return line_; }

 private:
  std::unique_ptr<char[]> bytes_;
  TLineRef line_;
  bool valid_ = false;
};

// Writes a sorted run to its file on two threads: the run is cut into chunks of lines that the
// threads format in turn, each into its own buffer, and write in order.
class TRunWriter {
 public:
  static constexpr size_t kChunkLines = 65536;

  // `previous`: the last line of the previous run when this run is appended to its file.
  // Returns the lines written; `dropped` counts the duplicates left out.
  size_t Write(TFileHandle& file, const TSortRun& run, const TSortOrder& order, bool dedup,
               const TLineRef* previous, bool twoThreads, uint64_t& dropped) {
    const size_t count = run.Count();
    // Rounded up: for example, 150000 lines make 3 chunks.
    const size_t chunks = (count + kChunkLines - 1) / kChunkLines;
    // A second thread only starts when there are at least two chunks.
    const int threads = twoThreads && chunks > 1 ? 2 : 1;
    std::mutex lock;
    std::condition_variable turn;
    size_t nextChunk = 0;
    bool failed = false;
    std::exception_ptr error;
    uint64_t droppedBy[2] = {0, 0};
    // Thread t formats chunks t, t + threads and so on; formatting overlaps, but writes follow
    // chunk order because nextChunk only advances after a write.
    const auto work = [&](int t) {
      try {
        TBuffer& buffer = buffers_[t];
        for (size_t chunk = static_cast<size_t>(t); chunk < chunks; chunk += static_cast<size_t>(threads)) {
          const size_t begin = chunk * kChunkLines;
          const size_t end = std::min(count, begin + kChunkLines);
          // The run's output size bounds every chunk; only the pages a chunk fills are touched.
          buffer.Reserve(run.OutputBytes());
          const size_t length =
              run.FormatLines(order, begin, end, dedup, previous, buffer.Data(), droppedBy[t]);
          std::unique_lock guard(lock);
          // The wait ends either at this chunk's turn or when the other thread failed.
          turn.wait(guard, [&] { return failed || nextChunk == chunk; });
          if (failed) return;
          // The write runs without the lock; order still holds, because the other thread waits for
          // nextChunk, which only changes after this write.
          guard.unlock();
          file.WriteAll(buffer.Data(), length);
          guard.lock();
          ++nextChunk;
          turn.notify_all();
        }
      } catch (...) {
        // Only the first exception is kept. Setting failed wakes the other thread, so it leaves
        // instead of waiting for a chunk that never comes.
        std::lock_guard guard(lock);
        if (!error) error = std::current_exception();
        failed = true;
        turn.notify_all();
      }
    };
    if (threads == 2) {
      std::thread second(work, 1);
      work(0);
      second.join();
    } else {
      work(0);
    }
    // Rethrown only after both threads have finished.
    if (error) std::rethrow_exception(error);
    dropped = droppedBy[0] + droppedBy[1];
    return count - static_cast<size_t>(dropped);
  }

 private:
  class TBuffer {
   public:
    void Reserve(uint64_t bytes) {
      if (bytes <= capacity_) return;
      data_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(bytes));
      capacity_ = bytes;
    }
    char* Data() noexcept { return data_.get(); }

   private:
    std::unique_ptr<char[]> data_;
    uint64_t capacity_ = 0;
  };
  TBuffer buffers_[2];
};

// The first line that starts at or after `position` in a file whose lines end with LF (the
// sorter's own work files): its start (the file size when there is none) and its keys.
class TLineProbe {
 public:
  // The window has key room behind it because Apply writes its 0 byte and key text behind the
  // line.
  TLineProbe(const TFileName& name, const TLineKeyOptions& keys)
      : file_(name, TFileHandle::TMode::Read),
        size_(file_.Size()),
        keyer_(keys),
        window_(std::make_unique_for_overwrite<char[]>(kWindow + TLineKeyer::kKeyRoom)) {}

  uint64_t Size() const noexcept { return size_; }

  // Returns the line start; `line` is valid until the next call (unset at the end of the file).
  uint64_t LineAt(uint64_t position, TLineRef& line) {
    uint64_t start = position;
    // The search starts one byte early, so a line starting exactly at position is found: if byte
    // position - 1 is an LF, start stays at position.
    if (start > 0) {  // skip to just after the LF at or after position - 1
      uint64_t at = start - 1;
      for (;;) {
        // If no LF is found up to the end of the file, no line starts at or after position.
        if (at >= size_) return size_;
        const size_t n = file_.ReadAt(window_.get(), kWindow, at);
        const char* lf = static_cast<const char*>(std::memchr(window_.get(), '\n', n));
        if (lf) {
          start = at + static_cast<uint64_t>(lf - window_.get()) + 1;
          break;
        }
        at += n;
      }
    }
    if (start >= size_) return size_;
    const size_t n = file_.ReadAt(window_.get(), kWindow, start);
    size_t length = 0;
    while (length < n && window_[length] != '\r' && window_[length] != '\n') ++length;
    keyer_.Apply(window_.get(), std::min(length, TLineKeyer::kMaxLineLength), line);
    return start;
  }

 private:
  static constexpr size_t kWindow = TLineKeyer::kMaxLineLength + 2;
  TFileHandle file_;
  uint64_t size_;
  TLineKeyer keyer_;
  std::unique_ptr<char[]> window_;
};

// The start of the first line of `probe`'s file that is not less than `pivot`.
uint64_t SplitPoint(TLineProbe& probe, const TSortOrder& order, const TLineRef& pivot) {
  // Binary search over byte positions. Because the file is sorted, "the line at or after this
  // position is past the end or not less than pivot" is false and then true as positions grow, and
  // low converges to the first position where it holds.
  uint64_t low = 0, high = probe.Size();  // the answer's smallest probing position is in [low, high]
  TLineRef line;
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    const uint64_t start = probe.LineAt(middle, line);
    if (start >= probe.Size() || order.Compare(line, pivot) >= 0)
      high = middle;
    else
      low = middle + 1;
  }
  // This turns the found position into that line's start, or the file size.
  return probe.LineAt(low, line);
}

}  // namespace

// Follows MergePasses' grouping, one unit per group with the weight doubling each pass. For 12
// files, pass 1 makes 3 groups (total 3) and pass 2 makes 1 group of weight 2, so the total is 5.
// For 11 files, one file carries over and 2 groups remain.
uint64_t MergeProgressTotal(uint64_t files) {
  uint64_t total = 0;
  uint64_t weight = 1;
  while (files > 1) {
    const uint64_t groups = files / kFanIn + (files % kFanIn >= 2 ? 1 : 0);
    const uint64_t carried = files % kFanIn == 1 ? 1 : 0;
    total += groups * weight;
    files = groups + carried;
    weight *= 2;
  }
  return total;
}

void TTextSort::ResetCounters() {
  // RunCount, RunFileCount and MergePassCount are left alone; SortFile resets them itself.
  Written = 0;
  Duplicates = 0;
  Removed = 0;
  RunFiles.clear();
  workCounter_ = 0;
}

bool TTextSort::Stopped() const {
  // Without a process, the sort is never stopped.
  return Process && Process->Terminated();
}

TFileName TTextSort::NextWorkName() {
  return TempName(TempDir, "Temp", CurrentThreadId(), workCounter_++);
}

bool TTextSort::WriteRuns(TSortMode mode, const TFileName& input, const TLineKeyOptions& keys,
                          bool hasHeader) {
  // The input is kept; only the run files are work files.
  TTempFile source(input, keys, true);
  TSortRun run(MaxLines, MaxMem);
  // RandomTies runs keep their duplicates.
  const bool dedup = mode != TSortMode::RandomTies && DupHandling != 0;
  const bool hooked = mode == TSortMode::Hooked && KeyHook;
  std::unique_ptr<char[]> hookBuffer;
  if (hooked)
    hookBuffer = std::make_unique_for_overwrite<char[]>(TLineKeyer::kMaxLineLength + TLineKeyer::kKeyRoom);

  std::string header;
  bool more = source.Next();
  if (hasHeader && more) {
    // The header is stored as read (translated, not cut) and never sorted.
    header.assign(source.RawLine());
    more = source.Next();
  }
  TSavedLine previous;  // the last line of the previous run
  TRunWriter writer;

  while (more) {
    run.Clear();
    do {
      TLineRef line = source.Line();
      if (hooked) {
        const char* text = line.Text;
        size_t length = line.LineLength;
        KeyHook(text, length);
        // The hook may point text elsewhere or change the length. Only then is the line copied and
        // keyed again; memmove allows text to lie inside hookBuffer.
        if (text != line.Text || length != line.LineLength) {
          if (length > TLineKeyer::kMaxLineLength)
            throw EBrenvikError("A line of \"" + input.string() + "\" is too long to be sorted.");
          std::memmove(hookBuffer.get(), text, length);
          source.Keyer().Apply(hookBuffer.get(), length, line);
        }
      }
      // A line that does not fit ends this run. more stays true, so the same source line starts
      // the next run; an empty run takes any line, so each run holds at least one.
      if (!run.Fits(line)) break;
      run.Add(line);
      more = source.Next();
    } while (more);

    if (mode == TSortMode::RandomTies) {
      // The sort and the shuffle use one thread.
      run.Sort(Compare, false);  // random draws stay on the calling thread
      run.ShuffleTies(Compare);
    } else {
      run.Sort(Compare, TwoThreads);
    }

    const size_t count = run.Count();
    // The run has at least one line here, so SortedLine(0) is valid.
    const TLineRef first = run.SortedLine(0);
    // Data that continue in order are appended to the previous run file.
    const bool append = previous.Valid() && Compare.Compare(previous.Line(), first) <= 0;
    ++RunCount;
    if (!append) {
      RunFiles.push_back(NextWorkName());
      ++RunFileCount;
    }
    TFileHandle file(RunFiles.back(),
                     append ? TFileHandle::TMode::Append : TFileHandle::TMode::CreateTruncate);
    // Only the first run file starts with the header.
    if (RunFiles.size() == 1 && !append && hasHeader) {
      const std::string headerLine = header + "\r\n";
      file.WriteAll(headerLine.data(), headerLine.size());
    }
    uint64_t dropped = 0;
    // previous lets dedup compare across the append boundary.
    Written += writer.Write(file, run, Compare, dedup, append ? &previous.Line() : nullptr,
                            TwoThreads && mode != TSortMode::RandomTies, dropped);
    Duplicates += dropped;
    file.Close();
    // Saved after the write, because the next Clear reuses the run's arena.
    previous.Set(run.SortedLine(count - 1));

    if (Process) Process->AddProgress(run.OutputBytes());
    if (Stopped()) return false;
  }
  return true;
}

bool TTextSort::SortFile(TSortMode mode, const TFileName& input, const TFileName& output,
                         const TLineKeyOptions& keys, bool hasHeader, bool shortBackup) {
  ResetCounters();
  RunCount = 0;
  RunFileCount = 0;
  MergePassCount = 0;
  // An empty output means the input is sorted onto itself.
  const TFileName target = output.empty() ? input : output;
  const std::string fileText = FileText(input);
  // ENOENT stands in when ForceDirectories leaves errno at 0.
  if (!ForceDirectories(TempDir)) RaiseOSError(errno ? errno : ENOENT, TempDir.string());
  if (Process)
    Process->BeginStage(fileText + "Sorting - Phase 1/2 ...", static_cast<int64_t>(FileSize(input)));
  if (Stopped()) return false;

  try {
    // On a stop or an exception, every run file is deleted and the input stays untouched.
    if (!WriteRuns(mode, input, keys, hasHeader)) {
      DeleteWorkFiles(RunFiles);
      RunFiles.clear();
      return false;
    }
  } catch (...) {
    DeleteWorkFiles(RunFiles);
    RunFiles.clear();
    throw;
  }
  // No run file is made when the input has no line, or has only a header.
  if (RunFiles.empty()) return true;  // empty input: the target stays as it is

  // A single run file is the sorted result as it stands, so progress is set to full.
  if (RunFiles.size() == 1) {
    if (Process) Process->SetProgress(static_cast<uint64_t>(std::max<int64_t>(Process->Total, 0)));
    const TFileName result = RunFiles.front();
    RunFiles.clear();
    return FinishMerge(result, target, shortBackup);
  }

  if (Process)
    Process->BeginStage(fileText + "Sorting - Phase 2/2 ...",
                        static_cast<int64_t>(MergeProgressTotal(RunFiles.size())));
  TMergeMode mergeMode = TMergeMode::Keep;
  // RandomTies takes precedence; otherwise DupHandling 1 and 2 pick the unique modes and any other
  // value keeps duplicates.
  if (mode == TSortMode::RandomTies)
    mergeMode = TMergeMode::RandomMin;
  else if (DupHandling == 1)
    mergeMode = TMergeMode::Unique;
  else if (DupHandling == 2)
    mergeMode = TMergeMode::UniqueRows;
  TMergeFile merger(Compare, mergeMode);
  std::vector<TMergeInput> inputs;
  // Run files are not kept, so each is deleted once merged; only the first can carry the header.
  for (const auto& name : RunFiles) inputs.push_back({name, false, false});
  if (hasHeader) inputs.front().Header = true;
  TMergePlan plan;
  plan.Mode = mergeMode;
  plan.Progress = TProgressStyle::Groups;
  plan.WriteHeader = hasHeader;
  const TFileName result = MergePasses(std::move(inputs), merger, plan, keys);
  RunFiles.clear();
  // Written comes from the last pass; Duplicates adds the merge drops to those already dropped in
  // the runs.
  Written = merger.Written;
  Duplicates += merger.Duplicates;
  Removed += merger.Removed;
  return FinishMerge(result, target, shortBackup);
}

bool TTextSort::FinishMerge(const TFileName& result, const TFileName& target, bool shortBackup) {
  // An empty result means that the merge was stopped.
  if (result.empty()) return false;
  try {
    CommitResult(result, target, shortBackup);
  } catch (...) {
    // A result that is the target itself, such as a single user input passed through, is never
    // deleted here.
    if (!SameFile(result, target)) DeleteWorkFiles({result});
    throw;
  }
  return true;
}

TFileName TTextSort::MergePasses(std::vector<TMergeInput> files, TMergeFile& merger, const TMergePlan& plan,
                                 const TLineKeyOptions& keys) {
  std::vector<TMergeInput> next;
  // Every file this merge may still delete: not-kept inputs and the results made so far.
  const auto cleanUp = [&]() noexcept {
    for (const auto* list : {&files, &next})
      for (const auto& file : *list)
        if (!file.Kept) FileSystem().Unlink(file.Name.c_str());
  };
  try {
    uint64_t weight = 1;
    while (files.size() > 1) {
      if (Stopped()) {
        cleanUp();
        return {};
      }
      // Reset each pass, so after the loop it holds the last pass's lines.
      merger.Written = 0;  // after the last pass: the lines of the result
      const size_t count = files.size();
      const size_t fanIn = plan.Mode == TMergeMode::Interleave ? kInterleaveFanIn : kFanIn;
      // A lone leftover file is carried instead of merged alone: 6 files with a fan-in of 5 give
      // one group and one carry, while 7 give groups of 5 and 2.
      const bool carry = count % fanIn == 1;
      const size_t grouped = carry ? count - 1 : count;
      next.clear();
      for (size_t begin = 0; begin < grouped; begin += fanIn) {
        const size_t end = std::min(begin + fanIn, grouped);
        std::vector<std::unique_ptr<TTempFile>> inputs;
        std::vector<uint64_t> weights;
        uint32_t headers = 0;
        uint64_t groupBytes = 0;
        std::string names;
        for (size_t k = begin; k < end; ++k) {
          if (plan.Mode == TMergeMode::Interleave)
            weights.push_back(files[k].Lines != kUnknownLines ? files[k].Lines
                                                              : CountFileLines(files[k].Name));
          groupBytes += FileSize(files[k].Name);
          // The header bit is the input's position within the group.
          if (files[k].Header) headers |= 1u << (k - begin);
          if (!names.empty()) names += ", ";
          names += files[k].Name.filename().string();
        }
        const TMergeMode mode = plan.Mode;
        // Splitting only happens with two threads, in the sort's own run merge (group progress),
        // with no header, for large groups, and in modes that merge by comparison.
        const bool split =
            TwoThreads && plan.Progress == TProgressStyle::Groups && headers == 0 &&
            groupBytes >= SplitMergeBytes &&
            (mode == TMergeMode::Keep || mode == TMergeMode::Unique || mode == TMergeMode::UniqueRows);
        if (!split) {
          for (size_t k = begin; k < end; ++k)
            inputs.push_back(std::make_unique<TTempFile>(files[k].Name, keys, files[k].Kept));
          // Only the first input of the first group is the master.
          inputs.front()->IsMaster = begin == 0;
        }
        const TFileName output = NextWorkName();
        // The result is a work file that is not kept. It carries the header only in the first
        // group, and only if the first file has one.
        next.push_back({output, false, begin == 0 && plan.WriteHeader && files.front().Header});
        // An interleaved group holds exactly its inputs' lines: the next pass need not count them.
        if (plan.Mode == TMergeMode::Interleave)
          next.back().Lines = std::accumulate(weights.begin(), weights.end(), uint64_t{0});
        if (plan.Progress == TProgressStyle::Bytes && Process)
          Process->BeginStage("\r\nMerging Files " + names + " ...", static_cast<int64_t>(groupBytes));
        // Reports bytes only in byte-progress style, and returns false once the process is
        // stopped.
        const auto check = [&](uint64_t bytes) {
          if (plan.Progress == TProgressStyle::Bytes && Process) Process->AddProgress(bytes);
          return !Stopped();
        };
        bool completed;
        if (split) {  // the two halves read the inputs themselves
          std::vector<TFileName> groupFiles;
          for (size_t k = begin; k < end; ++k) groupFiles.push_back(files[k].Name);
          completed = MergeGroupInTwo(groupFiles, output, merger, keys, check);
          // The halves open their slices as kept, so inputs that are not kept are deleted here.
          for (size_t k = begin; k < end; ++k)
            if (!files[k].Kept) FileSystem().Unlink(files[k].Name.c_str());
        } else {
          completed = merger.MergeGroup(inputs, output, headers, plan.WriteHeader, check, weights);
        }
        // Destroying a TTempFile deletes its file when keepFile is off.
        inputs.clear();  // closes the inputs; those not kept are deleted
        for (size_t k = begin; k < end; ++k)
          if (!files[k].Kept) files[k].Name.clear();
        if (!completed || Stopped()) {
          cleanUp();
          return {};
        }
        // Matches the weights summed by MergeProgressTotal.
        if (plan.Progress == TProgressStyle::Groups && Process) Process->AddProgress(weight);
      }
      // A single file left over joins the next pass unmerged. It goes after the group results,
      // so that the list stays in input order and equal keys keep their order (with one group,
      // that is position 1).
      if (carry) next.push_back(files.back());
      files.swap(next);
      next.clear();
      weight *= 2;
      ++MergePassCount;
    }
  } catch (...) {
    cleanUp();
    throw;
  }
  // A single input comes back under its own name, unmerged; the list is empty only when no file
  // was given.
  return files.empty() ? TFileName() : files.front().Name;
}

// Every line less than the pivot goes to the lower part and every other line to the upper part.
// The two parts are merged on two threads and the upper one is appended. Lines equal to the pivot
// all fall on the upper side, so the joined output is sorted and no duplicate pair straddles the
// join.
bool TTextSort::MergeGroupInTwo(const std::vector<TFileName>& inputs, const TFileName& output,
                                TMergeFile& merger, const TLineKeyOptions& keys,
                                const TMergeFile::TCheck& check) {
  // The pivot: the line at the middle of the largest input.
  size_t largest = 0;
  std::vector<uint64_t> sizes;
  for (size_t i = 0; i < inputs.size(); ++i) {
    sizes.push_back(FileSize(inputs[i]));
    if (sizes[i] > sizes[largest]) largest = i;
  }
  TSavedLine pivot;
  {
    TLineProbe probe(inputs[largest], keys);
    TLineRef line;
    // When no line starts at or after the middle of the largest input, the group is reported as
    // not completed.
    if (probe.LineAt(sizes[largest] / 2, line) >= sizes[largest]) return false;
    pivot.Set(line);
  }
  std::vector<uint64_t> splits;
  for (const auto& name : inputs) {
    TLineProbe probe(name, keys);
    // Each split point is a line start, so every slice below starts and ends at line starts.
    splits.push_back(SplitPoint(probe, Compare, pivot.Line()));
  }

  const TFileName upperOutput = NextWorkName();
  TMergeFile upperMerger(Compare, merger.Mode());
  const auto mergeRange = [&](bool upper, TMergeFile& target, const TFileName& name) {
    std::vector<std::unique_ptr<TTempFile>> sources;
    for (size_t i = 0; i < inputs.size(); ++i) {
      const uint64_t begin = upper ? splits[i] : 0;
      const uint64_t end = upper ? sizes[i] : splits[i];
      // Empty slices are skipped; slices are opened as kept, so the inputs survive both halves.
      if (begin < end) sources.push_back(std::make_unique<TTempFile>(inputs[i], keys, true, begin, end));
    }
    if (!sources.empty()) sources.front()->IsMaster = !upper;
    // No headers are passed, since splitting is never chosen when a header is present.
    return target.MergeGroup(sources, name, 0, false, check);
  };
  bool lowerDone = false, upperDone = false;
  std::exception_ptr upperError;
  try {
    std::thread second([&] {
      try {
        upperDone = mergeRange(true, upperMerger, upperOutput);
      } catch (...) {
        upperError = std::current_exception();
      }
    });
    try {
      lowerDone = mergeRange(false, merger, output);
    } catch (...) {
      // Joined before rethrowing, because destroying a joinable std::thread calls std::terminate.
      second.join();
      throw;
    }
    second.join();
    if (upperError) std::rethrow_exception(upperError);
    // The upper part is copied behind the lower one only when both halves finished.
    if (lowerDone && upperDone) {
      // The upper part follows the lower one.
      TFileHandle from(upperOutput, TFileHandle::TMode::Read);
      TFileHandle to(output, TFileHandle::TMode::Append);
      constexpr size_t kCopyBlock = size_t{1} << 20;
      const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBlock);
      for (uint64_t offset = 0;;) {
        const size_t n = from.ReadAt(buffer.get(), kCopyBlock, offset);
        if (n == 0) break;
        to.WriteAll(buffer.get(), n);
        offset += n;
      }
      to.Close();
    }
  } catch (...) {
    DeleteWorkFiles({upperOutput});
    throw;
  }
  DeleteWorkFiles({upperOutput});
  // The caller sees one merge, so the upper half's counts are added to the given merger.
  merger.Written += upperMerger.Written;
  merger.Duplicates += upperMerger.Duplicates;
  merger.Removed += upperMerger.Removed;
  return lowerDone && upperDone;
}

bool TTextSort::MergeUserFiles(std::vector<TMergeInput> files, const TFileName& target, TMergeFile& merger,
                               TMergePlan plan, const TLineKeyOptions& keys, bool shortBackup) {
  // Merges of user files report progress in bytes and use the merger's own mode.
  plan.Progress = TProgressStyle::Bytes;
  plan.Mode = merger.Mode();
  if (Stopped()) return false;
  if (!ForceDirectories(TempDir)) RaiseOSError(errno ? errno : ENOENT, TempDir.string());
  // With one input the pass loop never runs and the input's own name comes back, so it must not be
  // deleted on failure.
  const bool resultIsInput = files.size() == 1;  // a single input is passed through unmerged
  const TFileName result = MergePasses(std::move(files), merger, plan, keys);
  try {
    merger.CloseSideOutputs();
  } catch (...) {
    if (!resultIsInput) DeleteWorkFiles({result});
    throw;
  }
  Written = merger.Written;
  Duplicates = merger.Duplicates;
  Removed = merger.Removed;
  return FinishMerge(result, target, shortBackup);
}

bool TTextSort::MergeSortedFiles(const std::vector<TFileName>& files, const TFileName& output,
                                 const TLineKeyOptions& keys, bool shortBackup, bool unique, bool hasHeader) {
  ResetCounters();
  TMergeFile merger(
      Compare, unique ? (DupHandling == 2 ? TMergeMode::UniqueRows : TMergeMode::Unique) : TMergeMode::Keep);
  std::vector<TMergeInput> inputs;
  // These inputs are not marked kept, so each is deleted once merged.
  for (const auto& name : files) inputs.push_back({name, false, hasHeader});
  TMergePlan plan;
  plan.WriteHeader = hasHeader;
  return MergeUserFiles(std::move(inputs), output, merger, plan, keys, shortBackup);
}

bool TTextSort::MergeIntoMaster(const TFileName& master, const std::vector<TFileName>& others,
                                const TFileName& newLinesFile, const TLineKeyOptions& keys, bool shortBackup,
                                bool hasHeader) {
  ResetCounters();
  TMergeFile merger(Compare, DupHandling == 2 ? TMergeMode::UniqueRows : TMergeMode::Unique);
  merger.OpenSideOutputs(newLinesFile, {});
  // The master comes first and every input is kept; the result is committed onto the master, and
  // new lines go to the side output.
  std::vector<TMergeInput> inputs{{master, true, hasHeader}};
  for (const auto& name : others) inputs.push_back({name, true, hasHeader});
  TMergePlan plan;
  plan.WriteHeader = hasHeader;
  return MergeUserFiles(std::move(inputs), master, merger, plan, keys, shortBackup);
}

bool TTextSort::RemoveFromMaster(const TFileName& master, const TFileName& output,
                                 const std::vector<TFileName>& others, const TFileName& removedFile,
                                 const IDomainCoverage* domainList, bool addressOnly,
                                 const TLineKeyOptions& keys, bool shortBackup, bool hasHeader) {
  ResetCounters();
  const TFileName& target = output.empty() ? master : output;
  TMergeFile merger(Compare, TMergeMode::Subtract);
  merger.DomainList = domainList;
  merger.AddressOnly = addressOnly;
  std::vector<TMergeInput> inputs{{master, true, hasHeader}};
  // With kFanIn or more lists, the lists are first merged into one unique work file that is not
  // kept; fewer lists are read directly and kept.
  if (others.size() >= kFanIn) {
    const TFileName suppression = MergeSuppression(others, keys, hasHeader);
    if (suppression.empty()) return false;
    inputs.push_back({suppression, false, hasHeader});
  } else {
    for (const auto& name : others) inputs.push_back({name, true, hasHeader});
  }
  merger.OpenSideOutputs({}, removedFile);
  TMergePlan plan;
  plan.WriteHeader = hasHeader;
  // A master alone still passes through the merge: its covered domains must go, and the master
  // itself must never be moved onto another target.
  if (inputs.size() == 1) {
    if (Stopped()) return false;
    if (!ForceDirectories(TempDir)) RaiseOSError(errno ? errno : ENOENT, TempDir.string());
    std::vector<std::unique_ptr<TTempFile>> single;
    single.push_back(std::make_unique<TTempFile>(master, keys, true));
    single.front()->IsMaster = true;
    const TFileName result = NextWorkName();
    bool completed = false;
    try {
      // Header bit 1 marks the master, which is the only input here.
      completed = merger.MergeGroup(single, result, hasHeader ? 1u : 0u, hasHeader,
                                    [&](uint64_t) { return !Stopped(); });
      merger.CloseSideOutputs();
    } catch (...) {
      DeleteWorkFiles({result});
      throw;
    }
    Written = merger.Written;
    Removed = merger.Removed;
    // An incomplete result is deleted and the target stays unchanged.
    if (!completed) {
      DeleteWorkFiles({result});
      return false;
    }
    return FinishMerge(result, target, shortBackup);
  }
  return MergeUserFiles(std::move(inputs), target, merger, plan, keys, shortBackup);
}

TFileName TTextSort::MergeSuppression(const std::vector<TFileName>& files, const TLineKeyOptions& keys,
                                      bool hasHeader) {
  // An empty name means that the process was stopped.
  if (Stopped()) return {};
  if (!ForceDirectories(TempDir)) RaiseOSError(errno ? errno : ENOENT, TempDir.string());
  TMergeFile merger(Compare, TMergeMode::Unique);
  std::vector<TMergeInput> inputs;
  for (const auto& name : files) inputs.push_back({name, true, hasHeader});
  TMergePlan plan;
  plan.Mode = TMergeMode::Unique;
  plan.Progress = TProgressStyle::Bytes;
  plan.WriteHeader = hasHeader;
  return MergePasses(std::move(inputs), merger, plan, keys);
}

bool TTextSort::MergeRandomMin(const std::vector<TFileName>& files, const TFileName& output,
                               const TLineKeyOptions& keys, bool shortBackup) {
  ResetCounters();
  TMergeFile merger(Compare, TMergeMode::RandomMin);
  std::vector<TMergeInput> inputs;
  for (const auto& name : files) inputs.push_back({name, false, false});
  // No headers and default plan settings; the merger's mode decides.
  return MergeUserFiles(std::move(inputs), output, merger, TMergePlan{}, keys, shortBackup);
}

bool TTextSort::InterleaveRandom(const std::vector<TFileName>& files, const TFileName& output,
                                 bool shortBackup, uint64_t blockLength) {
  ResetCounters();
  TMergeFile merger(Compare, TMergeMode::Interleave);
  // A block length of 0 is treated as 1.
  merger.BlockLength = blockLength == 0 ? 1 : blockLength;
  std::vector<TMergeInput> inputs;
  for (const auto& name : files) inputs.push_back({name, false, false});
  // Default key options are used, because the interleave picks lines by weighted draws rather than
  // by comparing keys.
  return MergeUserFiles(std::move(inputs), output, merger, TMergePlan{}, TLineKeyOptions{}, shortBackup);
}

}  // namespace brenvik
