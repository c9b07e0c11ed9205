// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/KaruExtRecord.h"

namespace brenvik {

int32_t TKaruExtRecord::QueryInterface(const TGUID& iid, void** object) noexcept {
  if (!object) return KARU_E_POINTER;
  if (iid == IID_IKaruExtSerializable || iid == IID_IKaruUnknown) {
    *object = static_cast<IKaruExtSerializable*>(this);
    return KARU_S_OK;
  }
  *object = nullptr;
  return KARU_E_NOINTERFACE;
}

int32_t TKaruExtRecord::SetExtSettings(IKaruExtension* extension) noexcept {
  if (!extension) return KARU_E_POINTER;
  try {
    for (const auto& [name, value] : Settings())
      extension->SetSetting(Utf8ToUtf16(name).c_str(), Utf8ToUtf16(value).c_str());
    return KARU_S_OK;
  } catch (...) {
    return KARU_E_ABORT;
  }
}

bool TKaruExtRecord::ReadFromSetting(const char16_t* name, const char16_t* value) noexcept {
  try {
    return ReadSetting(Utf16ToUtf8(name), Utf16ToUtf8(value));
  } catch (...) {
    return false;
  }
}

std::string TRotation::Next(const TLineList& list) noexcept {
  if (list.empty()) return {};
  const uint32_t index = counter_.fetch_add(1, std::memory_order_relaxed);
  try {
    return list[index % list.size()];
  } catch (...) {
    return {};
  }
}

}  // namespace brenvik
