// SPDX-License-Identifier: GPL-3.0-or-later
// SMTP replies on arbitrary server bytes, cut into lines as the client reads them: a
// completed reply holds exactly the lines sent since the previous one, stays within its
// limit, and its verdict follows its code; the no-mailbox expressions take any reply text.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "extension/SmtpReply.h"
#include "shared/KaruExtSMTPRequest.h"

using namespace brenvik;

namespace {

const TKaruExtSMTPRequest& NoMailboxSettings() {
  static TKaruExtSMTPRequest settings;
  static const bool compiled = settings.SetNoMailboxExpressions(
      {"user unknown", "no such (user|mailbox)", "^55[0-3][ -]5\\.1\\.[0-9]"});
  if (!compiled) fuzz::Fail();
  return settings;
}

void CheckComplete(const TSmtpReply& reply, const std::string& expected, std::string_view lastLine) {
  if (reply.Text() != expected) fuzz::Fail();
  const int32_t code = reply.Code();
  if (code < 100 || code > 599) fuzz::Fail();
  const bool digits = lastLine.size() >= 3 && lastLine.find_first_not_of("0123456789") >= 3;
  if (!digits && code != 500) fuzz::Fail();
  // Only a 2xx or 3xx reply is positive; any other one reports its code.
  if (reply.Error() != (code >= 200 && code < 400 ? 0 : code)) fuzz::Fail();
  NoMailboxSettings().IsNoMailbox(reply.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput in{data, size};
  // Each line is received this many times, so replies can outgrow their limit.
  const int repeat = 1 + in.Take() % 32;
  const std::string_view bytes(reinterpret_cast<const char*>(in.Data), in.Size);
  TSmtpReply reply;
  std::string expected;  // the text the reply must hold, kept the simple way
  bool fresh = true;
  size_t pos = 0;
  // Bytes after the last line feed are never delivered: the client is still waiting for them.
  for (size_t end; (end = bytes.find('\n', pos)) != std::string_view::npos; pos = end + 1) {
    const std::string_view line = TSmtpReply::TrimLineEnd(bytes.substr(pos, end + 1 - pos));
    if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) fuzz::Fail();
    for (int i = 0; i < repeat; ++i) {
      if (fresh) expected.clear();
      if (!fresh) expected += "\r\n";
      expected += line;
      fresh = false;
      switch (reply.AddLine(line)) {
        case TSmtpReply::TLineResult::More:
          if (line.size() < 4 || line[3] != '-') fuzz::Fail();
          break;
        case TSmtpReply::TLineResult::Complete:
          if (expected.size() > TSmtpReply::kMaxBytes || (line.size() >= 4 && line[3] == '-')) fuzz::Fail();
          CheckComplete(reply, expected, line);
          fresh = true;
          break;
        case TSmtpReply::TLineResult::TooLong:
          if (expected.size() <= TSmtpReply::kMaxBytes || reply.Error() == 0) fuzz::Fail();
          fresh = true;
          break;
      }
    }
  }
  return 0;
}
