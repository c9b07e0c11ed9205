// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <memory>
#include <unordered_map>

namespace brenvik {

// Told when its transfer has ended.
class ICurlTransfer {
 public:
  // `code` is CURLE_OK when a response was received.
  virtual void TransferDone(CURLcode code) = 0;

 protected:
  ~ICurlTransfer() = default;
};

// The libcurl multi handle of one thread: every HTTP request started on the thread runs in it,
// and the thread's checkers drive it without waiting (Perform), so all its events run on that
// thread.
class TCurlMulti {
 public:
  TCurlMulti();
  ~TCurlMulti();
  TCurlMulti(const TCurlMulti&) = delete;
  TCurlMulti& operator=(const TCurlMulti&) = delete;

  // Starts `easy`; `transfer` hears of its end unless it is removed first. Raises
  // EKaruExtError when libcurl refuses it.
  void Add(CURL* easy, ICurlTransfer& transfer);
  // Takes `easy` out (no report follows). Unknown handles are ignored.
  void Remove(CURL* easy) noexcept;
  // Runs every transfer as far as it can go without waiting, then reports the ended ones.
  void Perform();
  size_t Count() const noexcept { return transfers_.size(); }

 private:
  CURLM* multi_;
  std::unordered_map<CURL*, ICurlTransfer*> transfers_;
};

// The multi handle of the calling thread, created on first use and shared by the requests of
// the thread; freed with the last of them.
std::shared_ptr<TCurlMulti> ThreadCurlMulti();
// The calling thread's multi handle when one exists, else null (pumps need not create one).
std::shared_ptr<TCurlMulti> ExistingThreadCurlMulti();

}  // namespace brenvik
