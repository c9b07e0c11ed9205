// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brenvik {

std::string OSErrorText(int code) {
  // Code 0 means no error number is known, so a fixed general message replaces both the code and
  // the system's text.
  if (code == 0) return "A call to an OS function failed";
  char buffer[64];
  // The header line ends in CR LF, so ExceptionText with skipFirstLine can drop it and keep only
  // the system's description.
  std::snprintf(buffer, sizeof buffer, "System Error.  Code: %d.\r\n", code);
  return std::string(buffer) + std::strerror(code);
}

void RaiseOSError(int code) {
  throw EOSError(code, OSErrorText(code));
}

void RaiseOSError(int code, const std::string& fileName) {
  if (fileName.empty()) RaiseOSError(code);
  throw EOSError(code, OSErrorText(code) + "\r\n" + fileName);
}

void RaiseLastOSError() {
  RaiseOSError(errno);
}

std::string ExceptionText(const std::exception& error, bool skipFirstLine) {
  constexpr size_t kMaxText = 1023;
  std::string text = error.what();
  if (text.size() > kMaxText) text.resize(kMaxText);
  if (skipFirstLine) {
    const auto pos = text.find("\r\n");
    // The cut is made only when text follows the break: for "A\r\n" the whole text is kept rather
    // than an empty string.
    if (pos != std::string::npos && pos + 2 < text.size()) text.erase(0, pos + 2);
  }
  return text;
}

std::string ExceptionText(const std::exception_ptr& error, bool skipFirstLine) {
  try {
    // Rethrowing is the only way to reach the stored exception; a null pointer skips the throw and
    // gives an empty string.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return ExceptionText(e, skipFirstLine);
  } catch (...) {
    return "Unknown error";
  }
  return {};
}

}  // namespace brenvik
