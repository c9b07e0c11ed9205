// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

#include "cleaning/CarryOverScanner.h"

namespace brenvik {

class TDomainTables;

// ExtractDomainsFromBlock: finds domain names in free text by their top-level domain. At every
// '.' the label after it (letters, digits, '-'; 2 to 64 bytes, not followed by another '.') must
// be a known top-level domain; the domain then extends leftwards over letters, digits, '-', '.'
// and '_' (at most 2,048 bytes, never over two dots in a row) and ends at an '@' for an e-mail
// domain. Found domains go to the sink in lower case.
class TDomainExtractor : public TCarryOverScanner {
 public:
  static constexpr size_t kLeftReach = 2048;
  static constexpr size_t kMaxLabel = 64;

  struct TOptions {
    bool EmailDomainsOnly = false;  // keep only domains that follow an '@'
    bool SuppressWww = false;       // drop a leading "www."
  };

  // `tables` and `sink` must outlive the extractor; `hold` is the engine's MaxLineLength.
  TDomainExtractor(const TDomainTables& tables, IItemSink& sink, TOptions options, size_t hold);

 protected:
  size_t ScanText(const char* text, size_t length, size_t from, size_t to) override;

 private:
  // The domain whose top-level-domain dot is at `dot`, if any, goes to the sink.
  void CandidateAt(const char* text, size_t length, size_t dot);
  // Label after the dot (lower case) in `label_`; its length, or 0 when it cannot end a domain.
  size_t ReadTopLabel(const char* text, size_t length, size_t dot);

  const TDomainTables& tables_;
  IItemSink& sink_;
  TOptions options_;
  std::array<char, kLeftReach + kMaxLabel + 2> scratch_{};
};

}  // namespace brenvik
