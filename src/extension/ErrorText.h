// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace brenvik {

// An error the extension raises itself (its text is reported as the check's result).
class EKaruExtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of a caught error as checks report it: the message with "." appended unless it
// already ends with "." or a line feed, cut to 1023 bytes (on a character boundary). An error
// without a message gives the system's description of its code, or of the error kind.
std::string FormatErrorText(const std::exception_ptr& error);

// The text with every line break (CR LF, CR or LF) replaced by a blank, so that a server
// reply stays on one log or result line.
std::string OneLineText(const std::string& text);

}  // namespace brenvik
