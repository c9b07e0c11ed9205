// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/VerifyDomainsThread.h"

#include "engine/io/OutFile.h"
#include "engine/runtime/MLProcess.h"

namespace brenvik {

bool TDomainCheckShared::NextLineLocked(std::string& line) {
  if (!reader_.IsOpen() || !reader_.ReadLine(line)) return false;
  // A 300-byte line keeps its first 257 bytes, and Loop looks for the first column only within
  // them.
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  return true;
}

bool TDomainCheckShared::AddProgressLocked(uint64_t bytes) {
  progress_ += bytes;
  // Progress is batched: the process hears of it only once kProgressStep bytes have built up, and
  // only then is its stop state read.
  if (progress_ < kProgressStep) return true;
  process_.AddProgress(progress_);
  progress_ = 0;
  return !process_.Terminated();
}

void TDomainCheckShared::FlushProgress() {
  const std::lock_guard guard(readerLock_);
  // The reader lock is taken because it guards progress_, as in AddProgressLocked.
  if (progress_ != 0) process_.AddProgress(progress_);
  progress_ = 0;
}

void TDomainCheckShared::Fail(std::exception_ptr error) {
  {
    const std::lock_guard guard(errorLock_);
    // Later errors are dropped so that the first cause is reported. The abort flag is set in every
    // case, and Loop checks it before each line.
    if (!firstError_) firstError_ = std::move(error);
  }
  abort_.store(true, std::memory_order_relaxed);
}

std::exception_ptr TDomainCheckShared::FirstError() {
  const std::lock_guard guard(errorLock_);
  return firstError_;
}

// thread_ is the last member, so Execute starts only after params_, shared_, firstLine_, checker_
// and finished_ exist.
TVerifyDomainsThread::TVerifyDomainsThread(const TDomainCheckParams& params, TDomainCheckShared& shared,
                                           std::string firstLine, uint64_t seed)
    : params_(params),
      shared_(shared),
      firstLine_(std::move(firstLine)),
      checker_(params, shared.Process().StopEvent().Fd(), seed),
      thread_([this] { Execute(); }) {}

TVerifyDomainsThread::~TVerifyDomainsThread() {
  // Destroying a joinable std::thread ends the program, so the join is required.
  Join();
}

void TVerifyDomainsThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TVerifyDomainsThread::Execute() noexcept {
  try {
    Loop();
  } catch (...) {
    shared_.Fail(std::current_exception());
  }
  // This is set after Loop in every case, including after an exception; the release store pairs
  // with the acquire load in Finished.
  finished_.store(true, std::memory_order_release);
}

bool TVerifyDomainsThread::TakeLine(std::string& line) {
  if (!firstUsed_) {
    firstUsed_ = true;
    line = std::move(firstLine_);
    return true;
  }
  return shared_.NextLineLocked(line);
}

void TVerifyDomainsThread::Loop() {
  std::string line, resolved, output;
  while (!shared_.Aborted()) {
    {
      const std::lock_guard guard(shared_.ReaderLock());
      if (!TakeLine(line)) return;
      const size_t end = line.find_first_of(",\t");
      if (end != std::string::npos) line.resize(end);
      // Progress counts only the first column plus two bytes, not the full line length.
      if (!shared_.AddProgressLocked(line.size() + 2)) return;
    }
    if (line.empty()) continue;
    const TDomainVerdict verdict = checker_.Check(line, resolved);
    if (verdict == TDomainVerdict::Stopped) return;
    output = line;
    if (params_.SaveResolved && !resolved.empty()) {
      output += ',';
      output += resolved;
    }
    shared_.Write(verdict == TDomainVerdict::Good, output);
  }
}

}  // namespace brenvik
