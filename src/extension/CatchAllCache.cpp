// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/CatchAllCache.h"

#include <algorithm>

#include "extension/AsciiLower.h"

namespace brenvik {

// Domains are compared in ASCII lower case, so Example.COM and example.com share one entry.
std::string TCatchAllCache::Key(const std::string& domain) {
  return AsciiLower(domain);
}

void TCatchAllCache::Reset() {
  std::lock_guard guard(lock_);
  entries_.clear();
}

TCatchAll TCatchAllCache::State(const std::string& domain) const {
  std::lock_guard guard(lock_);
  const auto it = entries_.find(Key(domain));
  return it == entries_.end() ? TCatchAll::Unknown : it->second.State;
}

void TCatchAllCache::BeginProbe(const std::string& domain) {
  std::lock_guard guard(lock_);
  entries_[Key(domain)].State = TCatchAll::Probing;
}

std::vector<TCatchAllCache::TWaiter> TCatchAllCache::EndProbe(const std::string& domain,
                                                              std::optional<bool> catchAll) {
  std::lock_guard guard(lock_);
  TEntry& entry = entries_[Key(domain)];
  // The entry is created if absent; its waiters are moved out and the list is left empty, so each
  // waiter is returned once, and the caller calls it after the lock is released.
  entry.State = !catchAll ? TCatchAll::Unknown : *catchAll ? TCatchAll::Yes : TCatchAll::No;
  return std::exchange(entry.Waiters, {});
}

bool TCatchAllCache::AddWaiter(const std::string& domain, TWaiter waiter) {
  std::lock_guard guard(lock_);
  const auto it = entries_.find(Key(domain));
  // Only a running probe takes waiters; Unknown, Yes or No mean the caller should act on State
  // instead.
  if (it == entries_.end() || it->second.State != TCatchAll::Probing) return false;
  it->second.Waiters.push_back(std::move(waiter));
  return true;
}

std::string TCatchAllCache::ProbeLocalPart() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard guard(lock_);
  // sizeof kChars counts the terminating NUL, so indices run from 0 to 35 over the 36 letters and
  // digits; random_ is used only under lock_.
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  // 24 characters from 36: no real mailbox is named like that by chance.
  std::string local = "nx";
  for (int i = 0; i < 22; ++i) local += kChars[pick(random_)];
  return local;
}

}  // namespace brenvik
