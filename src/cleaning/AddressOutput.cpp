// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/AddressOutput.h"

#include <cstring>

#include "cleaning/RejectBuffer.h"
#include "engine/io/OutFile.h"

namespace brenvik {

TBufferedAddressOutput::TBufferedAddressOutput(std::vector<char>& buffer, size_t& length, TOutFile& out,
                                               TRejectBuffer* rejects, TFilenameColumn column)
    : buffer_(buffer), length_(length), out_(out), rejects_(rejects), column_(column) {
  // A buffer of fewer than 64 bytes grows to 65536, and a larger one keeps its size.
  if (buffer_.size() < 64) buffer_.resize(65536);
}

void TBufferedAddressOutput::FlushBlock() {
  if (length_ == 0) return;
  const size_t n = length_;
  length_ = 0;
  out_.WriteBlock(buffer_.data(), n);
}

void TBufferedAddressOutput::AddLine(const char* text, size_t length) {
  const std::string* name = column_.On ? column_.FileName : nullptr;
  const size_t nameLength = name ? name->size() : 0;
  const size_t total = length + 2 + (column_.On ? 1 + nameLength : 0);
  // A line is never split between two writes of the block.
  if (length_ + total > buffer_.size()) FlushBlock();
  // After the flush the block is empty, so a line that still does not fit is longer than the whole
  // block and goes out in pieces.
  if (total > buffer_.size()) {  // longer than the whole block: straight through
    out_.WriteBlock(text, length);
    if (column_.On) {
      out_.WriteBlock(&column_.Delimiter, 1);
      if (name) out_.WriteBlock(name->data(), nameLength);
    }
    out_.WriteBlock("\r\n", 2);
    return;
  }
  char* p = buffer_.data() + length_;
  std::memcpy(p, text, length);
  p += length;
  if (column_.On) {
    *p++ = column_.Delimiter;
    if (name) {
      std::memcpy(p, name->data(), nameLength);
      p += nameLength;
    }
  }
  *p++ = '\r';
  *p = '\n';
  // length_ is the caller's fill count, so the caller's final flush writes the lines added here.
  length_ += total;
}

bool TBufferedAddressOutput::KeepsRejected() const {
  // Rejected texts are kept only when a reject buffer was given and reports itself active.
  return rejects_ && rejects_->Active();
}

void TBufferedAddressOutput::AddRejected(const char* text, size_t length) {
  if (rejects_) rejects_->Append(text, length);
}

}  // namespace brenvik
