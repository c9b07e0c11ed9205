// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/MXGate.h"

#include <algorithm>

#include "extension/AsciiLower.h"

namespace brenvik {

// Every method keys by this, so "MX1.Example.COM" and "mx1.example.com" share one entry and one
// count.
std::string TMXGate::Key(const std::string& mx) {
  return AsciiLower(mx);
}

void TMXGate::Reset() {
  std::lock_guard guard(lock_);
  entries_.clear();
}

bool TMXGate::TryEnter(const std::string& mx, int32_t limit, TClock::time_point now) {
  std::lock_guard guard(lock_);
  // operator[] adds an unseen host with zero sessions and no rest; a limit of 0 or less refuses
  // every call.
  TEntry& entry = entries_[Key(mx)];
  if (entry.Sessions >= limit || now < entry.RestUntil) return false;
  ++entry.Sessions;
  return true;
}

void TMXGate::Leave(const std::string& mx) {
  std::lock_guard guard(lock_);
  const auto it = entries_.find(Key(mx));
  // An unknown host or a zero count is left alone, so a surplus Leave never goes below zero.
  if (it != entries_.end() && it->second.Sessions > 0) --it->second.Sessions;
}

bool TMXGate::Pause(const std::string& mx, TClock::duration length, TClock::time_point now) {
  std::lock_guard guard(lock_);
  TEntry& entry = entries_[Key(mx)];
  const bool wasResting = now < entry.RestUntil;
  // The later end wins: resting until t+10s, Pause(3s) at t keeps t+10s and returns false.
  entry.RestUntil = std::max(entry.RestUntil, now + length);
  return !wasResting;
}

int32_t TMXGate::Sessions(const std::string& mx) const {
  std::lock_guard guard(lock_);
  const auto it = entries_.find(Key(mx));
  return it == entries_.end() ? 0 : it->second.Sessions;
}

}  // namespace brenvik
