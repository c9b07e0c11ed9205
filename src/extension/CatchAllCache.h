// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace brenvik {

enum class TCatchAll { Unknown, Probing, Yes, No };

// What the run has learnt about domains that accept any mailbox: each domain is probed once
// (with a made-up mailbox on the session of an accepted address) and the answer kept for the
// run. Checks of a domain whose probe is under way wait for its answer.
class TCatchAllCache {
 public:
  using TWaiter = std::function<void(TCatchAll)>;

  void Reset();
  TCatchAll State(const std::string& domain) const;
  // The domain's probe starts: State becomes Probing.
  void BeginProbe(const std::string& domain);
  // The probe ended with `catchAll` (nothing: no clear answer, the next accepted address
  // probes again). Returns the waiters, to be told the new state.
  std::vector<TWaiter> EndProbe(const std::string& domain, std::optional<bool> catchAll);
  // Waits for the running probe of `domain`; false when none is running (ask State again).
  bool AddWaiter(const std::string& domain, TWaiter waiter);
  // A local part that no mailbox has: random letters and digits.
  std::string ProbeLocalPart();

 private:
  struct TEntry {
    TCatchAll State = TCatchAll::Unknown;
    std::vector<TWaiter> Waiters;
  };
  static std::string Key(const std::string& domain);

  mutable std::mutex lock_;
  std::unordered_map<std::string, TEntry> entries_;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace brenvik
