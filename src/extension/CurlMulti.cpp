// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/CurlMulti.h"

#include <mutex>
#include <utility>
#include <vector>

#include "extension/ErrorText.h"

namespace brenvik {

namespace {

// A weak reference: the thread does not keep its multi handle alive, so it is freed with the last
// shared_ptr and made again on next use.
thread_local std::weak_ptr<TCurlMulti> currentMulti;

}  // namespace

TCurlMulti::TCurlMulti() {
  static std::once_flag globalInit;
  // Global libcurl setup runs once per process, before the first multi handle is made.
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (!multi_) throw EKaruExtError("Unable to create the HTTP client");
}

TCurlMulti::~TCurlMulti() {
  // Remaining easy handles are detached before cleanup; their transfers get no report.
  for (const auto& entry : transfers_) curl_multi_remove_handle(multi_, entry.first);
  curl_multi_cleanup(multi_);
}

void TCurlMulti::Add(CURL* easy, ICurlTransfer& transfer) {
  const CURLMcode code = curl_multi_add_handle(multi_, easy);
  if (code != CURLM_OK) throw EKaruExtError(curl_multi_strerror(code));
  // Only a pointer is kept: the transfer must stay alive until it is reported or removed.
  transfers_[easy] = &transfer;
}

void TCurlMulti::Remove(CURL* easy) noexcept {
  if (transfers_.erase(easy) > 0) curl_multi_remove_handle(multi_, easy);
}

void TCurlMulti::Perform() {
  if (transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_, &running);
  // Collected first: a report may start or end other transfers.
  std::vector<std::pair<CURL*, CURLcode>> ended;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left))
    if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
  for (const auto& [easy, code] : ended) {
    const auto it = transfers_.find(easy);
    if (it == transfers_.end()) continue;  // removed by an earlier report
    ICurlTransfer* transfer = it->second;
    // The handle is taken out before the report, so the handler may free its easy handle or add it
    // again.
    Remove(easy);
    transfer->TransferDone(code);
  }
}

std::shared_ptr<TCurlMulti> ThreadCurlMulti() {
  auto multi = currentMulti.lock();
  if (!multi) {
    multi = std::make_shared<TCurlMulti>();
    currentMulti = multi;
  }
  return multi;
}

std::shared_ptr<TCurlMulti> ExistingThreadCurlMulti() {
  return currentMulti.lock();
}

}  // namespace brenvik
