// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/Event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "engine/runtime/Errors.h"

namespace brenvik {

TEvent::TEvent(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(false) {
  // The counter starts at zero, so poll() sees the descriptor as not readable until Set writes to
  // it.
  fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) RaiseLastOSError();
  if (initiallySet) Set();
}

TEvent::~TEvent() {
  if (fd_ >= 0) ::close(fd_);
}

void TEvent::SignalFd() {
  const uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

void TEvent::DrainFd() {
  uint64_t value;
  [[maybe_unused]] const auto n = ::read(fd_, &value, sizeof value);
}

void TEvent::Set() {
  {
    std::lock_guard guard(lock_);
    // The descriptor is written only on the change from unset to set, so its counter is 0 or 1 and
    // one DrainFd read empties it; a second Set neither writes nor wakes anyone.
    if (set_) return;
    set_ = true;
    SignalFd();
  }
  // Notified after the lock is released, so woken waiters can take it at once.
  changed_.notify_all();
}

void TEvent::Reset() {
  std::lock_guard guard(lock_);
  if (!set_) return;
  set_ = false;
  DrainFd();
}

bool TEvent::IsSet() const {
  std::lock_guard guard(lock_);
  return set_;
}

bool TEvent::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  if (!changed_.wait_for(guard, timeout, [this] { return set_; })) return false;
  // Every waiter wakes, but each re-checks set_ under the lock; for an auto-reset event the first
  // to get the lock clears the flag and the rest keep waiting.
  if (!manualReset_) {
    set_ = false;
    DrainFd();
  }
  return true;
}

void TEvent::Wait() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return set_; });
  if (!manualReset_) {
    set_ = false;
    DrainFd();
  }
}

}  // namespace brenvik
