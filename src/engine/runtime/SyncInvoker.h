// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace brenvik {

// Hands work from a worker thread to the user-interface thread.
class ISyncInvoker {
 public:
  virtual ~ISyncInvoker() = default;
  // Runs `work` on the user-interface thread and returns after it has run. Called on the UI
  // thread itself, it runs `work` directly.
  virtual void Invoke(const std::function<void()>& work) = 0;
  // Queues `work` for the user-interface thread without waiting.
  virtual void Post(std::function<void()> work) = 0;
};

// Runs everything in the calling thread (pure engine tests, benchmarks, headless drivers
// without an event loop).
class TDirectInvoker : public ISyncInvoker {
 public:
  void Invoke(const std::function<void()>& work) override { work(); }
  void Post(std::function<void()> work) override { work(); }
};

}  // namespace brenvik
