// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brenvik {

// An appendable byte sequence that knows its length. Not thread-safe.
class TStringData {
 public:
  TStringData() = default;

  // Forgets the bytes and keeps the storage.
  void Clear() noexcept { bytes_.clear(); }
  void AppendByte(unsigned char b) { bytes_.push_back(static_cast<char>(b)); }
  size_t Count() const noexcept { return bytes_.size(); }
  const char* Data() const noexcept { return bytes_.data(); }

  // Copies all bytes into `dest` from `offset` on.
  // Raises EBrenvikError "No space for data" when `destLength` < `offset` + Count().
  void CopyTo(char* dest, size_t destLength, size_t offset) const;
  void CopyTo(std::string& dest, size_t offset) const { CopyTo(dest.data(), dest.size(), offset); }

 protected:
  std::vector<char> bytes_;
};

// TStringData that appends code points in UTF-8 (the form a UTF-16 line takes in the engine).
class TUTF8StringData : public TStringData {
 public:
  // One byte below 0x80, two below 0x800, three up to 0xFFFF, four up to 0x10FFFF; larger
  // values are ignored.
  void AppendCodePoint(uint32_t codePoint);
};

}  // namespace brenvik
