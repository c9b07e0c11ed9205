// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/RejectBuffer.h"

#include <cstring>
#include <string_view>

#include "engine/io/OutFile.h"

namespace brenvik {

// A null target and a closed one both count as inactive, so Append and Flush then do nothing.
bool TRejectBuffer::Active() const noexcept {
  return target_ && target_->IsOpen();
}

void TRejectBuffer::Append(const char* text, size_t length) {
  if (!Active()) return;
  if (block_.empty()) block_.resize(capacity_);
  // The two extra bytes are CR LF. Example: capacity 10 with 6 held and a text of 3 needs 11, so
  // the block is flushed and the text then starts it.
  if (length_ + length + 2 > capacity_) {
    Flush();
    if (length + 2 > capacity_) {  // larger than the whole block: straight through
      target_->WriteLine(std::string_view(text, length));
      return;
    }
  }
  std::memcpy(block_.data() + length_, text, length);
  block_[length_ + length] = '\r';
  block_[length_ + length + 1] = '\n';
  length_ += length + 2;
}

void TRejectBuffer::Flush() {
  if (length_ == 0 || !Active()) return;
  const size_t n = length_;
  length_ = 0;
  target_->WriteBlock(block_.data(), n);
}

}  // namespace brenvik
