// SPDX-License-Identifier: GPL-3.0-or-later
// The library's one export.
#include "extension/KaruExtImpl.h"

extern "C" __attribute__((visibility("default"))) brenvik::IKaruExtension** f1(
    brenvik::IKaruExtension** result, brenvik::IKaru* host) noexcept {
  if (!result) return nullptr;
  try {
    *result = brenvik::TKaruExtImpl::Create(host);
    return result;
  } catch (...) {
    *result = nullptr;
    return nullptr;
  }
}
