// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "cleaning/CarryOverScanner.h"

namespace brenvik {

// ExtractIpsFromBlock: finds dotted IPv4 addresses. At every '.' the number before it (1 to 3
// digits, 1-255) starts a candidate; numbers of 1 to 3 digits separated by single dots follow
// until four numbers were read (each 0-255). A found address goes to the sink as written
// (leading zeros kept) and scanning resumes after it; the next one may begin with its last
// number ("1.2.3.4.5.6.7.8" gives 1.2.3.4 and 4.5.6.7).
class TIpExtractor : public TCarryOverScanner {
 public:
  // The first number and the digit that would make it too long.
  static constexpr size_t kLeftReach = 4;
  // Three more numbers with their dots and the byte that ends the last one.
  static constexpr size_t kRightReach = 12;

  // `firstIpOnly`: at most one address per line (a line ends at CR or LF). `sink` must outlive
  // the extractor; `hold` is the engine's MaxLineLength.
  TIpExtractor(IItemSink& sink, bool firstIpOnly, size_t hold);

 protected:
  size_t ScanText(const char* text, size_t length, size_t from, size_t to) override;
  void ResetFile() override { lineStart_ = true; }

 private:
  // The end (one past its last digit) of the address whose first dot is at `dot`, or 0.
  static size_t AddressEnd(const char* text, size_t length, size_t dot, size_t& start) noexcept;

  IItemSink& sink_;
  bool firstIpOnly_;
  bool lineStart_ = true;
};

}  // namespace brenvik
