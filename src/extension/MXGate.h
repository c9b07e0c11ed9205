// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brenvik {

// Sessions per MX host for one run: at most a limit at once, none while the host rests after
// a block reply. Host names are compared without regard to letter case.
class TMXGate {
 public:
  using TClock = std::chrono::steady_clock;

  void Reset();
  // Takes a session slot of `mx` when fewer than `limit` are taken and the host is not
  // resting at `now`.
  bool TryEnter(const std::string& mx, int32_t limit, TClock::time_point now);
  // Gives back a slot taken by TryEnter.
  void Leave(const std::string& mx);
  // Rests `mx` until `now` + `length` (a longer rest already set is kept). True when the host
  // was not resting before, so the caller reports the pause once.
  bool Pause(const std::string& mx, TClock::duration length, TClock::time_point now);
  // Sessions of `mx` open now.
  int32_t Sessions(const std::string& mx) const;

 private:
  struct TEntry {
    int32_t Sessions = 0;
    TClock::time_point RestUntil{};
  };
  static std::string Key(const std::string& mx);

  mutable std::mutex lock_;
  std::unordered_map<std::string, TEntry> entries_;
};

}  // namespace brenvik
