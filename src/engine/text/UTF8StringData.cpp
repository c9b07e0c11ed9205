// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/UTF8StringData.h"

#include <cstring>

#include "engine/runtime/Errors.h"
#include "engine/text/Utf16.h"

namespace brenvik {

void TStringData::CopyTo(char* dest, size_t destLength, size_t offset) const {
  if (destLength < offset || destLength - offset < bytes_.size()) throw EBrenvikError("No space for data");
  if (!bytes_.empty()) std::memcpy(dest + offset, bytes_.data(), bytes_.size());
}

void TUTF8StringData::AppendCodePoint(uint32_t codePoint) {
  char encoded[4];
  const size_t n = EncodeUtf8(codePoint, encoded);
  bytes_.insert(bytes_.end(), encoded, encoded + n);
}

}  // namespace brenvik
