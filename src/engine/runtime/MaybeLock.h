// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>
#include <optional>

namespace brenvik {

// Takes an object's lock for the scope when the object has one ("shared" readers and writers
// create a lock; the others run single-threaded and pay nothing).
class TMaybeLock {
 public:
  explicit TMaybeLock(const std::unique_ptr<std::mutex>& lock) {
    if (lock) guard_.emplace(*lock);
  }

 private:
  std::optional<std::lock_guard<std::mutex>> guard_;
};

}  // namespace brenvik
