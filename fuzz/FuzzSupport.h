// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cleaning/AddressOutput.h"

namespace brenvik::fuzz {

// Collects result and rejected lines in memory, so two runs can be compared.
class TCollectingOutput : public IAddressOutput {
 public:
  void AddLine(const char* text, size_t length) override {
    Lines.append(text, length);
    Lines += "\r\n";
    ++LineCount;
  }
  bool KeepsRejected() const override { return true; }
  void AddRejected(const char* text, size_t length) override {
    Rejected.append(text, length);
    Rejected += "\r\n";
    ++RejectedCount;
  }
  std::string Lines, Rejected;
  size_t LineCount = 0, RejectedCount = 0;
};

// Takes option bytes from the front of the fuzzer's input.
struct TInput {
  const uint8_t* Data;
  size_t Size;
  uint8_t Take() {
    if (!Size) return 0;
    --Size;
    return *Data++;
  }
};

[[noreturn]] inline void Fail() {
  __builtin_trap();
}

}  // namespace brenvik::fuzz
