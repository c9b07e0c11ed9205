// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "cleaning/CarryOverScanner.h"
#include "engine/io/WorkFiles.h"

namespace brenvik {

class TMailListUtils;

// The run shared by Extract Domains and Extract IPs: every input is scanned block by block into
// one output, which is then sorted (and de-duplicated with DuplicateMode 1). The output is
// written through a work file beside it and put in place by Finish, so a stop or an error
// leaves an earlier output as it was.
class TItemExtractionRun : public IItemSink {
 public:
  explicit TItemExtractionRun(TMailListUtils& engine);
  ~TItemExtractionRun() override;
  TItemExtractionRun(const TItemExtractionRun&) = delete;
  TItemExtractionRun& operator=(const TItemExtractionRun&) = delete;

  // Reads every input through `scanner` (which writes to this sink), flushes and sorts the
  // output. Returns false when the run was stopped.
  bool Extract(TCarryOverScanner& scanner);
  // The finished output until Finish puts it in place.
  const TFileName& ResultFile() const { return output_->WorkName(); }
  // Puts the output in place (or, after a stop, keeps the previous one) and returns the summary.
  std::string Finish();

  void WriteItem(const char* text, size_t length) override;

 private:
  void OpenOutput();
  void ReadInput(TCarryOverScanner& scanner, size_t index);
  void SortOutput();
  void CloseWriter() noexcept;

  TMailListUtils& e_;
  std::optional<TOutputTarget> output_;
};

}  // namespace brenvik
