// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/HttpResponseOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "extension/ResponseExtractor.h"

namespace brenvik {

namespace {

// Splits the time into whole seconds for localtime_r and the milliseconds left over; localtime_r
// fills the caller's tm rather than shared storage.
std::tm LocalTime(std::chrono::system_clock::time_point time, int& millis) {
  const auto sinceEpoch = time.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count());
  if (millis < 0) millis += 1000;
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// Doubles each quote and wraps the text in quotes: say "hi" becomes "say ""hi""".
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Writes all of `data` to a new file; on failure returns the errno.
int WriteNewFile(const std::string& name, std::string_view data) {
  // O_EXCL makes an existing name fail with EEXIST instead of being overwritten; SaveBody relies
  // on this to pick another name.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  size_t done = 0;
  int error = 0;
  while (done < data.size()) {
    const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0) {
      // A write interrupted by a signal is retried, and a short write continues from where it
      // stopped.
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(written);
  }
  // A close failure is reported only when no write error came first.
  if (::close(fd) != 0 && error == 0) error = errno;
  // A file that could not be written completely is removed.
  if (error != 0) ::unlink(name.c_str());
  return error;
}

}  // namespace

std::string UrlForLog(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const size_t hostStart = scheme + 3;
  const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
  // The last '@' before the end of the host part is taken, so an '@' in the path or query is not
  // mistaken for the user separator.
  const size_t at = url.rfind('@', hostEnd - 1);
  if (at == std::string_view::npos || at < hostStart) return std::string(url);
  const size_t colon = url.find(':', hostStart);
  if (colon == std::string_view::npos || colon > at) return std::string(url);
  std::string masked(url.substr(0, colon + 1));
  masked += "***";
  masked += url.substr(at);
  return masked;
}

std::string HttpLogLine(const THttpResult& result) {
  const int32_t outcome = result.Outcome();
  std::string line = outcome == 0 ? "OK" : "ERROR " + std::to_string(outcome);
  line += ' ' + Quoted(result.Method + ' ' + UrlForLog(result.URL));
  line += ' ' + std::to_string(result.StatusCode) + ' ' + std::to_string(result.Body.size());
  return line;
}

std::string Iso8601Local(std::chrono::system_clock::time_point time) {
  int millis = 0;
  const std::tm local = LocalTime(time, millis);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
  std::string iso = text;
  // tm_gmtoff holds seconds east of UTC; 7200 seconds give 120 minutes and the suffix +02:00,
  // while a zero offset gives Z.
  long offset = local.tm_gmtoff / 60;
  if (offset == 0) return iso + 'Z';
  iso += offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  std::snprintf(text, sizeof text, "%02ld:%02ld", offset / 60, offset % 60);
  return iso + text;
}

std::string ResponseFileExtension(std::string_view contentType) {
  // The tests look for substrings, so a type with parameters such as "text/html; charset=utf-8"
  // still matches; text/html is tested first, and anything unmatched gets .txt.
  if (contentType.find("text/html") != std::string_view::npos) return ".html";
  if (contentType.find("text/xml") != std::string_view::npos ||
      contentType.find("application/json") != std::string_view::npos)
    return ".xml";
  return ".txt";
}

std::string THttpResponseOutput::OutputLine(const THttpResult& result, const TColumnValues& columns) const {
  const int32_t outcome = result.Outcome();
  // A failed result with OutHTTPLog off gets no columns, no log fields and no extracted fields, so
  // its line is empty.
  const bool withColumns = outcome == 0 || settings_.OutHTTPLog;
  std::vector<std::string> fields;
  if (withColumns) {
    // Column numbers in OutputColumns count from 1, matching i.
    for (size_t i = 1; i <= columns.size(); ++i)
      if (settings_.OutputAllColumns || settings_.OutputColumns.IndexOf(static_cast<int32_t>(i)) >= 0)
        fields.push_back(columns[i - 1]);
  }
  if (settings_.OutHTTPLog) {
    fields.push_back(outcome == 0 ? "OK" : "ERROR_" + std::to_string(outcome));
    fields.push_back(Iso8601Local(std::chrono::system_clock::now()));
    fields.push_back(std::to_string(result.StatusCode));
    fields.push_back(std::to_string(result.Body.size()));
  }
  // Only a successful, non-empty body is saved; the file name is not used here, and a failure is
  // reported through onError_.
  if (outcome == 0 && settings_.OutResponse && !result.Body.empty()) SaveBody(result);
  if (withColumns && !settings_.ExtractRules.empty()) {
    // Parsed only for a successful response: a failed one gives empty fields.
    const std::string_view body = outcome == 0 ? std::string_view(result.Body) : std::string_view();
    const TResponseExtractor extractor(body, settings_.ExtractRules, onError_);
    for (std::string& field : extractor.Fields(settings_.ExtractRules)) fields.push_back(std::move(field));
  }
  std::string line;
  // Fields are joined with commas as they are, with no quoting added.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  return line;
}

std::string THttpResponseOutput::SaveBody(const THttpResult& result) const {
  int millis = 0;
  const std::tm local = LocalTime(std::chrono::system_clock::now(), millis);
  char stamp[64];
  // The name is the process id, then the local date and time down to milliseconds, each part
  // separated by '_', followed by the extension chosen from the content type.
  std::snprintf(stamp, sizeof stamp, "%ld_%04d_%02d_%02d_%02d_%02d_%02d_%03d", static_cast<long>(getpid()),
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, millis);
  std::string dir = settings_.OutputDir;
  // An empty OutputDir leaves a relative name, so the file is created in the current directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string extension = ResponseFileExtension(result.ContentType);
  std::string name = dir + stamp + extension;
  // Two responses within one millisecond would share a name: the later one gets a number
  // instead of overwriting the earlier one's file.
  int error = WriteNewFile(name, result.Body);
  // Up to 999 numbered names (stamp_1 to stamp_999) are tried while the name already exists; any
  // other error stops the loop at once.
  for (int n = 1; error == EEXIST && n < 1000; ++n) {
    name = dir + stamp + '_' + std::to_string(n) + extension;
    error = WriteNewFile(name, result.Body);
  }
  if (error == 0) return name;
  onError_("Unable create file \"" + name + "\": " + std::strerror(error));
  return {};
}

}  // namespace brenvik
