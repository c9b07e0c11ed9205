// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtHTTPCli.h"

#include "extension/ErrorText.h"
#include "extension/HttpResponseOutput.h"
#include "extension/KaruExtImpl.h"
#include "extension/MultipartFormWriter.h"

namespace brenvik {

namespace {

const char* MethodName(TRequestMethod method) {
  switch (method) {
    case rmGET:
      return "GET";
    case rmPOST:
      return "POST";
    case rmPUT:
      return "PUT";
    case rmPATCH:
      return "PATCH";
    case rmDELETE:
      return "DELETE";
  }
  return nullptr;
}

const char* RawContentType(TRawBodyType type) {
  switch (type) {
    case rbtJSON:
      return "application/json; charset=UTF-8";
    case rbtHTML:
      return "text/html; charset=UTF-8";
    case rbtXML:
      return "application/xml; charset=UTF-8";
    case rbtText:
      break;
  }
  return "text/plain; charset=UTF-8";
}

constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=UTF-8";

template <class TValue>
void SetOption(CURL* easy, CURLoption option, TValue value) {
  const CURLcode code = curl_easy_setopt(easy, option, value);
  if (code != CURLE_OK) throw EKaruExtError(curl_easy_strerror(code));
}

}  // namespace

TKaruExtHTTPCli::TKaruExtHTTPCli(TKaruExtImpl* owner, TColumnValues srcColumns)
    : SrcColumns(std::move(srcColumns)), owner_(owner), multi_(ThreadCurlMulti()) {
  easy_ = curl_easy_init();
  if (!easy_) throw EKaruExtError("Unable to create the HTTP client");
}

TKaruExtHTTPCli::~TKaruExtHTTPCli() {
  multi_->Remove(easy_);
  curl_easy_cleanup(easy_);
  curl_slist_free_all(headerList_);
}

void TKaruExtHTTPCli::Start() {
  const TKaruExtHTTPRequest& request = owner_->FHTTPRequest;
  const char* method = MethodName(request.RequestMethod);
  if (!method) throw EKaruExtError("Unsupported HTTP request method");
  Method = method;
  // The template URL itself never gets placeholders; only a GET carries the parameters.
  URL = request.RequestMethod == rmGET ? BuildGetURL(request.RequestURL, request.Params, SrcColumns)
                                       : request.RequestURL;
  std::string contentType;
  BuildBody(request, contentType);
  for (const std::string& line : request.Headers) {
    std::string header = SubstituteColumns(line, SrcColumns);
    if (!header.empty()) Headers.push_back(std::move(header));
  }
  SetOptions(request, contentType);
  multi_->Add(easy_, *this);
}

void TKaruExtHTTPCli::BuildBody(const TKaruExtHTTPRequest& request, std::string& contentType) {
  switch (request.BodyType) {
    case btNone:
      contentType = kFormContentType;
      break;
    case btMultiPartForm: {
      TMultipartFormWriter writer;
      for (const std::string& line : request.Params) {
        const size_t equals = line.find('=');
        const std::string_view name = std::string_view(line).substr(0, equals);
        if (name.empty()) continue;
        // Form fields are sent as typed: no placeholders.
        writer.AddField(name, equals == std::string::npos ? std::string_view()
                                                          : std::string_view(line).substr(equals + 1));
      }
      contentType = writer.ContentType();
      sendBody_ = writer.Finish();
      break;
    }
    case btForm:
      contentType = kFormContentType;
      sendBody_ = BuildFormBody(request.Params, SrcColumns);
      break;
    case btRaw:
      contentType = RawContentType(request.RawBodyType);
      for (const std::string& line : request.Raw) sendBody_ += SubstituteColumns(line, SrcColumns) + "\r\n";
      break;
  }
}

std::vector<std::string> TKaruExtHTTPCli::PreparedHeaders(const std::string& contentType) const {
  std::vector<std::string> lines;
  lines.reserve(3);
  lines.emplace_back("Accept: */*");
  lines.emplace_back(std::string("User-Agent: ") + kUserAgent);
  if (Method != "GET") lines.emplace_back("Content-Type: " + contentType);
  return lines;
}

void TKaruExtHTTPCli::SetOptions(const TKaruExtHTTPRequest& request, const std::string& contentType) {
  std::vector<std::string> lines = MergeHeaderLines(PreparedHeaders(contentType), Headers);
  // libcurl would add "Expect: 100-continue" to larger bodies and wait for the server.
  lines.push_back("Expect:");
  for (const std::string& line : lines) {
    curl_slist* appended = curl_slist_append(headerList_, line.c_str());
    if (!appended) throw std::bad_alloc();
    headerList_ = appended;
  }
  SetOption(easy_, CURLOPT_URL, URL.c_str());
  SetOption(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  SetOption(easy_, CURLOPT_PROXY, "");  // straight to the server, whatever the environment says
  SetOption(easy_, CURLOPT_NOSIGNAL, 1L);
  SetOption(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  SetOption(easy_, CURLOPT_HTTPHEADER, headerList_);
  SetOption(easy_, CURLOPT_ERRORBUFFER, errorText_);
  SetOption(easy_, CURLOPT_WRITEFUNCTION, &TKaruExtHTTPCli::ReceiveData);
  SetOption(easy_, CURLOPT_WRITEDATA, static_cast<void*>(this));
  if (request.RequestMethod == rmGET) {
    SetOption(easy_, CURLOPT_HTTPGET, 1L);
  } else {
    SetOption(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sendBody_.size()));
    SetOption(easy_, CURLOPT_POSTFIELDS, sendBody_.c_str());
    if (request.RequestMethod != rmPOST) SetOption(easy_, CURLOPT_CUSTOMREQUEST, Method.c_str());
  }
  if (request.TimeoutConnect > 0)
    SetOption(easy_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.TimeoutConnect));
  if (request.TimeoutIdle > 0) {
    SetOption(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    SetOption(easy_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.TimeoutIdle));
  }
  SetOption(easy_, CURLOPT_SSL_VERIFYPEER, request.VerifyTLS ? 1L : 0L);
  SetOption(easy_, CURLOPT_SSL_VERIFYHOST, request.VerifyTLS ? 2L : 0L);
  if (!request.CAFile.empty()) SetOption(easy_, CURLOPT_CAINFO, request.CAFile.c_str());
}

size_t TKaruExtHTTPCli::ReceiveData(char* data, size_t size, size_t count, void* self) {
  try {
    static_cast<TKaruExtHTTPCli*>(self)->received_.append(data, size * count);
    return size * count;
  } catch (...) {
    return 0;  // libcurl ends the transfer with a write error
  }
}

void TKaruExtHTTPCli::TransferDone(CURLcode code) {
  const auto self = shared_from_this();  // the owner's list may hold the last reference
  if (code != CURLE_OK && owner_) owner_->LogError(errorText_[0] ? errorText_ : curl_easy_strerror(code));
  HandleResponse(static_cast<int32_t>(code));
}

void TKaruExtHTTPCli::Abort() {
  if (done_) return;
  const auto self = shared_from_this();
  multi_->Remove(easy_);
  if (owner_) owner_->LogError("Request aborted: " + Method + " " + UrlForLog(URL));
  HandleResponse(CURLE_ABORTED_BY_CALLBACK);
}

void TKaruExtHTTPCli::HandleResponse(int32_t error) {
  if (done_) return;
  done_ = true;
  try {
    if (owner_) {
      THttpResult result;
      result.Method = Method;
      result.URL = URL;
      result.Error = error;
      long status = 0;
      char* contentType = nullptr;
      if (error == 0) {
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &contentType);
      }
      result.StatusCode = static_cast<int32_t>(status);
      if (contentType) result.ContentType = contentType;
      result.Body = std::move(received_);
      owner_->Log(HttpLogLine(result));
      TKaruExtImpl* owner = owner_;
      const THttpResponseOutput output(owner->FHTTPResponse,
                                       [owner](const std::string& text) { owner->LogError(text); });
      const std::string line = output.OutputLine(result, SrcColumns);
      if (!line.empty()) owner->WriteOutput(line);
    }
  } catch (...) {
    if (owner_) owner_->LogError(FormatErrorText(std::current_exception()));
  }
  Finish();
}

void TKaruExtHTTPCli::Finish() noexcept {
  if (owner_) owner_->RemoveCli(this);
}

void TKaruExtHTTPCli::Detach() noexcept {
  owner_ = nullptr;
  done_ = true;
  multi_->Remove(easy_);
}

}  // namespace brenvik
