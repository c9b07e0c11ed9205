// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace brenvik {

// Error that ends an operation; its message is shown to the user after the clean-up ran.
class EBrenvikError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operating-system call failed. The message is "System Error.  Code: %d.\r\n%s".
class EOSError : public EBrenvikError {
 public:
  EOSError(int code, const std::string& message) : EBrenvikError(message), code_(code) {}
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

// Formats the text of an operating-system error for `code` (an errno value).
std::string OSErrorText(int code);

// Raises EOSError for `code`; code 0 gives "A call to an OS function failed".
[[noreturn]] void RaiseOSError(int code);
// Raises EOSError for `code`, naming the file the call was about on a line of its own.
[[noreturn]] void RaiseOSError(int code, const std::string& fileName);
// Raises EOSError for the current errno.
[[noreturn]] void RaiseLastOSError();

// The exception's message, at most 1023 characters; with `skipFirstLine`, the text after the
// first "\r\n" when something follows it.
std::string ExceptionText(const std::exception& error, bool skipFirstLine = false);
std::string ExceptionText(const std::exception_ptr& error, bool skipFirstLine = false);

}  // namespace brenvik
