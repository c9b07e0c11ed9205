// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cleaning/AddressChecker.h"
#include "cleaning/AddressOutput.h"
#include "cleaning/AddressRules.h"
#include "cleaning/DateText.h"
#include "cleaning/DomainTables.h"
#include "cleaning/RecordOptions.h"

namespace brenvik {

class TAddressEmitter;
class TBlockAddressExtractor;
class TOutFile;
class TRecordCleaner;
class TRejectBuffer;
class TSeenDomainSet;

// Where one run of the scanners writes, taken from the engine's shared fields.
struct TAddressRunSetup {
  std::vector<char>* OutBuffer = nullptr;  // the out block and its fill count
  size_t* OutLength = nullptr;
  TOutFile* OutFile = nullptr;
  TOutFile* RejectFile = nullptr;  // null or closed: rejected texts are not kept
  TFilenameColumn FilenameColumn;
  size_t OutBlockSize = 655360;
  size_t MaxLineLength = 2048;
  std::string* HeaderLine = nullptr;  // receives a kept header of record cleaning
};

// The engine's address recognition: the rules and reference tables that pages set before a
// start, and the working state of one run (duplicate-domain set, rejected block, carry-over,
// record line state). The worker thread uses it during a run; pages change the parameter
// fields only between runs.
class TAddressRecognition {
 public:
  using TLog = std::function<void(const std::string&)>;

  // `log` receives the error of a reject pattern that does not compile.
  explicit TAddressRecognition(TLog log);
  ~TAddressRecognition();
  TAddressRecognition(const TAddressRecognition&) = delete;
  TAddressRecognition& operator=(const TAddressRecognition&) = delete;

  // --- parameters (set before a run)
  TAddressRules AddressRules;
  TRecordOptions RecordOptions;
  TDomainTables DomainTables;
  TDateFormatter DateFormatter;  // how record cleaning writes dates; ISO when empty

  // --- results
  uint64_t DuplicatesCount = 0;

  // Starts a run: rebuilds the character classes from AddressRules, sets DuplicatesCount to 0,
  // creates the duplicate-domain set (with NoDuplicateDomains), the rejected block and the
  // scanners over `setup`. REQUIRES: setup's buffers and writers outlive the run.
  void BeginRun(const TAddressRunSetup& setup);
  // Writes the rejected texts still held and frees the run state (the out block is the
  // caller's to flush).
  void EndRun();
  bool Running() const noexcept { return emitter_ != nullptr; }

  // The pieces of the running run (REQUIRES: Running()).
  TAddressChecker& Checker() noexcept { return checker_; }
  TAddressEmitter& Emitter() noexcept { return *emitter_; }
  TBlockAddressExtractor& Extractor() noexcept { return *extractor_; }
  TRecordCleaner& Cleaner() noexcept { return *cleaner_; }
  TRejectBuffer& RejectBuffer() noexcept { return *rejectBuffer_; }

 private:
  TAddressChecker checker_;
  std::unique_ptr<TSeenDomainSet> seenDomainSet_;
  std::unique_ptr<TRejectBuffer> rejectBuffer_;
  std::unique_ptr<IAddressOutput> output_;
  std::unique_ptr<TAddressEmitter> emitter_;
  std::unique_ptr<TBlockAddressExtractor> extractor_;
  std::unique_ptr<TRecordCleaner> cleaner_;
};

}  // namespace brenvik
