// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brenvik {

// Assembles the lines of one SMTP reply as the server sends them ("250-first", "250-more",
// "250 last"): a line whose fourth character is '-' continues the reply, any other line ends
// it. The server is not trusted: the text kept is bounded, and a line that does not start
// with a reply code (three digits, the first 1 to 5) counts as a permanent failure.
class TSmtpReply {
 public:
  // The most reply text (lines and their separators) one reply may bring.
  static constexpr size_t kMaxBytes = 65536;

  enum class TLineResult { More, Complete, TooLong };

  // The line without the CR and LF bytes at its end.
  static std::string_view TrimLineEnd(std::string_view line) noexcept;

  // Adds one received line (trimmed). More: the reply goes on; Complete: Code(), Error() and
  // Text() describe the reply until the next line starts a new one; TooLong: the reply
  // exceeds kMaxBytes and is dropped (the connection cannot be trusted any more).
  TLineResult AddLine(std::string_view line);

  // Of the last complete reply: the code of its last line, 100..599 (500 when that is not a reply).
  int32_t Code() const noexcept { return code_; }
  // 0 for a positive reply (2xx or 3xx), the reply code otherwise.
  int32_t Error() const noexcept { return code_ / 100 == 2 || code_ / 100 == 3 ? 0 : code_; }
  // Its lines joined by CR LF.
  const std::string& Text() const noexcept { return text_; }

 private:
  std::string text_;
  int32_t code_ = 0;
  bool complete_ = true;
};

}  // namespace brenvik
