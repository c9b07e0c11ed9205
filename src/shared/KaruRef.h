// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace brenvik {

// Holds one counted reference to a COM-style interface and releases it on destruction.
template <typename TIntf>
class TKaruRef {
 public:
  TKaruRef() noexcept = default;
  // Takes over a reference the caller already holds (no AddRef).
  explicit TKaruRef(TIntf* adopted) noexcept : intf_(adopted) {}
  ~TKaruRef() { Reset(); }
  TKaruRef(const TKaruRef&) = delete;
  TKaruRef& operator=(const TKaruRef&) = delete;
  TKaruRef(TKaruRef&& other) noexcept : intf_(std::exchange(other.intf_, nullptr)) {}
  TKaruRef& operator=(TKaruRef&& other) noexcept {
    if (this != &other) {
      Reset();
      intf_ = std::exchange(other.intf_, nullptr);
    }
    return *this;
  }

  // Releases the reference held, if any.
  void Reset() noexcept {
    if (intf_) std::exchange(intf_, nullptr)->Release();
  }
  TIntf* Get() const noexcept { return intf_; }
  TIntf* operator->() const noexcept { return intf_; }
  explicit operator bool() const noexcept { return intf_ != nullptr; }

 private:
  TIntf* intf_ = nullptr;
};

}  // namespace brenvik
