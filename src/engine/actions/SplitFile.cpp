// SPDX-License-Identifier: GPL-3.0-or-later
// The Split File action: one input cut into numbered parts by line count or by size.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"

namespace brenvik {

namespace {

// The decimal text `counter` increased by one, padded with "0" to its previous width (a longer
// number is not cut: "0009" gives "0010", "99" gives "100").
std::string NextCounter(const std::string& counter) {
  std::string next = counter.empty() ? std::string("0") : counter;
  size_t i = next.size();
  while (i > 0) {
    --i;
    if (next[i] != '9') {
      ++next[i];
      return next;
    }
    next[i] = '0';
  }
  return "1" + next;
}

// The position of the first line end (CR or LF) in `data`, or `length` when there is none.
size_t FirstLineEnd(const char* data, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (data[i] == '\r' || data[i] == '\n') return i;
  return length;
}

}  // namespace

TMailListUtils::TSplitName TMailListUtils::CutSplitName(const TFileName& name) {
  TSplitName cut;
  cut.Dir = name.parent_path();
  cut.Ext = name.extension().string();
  const std::string stem = name.stem().string();
  size_t digits = stem.size();
  while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
  cut.Counter = digits == stem.size() ? std::string("0001") : stem.substr(digits);
  cut.Base = stem.substr(0, digits);
  return cut;
}

void TMailListUtils::SetSplitOutput(const TFileName& name) {
  TSplitName cut = CutSplitName(name);
  SplitDir = std::move(cut.Dir);
  SplitBase = std::move(cut.Base);
  SplitCounter = std::move(cut.Counter);
  SplitExt = std::move(cut.Ext);
}

namespace {

// The state of one Split File run: the current part, its counters and the pending part switch.
// A switch is only made when another line follows, so no empty part is ever created.
class TSplitter {
 public:
  explicit TSplitter(TMailListUtils& engine) : engine_(engine) {}

  void Begin() {
    engine_.ResultFiles.clear();
    counter_ = engine_.SplitCounter.empty() ? std::string("0001") : engine_.SplitCounter;
    if (engine_.SplitMode == 1) {
      const uint64_t parts = std::max<uint64_t>(engine_.SplitParts, 1);
      engine_.SplitLimit = FileSize(engine_.InputFile) / parts;
    } else {
      DrawLineLimit();
    }
    OpenPart();
  }

  // `consumed`: input bytes seen up to and including this line's end.
  void Line(const char* text, size_t length, uint64_t consumed) {
    engine_.PartBytes += consumed - consumed_;
    consumed_ = consumed;
    if (engine_.PreserveHeader && !headerTaken_) {
      headerTaken_ = true;
      engine_.HeaderLine.assign(text, length);
      engine_.AppendOutLine(text, length);
      return;
    }
    if (engine_.SplitMode == 1) {
      if (switchPending_) NextPart();
      engine_.AppendOutLine(text, length);
      if (engine_.PartBytes >= engine_.SplitLimit) {
        switchPending_ = true;
        engine_.PartBytes = engine_.SplitLimit > 0 ? engine_.PartBytes % engine_.SplitLimit : 0;
      }
      return;
    }
    if (engine_.PartLines >= engine_.SplitLimit) {
      NextPart();
      DrawLineLimit();
    }
    engine_.AppendOutLine(text, length);
    ++engine_.PartLines;
  }

  // Writes out and closes the current part; it stays a work file until Commit or Stopped.
  void End() {
    engine_.FlushOutBuffer();
    engine_.OutFile->Close();
  }
  // Puts the finished current part in place.
  void Commit() {
    End();
    if (part_) part_->Commit();
  }
  // After a stop: a new part keeps the whole lines written so far; a file that existed under
  // the part's name keeps its previous content.
  void Stopped() {
    End();
    if (part_) part_->Stopped();
  }

 private:
  // Mode 0: a part size drawn uniformly between the two bounds, both included; at least one
  // line, so that no part stays empty.
  void DrawLineLimit() {
    const uint64_t low = std::min(engine_.SplitMin, engine_.SplitMax);
    const uint64_t high = std::max(engine_.SplitMin, engine_.SplitMax);
    const uint64_t drawn = low == high ? low : low + RandomBelow(high - low + 1);
    engine_.SplitLimit = std::max<uint64_t>(drawn, 1);
  }

  void OpenPart() {
    const TFileName name = engine_.SplitDir / (engine_.SplitBase + counter_ + engine_.SplitExt);
    // Creating the part empty would destroy the input while it is read.
    if (FileExists(engine_.InputFile) && FileExists(name) && SameFile(name, engine_.InputFile))
      throw EBrenvikError("The output file \"" + name.string() + "\" is the input file.");
    engine_.ResultFiles.push_back(name);
    engine_.AddActiveOutput(name);
    // Each part is written beside its name and put in place when complete: a file of that name
    // keeps its content (then as ".bak") until then, and a failure or a crash never leaves half
    // a part under the name.
    part_.emplace(TOutputTarget::WithBackup(name, engine_.RemoveBackupFiles));
    engine_.OutFile->Open(part_->WorkName());
    engine_.PartLines = 0;
  }

  void NextPart() {
    switchPending_ = false;
    Commit();
    counter_ = NextCounter(counter_);
    OpenPart();
    if (engine_.PreserveHeader) engine_.AppendOutLine(engine_.HeaderLine.data(), engine_.HeaderLine.size());
  }

  TMailListUtils& engine_;
  std::optional<TOutputTarget> part_;  // the part being written
  std::string counter_;
  uint64_t consumed_ = 0;
  bool headerTaken_ = false;
  bool switchPending_ = false;
};

}  // namespace

void TMailListUtils::SplitFile(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Split File", [&]() -> std::string {
    HeaderLine.clear();
    PartLines = 0;
    PartBytes = 0;
    OutLength = 0;
    TSplitter splitter(*this);
    splitter.Begin();
    TLineAssembler assembler(MaxLineLength);
    TBlockReadRequest request;
    request.FileName = InputFile;
    request.StageText = "file \"" + InputFile.string() + "\"\r\nSplitting...";
    uint64_t base = 0;  // text bytes of the views before the current one
    try {
      ProcessFileBlocks(request, [&](TBlock& block) {
        const char* data = block.Data;
        const size_t length = block.Length;
        size_t firstEnd = SIZE_MAX;  // where a line begun in an earlier view ends
        assembler.Feed(block.Data, length, [&](char* text, size_t n) {
          uint64_t consumed;
          if (text >= data && text < data + length) {
            consumed = base + static_cast<uint64_t>(text - data) + n + 1;
          } else {
            if (firstEnd == SIZE_MAX) firstEnd = FirstLineEnd(data, length);
            consumed = base + firstEnd + 1;
          }
          splitter.Line(text, n, consumed);
        });
        if (block.IsLast)
          assembler.Finish([&](char* text, size_t n) { splitter.Line(text, n, base + length); });
        base += length;
        Process->AddProgress(block.ViewSize);
        return Process->Terminated();
      });
    } catch (...) {
      // Parts already finished stay; the current one is dropped with its work file.
      try {
        splitter.End();
      } catch (...) {
      }
      throw;
    }
    if (Process->Terminated()) {
      splitter.Stopped();
    } else {
      splitter.Commit();
    }
    return std::string();
  });
}

}  // namespace brenvik
