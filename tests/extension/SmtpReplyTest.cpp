// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/SmtpReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvik {
namespace {

using TResult = TSmtpReply::TLineResult;

TEST(SmtpReplyTest, LinesMakeRepliesWithTheCodeOfTheirLastLine) {
  struct TCase {
    std::vector<std::string> Lines;
    int32_t Code;
    int32_t Error;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {{"250 ok"}, 250, 0, "250 ok"},
      {{"354 go ahead"}, 354, 0, "354 go ahead"},
      {{"250-mx.test", "250-SIZE 1000", "250 8BITMIME"},
       250,
       0,
       "250-mx.test\r\n250-SIZE 1000\r\n250 8BITMIME"},
      {{"550-5.1.1 no", "550 5.1.1 such user"}, 550, 550, "550-5.1.1 no\r\n550 5.1.1 such user"},
      {{"421"}, 421, 421, "421"},
      {{"hello there"}, 500, 500, "hello there"},  // not a reply: a permanent failure
      {{"2x0 ok"}, 500, 500, "2x0 ok"},
      {{"25"}, 500, 500, "25"},
      {{""}, 500, 500, ""},
      {{"abc-def", "250 ok"}, 250, 0, "abc-def\r\n250 ok"},  // the fourth character alone continues
  };
  for (const auto& c : cases) {
    TSmtpReply reply;
    for (size_t i = 0; i + 1 < c.Lines.size(); ++i)
      EXPECT_EQ(reply.AddLine(c.Lines[i]), TResult::More) << c.Lines[i];
    EXPECT_EQ(reply.AddLine(c.Lines.back()), TResult::Complete) << c.Text;
    EXPECT_EQ(reply.Code(), c.Code) << c.Text;
    EXPECT_EQ(reply.Error(), c.Error) << c.Text;
    EXPECT_EQ(reply.Text(), c.Text);
  }
}

// The reply "000 ..." used to give error 0, so a server answering RCPT TO with it had the
// mailbox counted as existing.
TEST(SmtpReplyTest, ACodeNoReplyHasIsAFailureNotAnAcceptance) {
  for (const char* line : {"000 2.0.0 Bye", "099 ok", "000", "600 ok", "999 ok", "0250 ok"}) {
    TSmtpReply reply;
    ASSERT_EQ(reply.AddLine(line), TResult::Complete) << line;
    EXPECT_EQ(reply.Code(), 500) << line;
    EXPECT_EQ(reply.Error(), 500) << line;
  }
  TSmtpReply preliminary;
  preliminary.AddLine("150 later");
  EXPECT_EQ(preliminary.Error(), 150);
}

TEST(SmtpReplyTest, TheNextReplyStartsAfreshAndLineEndsAreTrimmed) {
  TSmtpReply reply;
  EXPECT_EQ(reply.AddLine(TSmtpReply::TrimLineEnd("220-first\r\n")), TResult::More);
  EXPECT_EQ(reply.AddLine(TSmtpReply::TrimLineEnd("220 second\n")), TResult::Complete);
  EXPECT_EQ(reply.Text(), "220-first\r\n220 second");
  EXPECT_EQ(reply.AddLine("550 no"), TResult::Complete);
  EXPECT_EQ(reply.Text(), "550 no");
  EXPECT_EQ(TSmtpReply::TrimLineEnd("\r\n\r\n"), "");
}

// A server that sends continuation lines without end used to grow the reply text until the
// memory ran out (each line was limited, their number was not).
TEST(SmtpReplyTest, EndlessContinuationLinesAreRefusedAtTheLimit) {
  TSmtpReply reply;
  const std::string line = "250-" + std::string(1000, 'x');
  size_t added = 0;
  TResult result = TResult::More;
  while (result == TResult::More && added < 1000) {
    result = reply.AddLine(line);
    ++added;
  }
  EXPECT_EQ(result, TResult::TooLong);
  // Lines are taken while their text (joined by CR LF) fits, and not one more.
  EXPECT_LE((added - 1) * (line.size() + 2) - 2, TSmtpReply::kMaxBytes);
  EXPECT_GT(added * (line.size() + 2) - 2, TSmtpReply::kMaxBytes);
  EXPECT_NE(reply.Error(), 0);
  // A reply exactly at the limit is still taken whole.
  TSmtpReply exact;
  EXPECT_EQ(exact.AddLine("250 " + std::string(TSmtpReply::kMaxBytes - 4, 'y')), TResult::Complete);
  EXPECT_EQ(exact.Text().size(), TSmtpReply::kMaxBytes);
  EXPECT_EQ(exact.AddLine("250 " + std::string(TSmtpReply::kMaxBytes - 3, 'y')), TResult::TooLong);
}

}  // namespace
}  // namespace brenvik
