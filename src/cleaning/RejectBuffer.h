// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

namespace brenvik {

class TOutFile;

// Rejected texts of a run, collected in one block and written to the rejected file when the
// next text would not fit and at the end. The block is created on first use. Not thread-safe.
class TRejectBuffer {
 public:
  // `target` may be null or closed: then nothing is kept (no rejected file was named).
  TRejectBuffer(size_t capacity, TOutFile* target)
      : capacity_(capacity ? capacity : 65536), target_(target) {}

  bool Active() const noexcept;
  // Appends the text and CR LF.
  void Append(const char* text, size_t length);
  // FlushRejectBuffer: writes what is held to the rejected file.
  void Flush();
  size_t Held() const noexcept { return length_; }

 private:
  size_t capacity_;
  TOutFile* target_;
  std::vector<char> block_;
  size_t length_ = 0;
};

}  // namespace brenvik
