// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The domain checking threads: each takes lines from one shared reader, checks the domain and
// writes it to the shared good or bad file.

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engine/io/InFile.h"
#include "engine/io/OutFile.h"
#include "netverify/DomainChecker.h"

namespace brenvik {

class TMLProcess;

// What the threads of one pass share.
class TDomainCheckShared {
 public:
  // Longest part of a line that is looked at.
  static constexpr size_t kMaxLine = 257;
  // Bytes of progress collected before the process hears of them.
  static constexpr uint64_t kProgressStep = 100;

  TDomainCheckShared(TMLProcess& process, TOutFile& good, TOutFile& bad)
      : process_(process), good_(good), bad_(bad) {}

  TInFile& Reader() noexcept { return reader_; }
  std::mutex& ReaderLock() noexcept { return readerLock_; }
  // The next line of the reader (cut to kMaxLine). REQUIRES: ReaderLock held.
  bool NextLineLocked(std::string& line);
  // Counts `bytes` of progress; returns false when the process was stopped at a report.
  // REQUIRES: ReaderLock held.
  bool AddProgressLocked(uint64_t bytes);
  // Hands the progress not yet reported to the process.
  void FlushProgress();

  void Write(bool good, std::string_view line) { (good ? good_ : bad_).WriteLine(line); }
  TMLProcess& Process() noexcept { return process_; }

  bool Aborted() const noexcept { return abort_.load(std::memory_order_relaxed); }
  // Keeps the first error and sets the abort flag.
  void Fail(std::exception_ptr error);
  std::exception_ptr FirstError();

 private:
  TMLProcess& process_;
  TOutFile& good_;
  TOutFile& bad_;
  TInFile reader_;
  std::mutex readerLock_;
  uint64_t progress_ = 0;
  std::atomic<bool> abort_{false};
  std::mutex errorLock_;
  std::exception_ptr firstError_;
};

// One checking thread; it starts at once with the line its creator took and runs until the
// reader is exhausted, the abort flag is set or the process is stopped.
class TVerifyDomainsThread {
 public:
  TVerifyDomainsThread(const TDomainCheckParams& params, TDomainCheckShared& shared, std::string firstLine,
                       uint64_t seed);
  // Waits for the thread.
  ~TVerifyDomainsThread();
  TVerifyDomainsThread(const TVerifyDomainsThread&) = delete;
  TVerifyDomainsThread& operator=(const TVerifyDomainsThread&) = delete;

  bool Finished() const noexcept { return finished_.load(std::memory_order_acquire); }
  void Join();

 private:
  void Execute() noexcept;
  bool TakeLine(std::string& line);
  void Loop();

  const TDomainCheckParams& params_;
  TDomainCheckShared& shared_;
  std::string firstLine_;
  bool firstUsed_ = false;
  TDomainChecker checker_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace brenvik
