// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "extension/HttpRequestText.h"
#include "shared/KaruExtHTTPResponse.h"

namespace brenvik {

// What one finished request gives the response handling.
struct THttpResult {
  std::string Method;  // "GET", "POST", ...
  std::string URL;
  int32_t Error = 0;  // transport error code; 0 when a response was received
  int32_t StatusCode = 0;
  std::string ContentType;
  std::string Body;

  // The request's outcome: the transport error, else 0 for status 200 and the status code for
  // any other (every status but 200 counts as a failure).
  int32_t Outcome() const noexcept { return Error != 0 ? Error : (StatusCode == 200 ? 0 : StatusCode); }
};

// The log line of a finished request: "OK" or "ERROR <code>", the quoted method and URL
// (inner quotes doubled, a password in it masked), the status code and the received byte count.
std::string HttpLogLine(const THttpResult& result);
// `url` fit for the log: a password in its user information ("scheme://user:password@host")
// becomes "***"; everything else is kept.
std::string UrlForLog(std::string_view url);
// `time` as local ISO 8601 with milliseconds and the offset ("+02:00", or "Z" at zero).
std::string Iso8601Local(std::chrono::system_clock::time_point time);
// ".html" for text/html, ".xml" for text/xml and application/json, else ".txt".
std::string ResponseFileExtension(std::string_view contentType);

// Turns a finished request into its output line and saved body, by the response settings.
class THttpResponseOutput {
 public:
  using TErrorSink = std::function<void(const std::string&)>;

  THttpResponseOutput(const TKaruExtHTTPResponse& settings, TErrorSink onError)
      : settings_(settings), onError_(std::move(onError)) {}

  // The output line (fields joined by ","; empty: nothing to write). Saves the body on
  // success when asked to; extraction and file errors go to the error sink.
  std::string OutputLine(const THttpResult& result, const TColumnValues& columns) const;
  // Writes the body to a new file in OutputDir named after the process and the local time;
  // returns its name, or "" after reporting why it could not be written.
  std::string SaveBody(const THttpResult& result) const;

 private:
  const TKaruExtHTTPResponse& settings_;
  TErrorSink onError_;
};

}  // namespace brenvik
