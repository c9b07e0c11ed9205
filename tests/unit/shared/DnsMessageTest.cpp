// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/DnsMessage.h"

#include <gtest/gtest.h>

#include "support/TestDir.h"

namespace brenvik {
namespace {

class DnsMessageTest : public test::TTempDirTest {};

using TBytes = std::vector<uint8_t>;

void Append(TBytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}
void AppendName(TBytes& out, std::string_view name) {
  size_t start = 0;
  while (start < name.size()) {
    size_t dot = name.find('.', start);
    if (dot == std::string_view::npos) dot = name.size();
    out.push_back(static_cast<uint8_t>(dot - start));
    out.insert(out.end(), name.begin() + start, name.begin() + dot);
    start = dot + 1;
  }
  out.push_back(0);
}
// A response header for one question, with the given record counts.
TBytes Response(uint16_t id, int answers, int authority = 0, int additional = 0, int rcode = 0) {
  TBytes m;
  Append(m, {id >> 8, id & 0xFF, 0x81, 0x80 | rcode, 0, 1, 0, answers, 0, authority, 0, additional});
  return m;
}
void AppendQuestion(TBytes& m, std::string_view name, int type) {
  AppendName(m, name);
  Append(m, {0, type, 0, 1});
}
void AppendRecordHead(TBytes& m, int type, int length) {
  Append(m, {0, type, 0, 1, 0, 0, 0x0E, 0x10, 0, length});
}

TEST_F(DnsMessageTest, QueryIsRecursiveWithOneQuestion) {
  const TBytes query = BuildDnsQuery(0xBEEF, "mail.example.test.", kDnsTypeMX);
  TBytes expected;
  Append(expected, {0xBE, 0xEF, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0});
  AppendName(expected, "mail.example.test");
  Append(expected, {0, 15, 0, 1});
  EXPECT_EQ(query, expected);

  for (const std::string& bad : {std::string(), std::string("."), std::string("a..b"), std::string(".a"),
                                 std::string(64, 'x') + ".test"})
    EXPECT_THROW(BuildDnsQuery(1, bad, kDnsTypeA), EDnsError) << bad;
  std::string longName;
  for (int i = 0; i < 5; ++i) longName += std::string(50, 'a') + ".";
  longName += "test";  // 259 bytes on the wire
  EXPECT_THROW(BuildDnsQuery(1, longName, kDnsTypeA), EDnsError);
  EXPECT_NO_THROW(BuildDnsQuery(1, std::string(63, 'x') + ".test", kDnsTypeA));
}

// Found by fuzzing: a name with a zero byte was sent although every answer to it is discarded.
TEST_F(DnsMessageTest, QueryForANameWithAZeroByteIsRefused) {
  EXPECT_THROW(BuildDnsQuery(1, std::string("a\0b.test", 8), kDnsTypeA), EDnsError);
  const TBytes query = BuildDnsQuery(1, "ab.test", kDnsTypeA);
  TDnsMessage parsed;
  EXPECT_EQ(ParseDnsMessage(query.data(), query.size(), parsed), kDnsOk);
  EXPECT_EQ(parsed.QuestionName, "ab.test");
}

TEST_F(DnsMessageTest, ReadsCompressedAnswersOfEveryKind) {
  TBytes m = Response(7, 4, 1, 1);
  AppendQuestion(m, "ex.test", kDnsTypeMX);  // the name starts at offset 12
  // CNAME ex.test -> mx.ex.test (the target compressed onto the question name)
  Append(m, {0xC0, 12});
  AppendRecordHead(m, kDnsTypeCNAME, 5);
  const int mxName = static_cast<int>(m.size());
  Append(m, {2, 'm', 'x', 0xC0, 12});
  // MX 10 mx.ex.test (pointing at the CNAME's data)
  Append(m, {0xC0, 12});
  AppendRecordHead(m, kDnsTypeMX, 4);
  Append(m, {0, 10, 0xC0, mxName});
  // A 127.9.0.1, and a TXT record the reader skips
  Append(m, {0xC0, 12});
  AppendRecordHead(m, kDnsTypeA, 4);
  Append(m, {127, 9, 0, 1});
  Append(m, {0xC0, 12});
  AppendRecordHead(m, 16, 3);
  Append(m, {2, 'h', 'i'});
  // authority NS, additional A
  Append(m, {0xC0, 12});
  AppendRecordHead(m, kDnsTypeNS, 5);
  Append(m, {2, 'n', 's', 0xC0, 12});
  AppendName(m, "ns.ex.test");
  AppendRecordHead(m, kDnsTypeA, 4);
  Append(m, {255, 255, 255, 255});

  TDnsMessage msg;
  ASSERT_EQ(ParseDnsMessage(m.data(), m.size(), msg), kDnsOk);
  EXPECT_EQ(msg.Id, 7);
  EXPECT_TRUE(msg.IsResponse());
  EXPECT_EQ(msg.RCode(), 0);
  EXPECT_EQ(msg.QuestionName, "ex.test");
  EXPECT_EQ(msg.QuestionType, kDnsTypeMX);
  ASSERT_EQ(msg.Answers.size(), 4u);
  EXPECT_EQ(msg.Answers[0].Name, "ex.test");
  EXPECT_EQ(msg.Answers[0].Target, "mx.ex.test");
  EXPECT_EQ(msg.Answers[1].Preference, 10);
  EXPECT_EQ(msg.Answers[1].Target, "mx.ex.test");
  EXPECT_EQ(msg.Answers[2].Address, 0x7F090001u);
  EXPECT_EQ(FormatIPv4(msg.Answers[2].Address), "127.9.0.1");
  EXPECT_EQ(msg.Answers[2].TTL, 3600u);
  EXPECT_EQ(msg.Answers[3].Type, 16);
  ASSERT_EQ(msg.Authority.size(), 1u);
  EXPECT_EQ(msg.Authority[0].Target, "ns.ex.test");
  ASSERT_EQ(msg.Additional.size(), 1u);
  EXPECT_EQ(msg.Additional[0].Name, "ns.ex.test");
  EXPECT_EQ(FormatIPv4(msg.Additional[0].Address), "255.255.255.255");
  EXPECT_FALSE(msg.Truncated);
}

TEST_F(DnsMessageTest, MalformedAndCutMessages) {
  TDnsMessage msg;
  TBytes m = Response(1, 1);
  EXPECT_EQ(ParseDnsMessage(m.data(), m.size(), msg), kDnsErrMalformed);  // 12 bytes
  TBytes two = Response(1, 0);
  two[5] = 2;
  AppendQuestion(two, "a.test", 1);
  EXPECT_EQ(ParseDnsMessage(two.data(), two.size(), msg), kDnsErrMalformed);  // two questions

  // A record cut short ends the reading; the records before it stand.
  AppendQuestion(m, "a.test", 1);
  m[7] = 2;
  Append(m, {0xC0, 12});
  AppendRecordHead(m, kDnsTypeA, 4);
  Append(m, {127, 0, 0, 2});
  Append(m, {0xC0, 12});
  AppendRecordHead(m, kDnsTypeA, 4);
  Append(m, {127, 0});
  ASSERT_EQ(ParseDnsMessage(m.data(), m.size(), msg), kDnsOk);
  EXPECT_TRUE(msg.Truncated);
  ASSERT_EQ(msg.Answers.size(), 1u);
  EXPECT_EQ(FormatIPv4(msg.Answers[0].Address), "127.0.0.2");
}

TEST_F(DnsMessageTest, BadNamesDiscardEveryRecord) {
  TBytes good = Response(1, 2);
  AppendQuestion(good, "a.test", 1);
  Append(good, {0xC0, 12});
  AppendRecordHead(good, kDnsTypeA, 4);
  Append(good, {127, 0, 0, 3});
  TBytes zero = good;
  Append(zero, {2, 'x', 0, 0});  // a zero byte inside a label
  AppendRecordHead(zero, kDnsTypeA, 4);
  Append(zero, {127, 0, 0, 4});
  TDnsMessage msg;
  EXPECT_EQ(ParseDnsMessage(zero.data(), zero.size(), msg), kDnsErrBadName);
  EXPECT_TRUE(msg.Answers.empty());

  TBytes outside = good;
  Append(outside, {0xC0, 0xFF});  // points past the end
  AppendRecordHead(outside, kDnsTypeA, 4);
  Append(outside, {127, 0, 0, 4});
  EXPECT_EQ(ParseDnsMessage(outside.data(), outside.size(), msg), kDnsErrBadName);
}

TEST_F(DnsMessageTest, PointerChainsAndLongNamesAreCutNotRejected) {
  // Labels "a".."k" each followed by a pointer to the next, kept in the data of a TXT record.
  // The A record's name is a pointer to "a": 9 pointers are followed, the tenth ends the name.
  TBytes m = Response(1, 2);
  AppendQuestion(m, "q.test", 1);
  Append(m, {0xC0, 12});
  AppendRecordHead(m, 16, 43);
  const size_t chain = m.size();
  for (int i = 0; i < 11; ++i) {
    Append(m, {1, 'a' + i});
    if (i < 10)
      Append(m, {0xC0, static_cast<int>(chain + 4 * (i + 1))});
    else
      Append(m, {0});
  }
  Append(m, {0xC0, static_cast<int>(chain)});
  AppendRecordHead(m, kDnsTypeA, 4);
  Append(m, {127, 0, 0, 5});
  TDnsMessage msg;
  ASSERT_EQ(ParseDnsMessage(m.data(), m.size(), msg), kDnsOk);
  ASSERT_EQ(msg.Answers.size(), 2u);
  EXPECT_EQ(msg.Answers[1].Name, "a.b.c.d.e.f.g.h.i");
  EXPECT_EQ(FormatIPv4(msg.Answers[1].Address), "127.0.0.5");

  // A name over 255 characters is kept as far as it fits, and the record still reads.
  TBytes l = Response(1, 1);
  AppendQuestion(l, "q.test", 1);
  for (int i = 0; i < 5; ++i) {
    l.push_back(60);
    l.insert(l.end(), 60, static_cast<uint8_t>('a' + i));
  }
  l.push_back(0);
  AppendRecordHead(l, kDnsTypeA, 4);
  Append(l, {127, 0, 0, 6});
  ASSERT_EQ(ParseDnsMessage(l.data(), l.size(), msg), kDnsOk);
  ASSERT_EQ(msg.Answers.size(), 1u);
  EXPECT_EQ(msg.Answers[0].Name.size(), 4 * 61u - 1);
  EXPECT_EQ(FormatIPv4(msg.Answers[0].Address), "127.0.0.6");
}

TEST_F(DnsMessageTest, TypeMnemonics) {
  const std::vector<std::pair<uint16_t, std::string_view>> cases = {
      {1, "A"},     {2, "NS"},     {5, "CNAME"}, {6, "SOA"}, {12, "PTR"}, {15, "MX"}, {16, "TXT"},
      {10, "NULL"}, {252, "AXFR"}, {255, "*"},   {28, ""},   {0, ""},     {99, ""}};
  for (const auto& [type, name] : cases) EXPECT_EQ(DnsTypeMnemonic(type), name) << type;
}

}  // namespace
}  // namespace brenvik
