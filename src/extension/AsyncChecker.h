// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace brenvik {

class TKaruExtImpl;

// The network event loop of the calling thread, created on first use. Every check started on
// a thread registers its sockets here, and every checker created on that thread pumps it, so
// checks outlive the checker that was current when they started (a later checker of the same
// thread still drives them). Shared by the checkers and checks of the thread; freed with the
// last of them.
std::shared_ptr<asio::io_context> ThreadIoContext();

// The handle of AsyncCheckInit: pumps the network events of the thread that created it,
// without ever waiting, then runs the owner's time-out sweep.
class TAsyncChecker {
 public:
  // Holds a counted reference to `owner` for the checker's life.
  explicit TAsyncChecker(TKaruExtImpl& owner);
  ~TAsyncChecker();
  TAsyncChecker(const TAsyncChecker&) = delete;
  TAsyncChecker& operator=(const TAsyncChecker&) = delete;

  // Runs every handler that is ready, then the sweep. 0, or E_ABORT once a quit request came.
  int32_t ProcessMessages();
  // Waits up to `limit` until one network event of the thread has been handled (or the time
  // is up), then does what ProcessMessages does.
  int32_t WaitMessages(std::chrono::milliseconds limit);
  // Asks the pump to stop: ProcessMessages returns E_ABORT from now on. Any thread.
  void PostQuit() noexcept { quit_.store(true, std::memory_order_relaxed); }

 private:
  TKaruExtImpl& owner_;
  std::shared_ptr<asio::io_context> context_;
  std::atomic<bool> quit_{false};
};

}  // namespace brenvik
