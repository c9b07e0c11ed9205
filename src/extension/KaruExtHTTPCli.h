// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

#include "extension/CurlMulti.h"
#include "extension/HttpRequestText.h"
#include "extension/KaruExtCli.h"
#include "shared/KaruExtHTTPRequest.h"

namespace brenvik {

// One HTTP request of "Call API": built from the request template and one source line's
// columns, run by the calling thread's libcurl multi handle, and, when it ends, reported
// through the owner (log line, output line, saved body). It leaves the owner's list once the
// response is handled.
class TKaruExtHTTPCli final : public TKaruExtTask, private ICurlTransfer {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/97.0.4692.71 Safari/537.36";

  TKaruExtHTTPCli(TKaruExtImpl* owner, TColumnValues srcColumns);
  ~TKaruExtHTTPCli() override;
  TKaruExtHTTPCli(const TKaruExtHTTPCli&) = delete;
  TKaruExtHTTPCli& operator=(const TKaruExtHTTPCli&) = delete;

  // Builds the request from the owner's template and starts it. Raises EKaruExtError
  // ("Unsupported HTTP request method", a libcurl refusal); nothing is reported then.
  void Start();
  // Ends a request in flight as a failed one (reported with CURLE_ABORTED_BY_CALLBACK).
  void Abort();
  void Detach() noexcept override;

  const TColumnValues SrcColumns;
  std::vector<std::string> Headers;  // the template's header lines after substitution
  std::string Method;
  std::string URL;

 private:
  // The lines the client sends unless a custom line replaces them.
  std::vector<std::string> PreparedHeaders(const std::string& contentType) const;
  void BuildBody(const TKaruExtHTTPRequest& request, std::string& contentType);
  void SetOptions(const TKaruExtHTTPRequest& request, const std::string& contentType);
  void TransferDone(CURLcode code) override;
  void HandleResponse(int32_t error);
  void Finish() noexcept;
  static size_t ReceiveData(char* data, size_t size, size_t count, void* self);

  TKaruExtImpl* owner_;
  std::shared_ptr<TCurlMulti> multi_;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::string sendBody_;
  std::string received_;
  char errorText_[CURL_ERROR_SIZE] = {};
  bool done_ = false;
};

}  // namespace brenvik
