// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/SmtpReply.h"

namespace brenvik {

namespace {

bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Not a reply (a line without a code, or a code no reply has, like "000"): a permanent failure.
// A code outside 100..599 must never count as a positive reply.
int32_t ReplyCode(std::string_view line) noexcept {
  if (line.size() < 3 || line[0] < '1' || line[0] > '5' || !IsDigit(line[1]) || !IsDigit(line[2])) return 500;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

std::string_view TSmtpReply::TrimLineEnd(std::string_view line) noexcept {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

TSmtpReply::TLineResult TSmtpReply::AddLine(std::string_view line) {
  if (complete_) {
    text_.clear();
    complete_ = false;
  }
  const size_t separator = text_.empty() ? 0 : 2;
  if (text_.size() + separator + line.size() > kMaxBytes) {
    text_.clear();
    complete_ = true;
    code_ = 500;
    return TLineResult::TooLong;
  }
  if (separator) text_ += "\r\n";
  text_ += line;
  if (line.size() >= 4 && line[3] == '-') return TLineResult::More;
  code_ = ReplyCode(line);
  complete_ = true;
  return TLineResult::Complete;
}

}  // namespace brenvik
