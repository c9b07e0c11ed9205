// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/AsyncChecker.h"

#include <asio/executor_work_guard.hpp>

#include "extension/CurlMulti.h"
#include "extension/KaruExtImpl.h"

namespace brenvik {

std::shared_ptr<asio::io_context> ThreadIoContext() {
  thread_local std::weak_ptr<asio::io_context> current;
  auto context = current.lock();
  if (!context) {
    context = std::make_shared<asio::io_context>(1);  // one thread runs it
    current = context;
  }
  return context;
}

TAsyncChecker::TAsyncChecker(TKaruExtImpl& owner) : owner_(owner), context_(ThreadIoContext()) {
  owner_.AddRef();
}

TAsyncChecker::~TAsyncChecker() {
  owner_.Release();
}

int32_t TAsyncChecker::ProcessMessages() {
  context_->restart();  // poll() does nothing on a context that ran out of work once
  context_->poll();
  if (const auto multi = ExistingThreadCurlMulti()) multi->Perform();
  owner_.AfterProcessMessages();
  return quit_.load(std::memory_order_relaxed) ? KARU_E_ABORT : KARU_S_OK;
}

int32_t TAsyncChecker::WaitMessages(std::chrono::milliseconds limit) {
  context_->restart();
  {
    // Without pending work the context would return at once instead of waiting.
    auto guard = asio::make_work_guard(*context_);
    context_->run_one_for(limit);
  }
  return ProcessMessages();
}

}  // namespace brenvik
