// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/BlockFilter.h"

#include <algorithm>
#include <deque>

#include "engine/runtime/Errors.h"

namespace brenvik {

TBlockFilter::TBlockFilter(const TFilterSettings& settings, TLog log)
    : log_(std::move(log)), rules_(std::make_unique<TFilterRules>(settings)) {
  // Only the reading thread's context gets the log; the matching threads get an empty TLog, and
  // their failures are logged later by MarkLines on the reading thread.
  readerContext_ = std::make_unique<TFilterBlockContext>(*rules_, log_);
  // With Threads at 0 or 1, threads_ stays empty and MarkLines marks every block through
  // readerContext_ on the calling thread.
  const int threads = std::min(settings.Threads, TFilterSettings::kMaxThreads);
  // One thread gains nothing over the reading thread marking the lines itself.
  if (threads >= 2) {
    for (int i = 0; i < threads; ++i)
      threads_.push_back(
          std::make_unique<TFilterLinesThread>(std::make_unique<TFilterBlockContext>(*rules_, TLog())));
  }
}

TBlockFilter::~TBlockFilter() = default;

bool TBlockFilter::LoadDomainFiles(TMLProcess& process, const TBlockReaderSettings& reader,
                                   size_t maxLineLength) {
  assembler_.SetMaxLineLength(maxLineLength);
  for (const TFileName& file : rules_->Settings.DomainFiles) {
    TBlockReadRequest request;
    request.FileName = file;
    request.NoProgress = true;
    ProcessFileLinesWith(process, reader, request, assembler_, [&](char* text, size_t length) {
      rules_->Domains.AddLine(std::string_view(text, length));
      return false;
    });
    // The stop is checked only between files, so a file already being read is finished first.
    if (process.Terminated()) return false;
  }
  return true;
}

void TBlockFilter::MarkLines(std::vector<TFilterLine>& lines) {
  if (threads_.empty()) {
    readerContext_->MarkLines(lines.data(), lines.size());
    return;
  }
  // This is ceiling division: 10 lines on 4 threads gives per = 3 and chunks of 3, 3, 3 and 1.
  // With 5 lines, per = 2, so the condition t * per < size starts only three threads.
  const size_t per = (lines.size() + threads_.size() - 1) / threads_.size();
  size_t started = 0;
  for (size_t t = 0; t < threads_.size() && t * per < lines.size(); ++t, ++started)
    threads_[t]->Start(lines.data() + t * per, std::min(per, lines.size() - t * per));
  std::string failure;
  // Every started thread is waited for before anything is thrown, since they still write into
  // `lines`; each failure is logged, but only the first message is raised.
  for (size_t t = 0; t < started; ++t) {
    threads_[t]->WaitDone();
    if (!threads_[t]->Failed()) continue;
    if (log_) log_(threads_[t]->ErrorText());
    if (failure.empty()) failure = threads_[t]->ErrorText();
  }
  if (!failure.empty()) throw EBrenvikError(failure);
}

void TBlockFilter::Route(const std::vector<TFilterLine>& lines, TOutFile& output, TOutFile* removed) {
  for (const TFilterLine& line : lines) {
    // Failing lines are dropped entirely when no removed-lines file was given.
    if (!line.Pass) {
      if (removed) removed->WriteLine(line.Text, line.Length);
    } else if (line.Extra.empty()) {
      output.WriteLine(line.Text, line.Length);
    } else {
      // scratch_ is reused, so a line with appended columns does not allocate each time.
      scratch_.assign(line.Text, line.Length);
      scratch_.append(line.Extra);
      output.WriteLine(scratch_);
    }
  }
}

bool TBlockFilter::FilterFile(TMLProcess& process, const TBlockReaderSettings& reader,
                              const TBlockReadRequest& request, size_t maxLineLength, TOutFile& output,
                              TOutFile* removed) {
  assembler_.SetMaxLineLength(maxLineLength);
  std::vector<TFilterLine> lines;
  // Lines completed in the assembler's own buffer (one that spans blocks, the last one) are
  // copied here; a deque keeps earlier copies in place while later ones are added.
  std::deque<std::string> carried;
  bool stopped = false;
  ProcessFileBlocks(process, reader, request, [&](TBlock& block) {
    // Line pointers are valid only for this block; each block's lines are marked and routed before
    // the callback returns.
    lines.clear();
    carried.clear();
    const char* const begin = block.Data;
    const char* const end = block.Data + block.Length;
    auto onLine = [&](char* text, size_t length) {
      // A pointer outside the block points into the assembler's own buffer, which the next line
      // may overwrite, so the text is copied into the deque first.
      if (text < begin || text >= end) text = carried.emplace_back(text, length).data();
      lines.push_back({text, length, false, {}});
    };
    assembler_.Feed(block.Data, block.Length, onLine);
    // Finish hands on the final line when the file does not end with a line break.
    if (block.IsLast) assembler_.Finish(onLine);
    MarkLines(lines);
    Route(lines, output, removed);
    if (!request.NoProgress) process.AddProgress(block.ViewSize);
    stopped = process.Terminated();
    return stopped;
  });
  // Terminated is checked again, since the process can be stopped after the last block's callback
  // has returned.
  return !stopped && !process.Terminated();
}

}  // namespace brenvik
