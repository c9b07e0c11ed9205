// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/io/BlockReader.h"
#include "engine/io/LineAssembler.h"
#include "listops/AddressEndingList.h"

namespace brenvik {

// The address of a line and its domain (the text after the first "@"): the whole line, or with
// `multiColumn` the field holding that "@" (bounded by "," or TAB; a field that begins with a
// double quote ends at its closing quote, a doubled quote not closing it). Returns false when
// the line has no "@". The domain may be empty.
bool FindLineDomain(std::string_view line, bool multiColumn, std::string_view& address,
                    std::string_view& domain) noexcept;

// The line splitting and classification shared by both counting actions. Every line counts
// (empty lines excepted); a line longer than the maximum line length counts as too long and is
// not examined further; a line without "@" counts as invalid; otherwise its domain is handed on,
// when it is not empty and, with an ending list, the address ends with one of its entries.
class TCountLineScanner {
 public:
  // `endings` (not owned) null: every domain counts.
  TCountLineScanner(size_t maxLineLength, bool multiColumn, const TAddressEndingList* endings)
      : assembler_(maxLineLength), multiColumn_(multiColumn), endings_(endings) {}

  // Starts a file: its line counter and the line splitter start afresh.
  void BeginFile() noexcept {
    fileLines_ = 0;
    assembler_.Reset();
  }

  // Line mode: counts the lines of the block (no length check, no classification).
  void CountLines(TBlock& block) {
    const auto onLine = [this](char*, size_t) { ++fileLines_; };
    const auto onTooLong = [this] { ++fileLines_; };
    assembler_.Feed(block.Data, block.Length, onLine, onTooLong);
    if (block.IsLast) assembler_.Finish(onLine, onTooLong);
  }

  // Address mode: classifies the lines of the block, calling `onDomain(std::string_view)` for
  // every domain that counts.
  template <class TOnDomain>
  void ScanBlock(TBlock& block, TOnDomain&& onDomain) {
    const auto onLine = [&](char* text, size_t length) {
      ++fileLines_;
      std::string_view address, domain;
      if (!FindLineDomain(std::string_view(text, length), multiColumn_, address, domain)) {
        ++noAt_;
        return;
      }
      if (domain.empty() || (endings_ && !endings_->EndsWithEntry(address))) return;
      onDomain(domain);
    };
    const auto onTooLong = [this] {
      ++fileLines_;
      ++tooLong_;
    };
    assembler_.Feed(block.Data, block.Length, onLine, onTooLong);
    if (block.IsLast) assembler_.Finish(onLine, onTooLong);
  }

  uint64_t FileLines() const noexcept { return fileLines_; }
  uint64_t TooLong() const noexcept { return tooLong_; }
  uint64_t NoAt() const noexcept { return noAt_; }

 private:
  TLineAssembler assembler_;
  bool multiColumn_;
  const TAddressEndingList* endings_;
  uint64_t fileLines_ = 0;
  uint64_t tooLong_ = 0;
  uint64_t noAt_ = 0;
};

}  // namespace brenvik
