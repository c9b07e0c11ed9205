// SPDX-License-Identifier: GPL-3.0-or-later
// How the resolver reads answers, good and broken: none of the broken ones may crash it.
#include <gtest/gtest.h>

#include "netverify/DnsResolver.h"
#include "support/DnsBytes.h"

namespace brenvik {
namespace {

using test::TDnsBytes;

int32_t Parse(const TDnsBytes& message, std::string_view name, std::vector<TDnsRecord>& records,
              TPendingQueryTable* table = nullptr) {
  return ParseDnsAnswer(message.Bytes().data(), message.size(), name, records, table);
}

TEST(DnsAnswer, KeepsINRecordsOfTypesANSAndMXFromEverySectionInOrder) {
  TDnsBytes m(1, 0x8180, 1, 2, 1, 1);
  m.Question("d.test", 15).MX("d.test", 5, "mx.d.test");
  m.Name("d.test").RecordHead(16, 3).Byte(2).Byte('h').Byte('i');  // TXT: skipped
  m.Name("d.test")
      .RecordHead(2, static_cast<uint16_t>(TDnsBytes::EncodedLength("ns.d.test")))
      .Name("ns.d.test");
  m.A("mx.d.test", 127, 0, 22, 9);
  std::vector<TDnsRecord> records;
  ASSERT_EQ(Parse(m, "d.test", records), kDnsOk);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Type, kDnsTypeMX);
  EXPECT_EQ(records[0].Preference, 5);
  EXPECT_EQ(records[0].Target, "mx.d.test");
  EXPECT_EQ(records[1].Type, kDnsTypeNS);
  EXPECT_EQ(records[1].Target, "ns.d.test");
  EXPECT_EQ(records[2].Name, "mx.d.test");
  EXPECT_EQ(FormatIPv4(records[2].Address), "127.0.22.9");
}

TEST(DnsAnswer, ErrorCodes) {
  std::vector<TDnsRecord> records;
  // Response code 3: the name does not exist.
  TDnsBytes nx(1, 0x8183, 1, 0);
  nx.Question("d.test", 15);
  EXPECT_EQ(Parse(nx, "d.test", records), kDnsErrNameNotExist);
  TDnsBytes refused(1, 0x8185, 1, 0);
  refused.Question("d.test", 15);
  EXPECT_EQ(Parse(refused, "d.test", records), kDnsErrRCodeBase + 5);
  // A good answer without any record the resolver keeps.
  TDnsBytes empty(1, 0x8180, 1, 0);
  empty.Question("d.test", 15);
  EXPECT_EQ(Parse(empty, "d.test", records), kDnsErrNoRecord);
  // Class CH records are not used.
  TDnsBytes chaos(1, 0x8180, 1, 1);
  chaos.Question("d.test", 1).Name("d.test").RecordHead(1, 4, 3).Put16(0).Put16(0);
  EXPECT_EQ(Parse(chaos, "d.test", records), kDnsErrNoRecord);
  // Too short, and two questions.
  TDnsBytes tiny(1, 0x8180, 1, 0);
  EXPECT_EQ(Parse(tiny, "d.test", records), kDnsErrMalformed);
  TDnsBytes two(1, 0x8180, 2, 0);
  two.Question("d.test", 15).Question("d.test", 15);
  EXPECT_EQ(Parse(two, "d.test", records), kDnsErrMalformed);
}

TEST(DnsAnswer, BrokenMessagesNeverCrash) {
  std::vector<TDnsRecord> records;
  // A record cut off in its data: the records before it stand.
  TDnsBytes cut(1, 0x8180, 1, 2);
  cut.Question("d.test", 15).MX("d.test", 1, "mx.d.test").Name("d.test").RecordHead(15, 40).Put16(1);
  ASSERT_EQ(Parse(cut, "d.test", records), kDnsOk);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Target, "mx.d.test");
  // Only a cut record: nothing kept.
  TDnsBytes onlyCut(1, 0x8180, 1, 1);
  onlyCut.Question("d.test", 15).Name("d.test").RecordHead(1, 4).Byte(1);
  EXPECT_EQ(Parse(onlyCut, "d.test", records), kDnsErrNoRecord);
  // A zero byte inside a label of an exchange name: bad name, every record dropped.
  TDnsBytes zero(1, 0x8180, 1, 2);
  zero.Question("d.test", 15).MX("d.test", 1, "mx.d.test");
  zero.Name("d.test").RecordHead(15, 2 + 6).Put16(1).Byte(4).Byte('m').Byte(0).Byte('x').Byte('y').Byte(0);
  EXPECT_EQ(Parse(zero, "d.test", records), kDnsErrBadName);
  EXPECT_TRUE(records.empty());
  // A compression pointer to itself: the name ends after nine jumps, without error.
  TDnsBytes loop(1, 0x8180, 1, 1);
  loop.Question("d.test", 15).Name("d.test").RecordHead(15, 4).Put16(1);
  loop.Pointer(static_cast<uint16_t>(loop.size()));
  ASSERT_EQ(Parse(loop, "d.test", records), kDnsOk);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Target, "");
  // A pointer past the end of the message.
  TDnsBytes wild(1, 0x8180, 1, 1);
  wild.Question("d.test", 15).Name("d.test").RecordHead(15, 4).Put16(1).Pointer(0x3FFF);
  EXPECT_EQ(Parse(wild, "d.test", records), kDnsErrBadName);
  // Every prefix of a good answer: no crash, and never a success with a made-up record.
  TDnsBytes good(1, 0x8180, 1, 1, 0, 1);
  good.Question("d.test", 15).MX("d.test", 1, "mx.d.test").A("mx.d.test", 127, 0, 22, 1);
  for (size_t length = 0; length < good.size(); ++length) {
    const int32_t result = ParseDnsAnswer(good.Bytes().data(), length, "d.test", records, nullptr);
    if (result == kDnsOk) {
      for (const TDnsRecord& record : records)
        EXPECT_TRUE(record.Target == "mx.d.test" || record.Name == "mx.d.test") << length;
    }
  }
}

TEST(DnsAnswer, LongNamesAreCutAt255CharactersWithoutError) {
  std::string longName;
  for (int i = 0; i < 5; ++i) longName += std::string(60, static_cast<char>('a' + i)) + ".";
  longName += "test";  // 309 characters
  TDnsBytes m(1, 0x8180, 1, 1);
  m.Question("d.test", 15).MX("d.test", 1, longName);
  std::vector<TDnsRecord> records;
  ASSERT_EQ(Parse(m, "d.test", records), kDnsOk);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_LE(records[0].Target.size(), 255u);
  EXPECT_EQ(records[0].Target, longName.substr(0, 4 * 61 - 1));
}

TEST(DnsAnswer, AnAnswerForAnotherNameIsParkedForTheQueryThatAskedForIt) {
  TPendingQueryTable table;
  const auto mine = table.Add("mine.test");
  const auto other = table.Add("other.test");
  TDnsBytes m(7, 0x8180, 1, 1);
  m.Question("other.test", 15).MX("other.test", 1, "mx.other.test");
  std::vector<TDnsRecord> records;
  EXPECT_EQ(Parse(m, "mine.test", records, &table), kDnsErrMalformed);
  std::vector<uint8_t> parked;
  EXPECT_FALSE(table.Take(mine, parked));
  ASSERT_TRUE(table.Take(other, parked));
  EXPECT_EQ(parked, m.Bytes());
  // The question name is compared exactly: another letter case is another query.
  TDnsBytes upper(7, 0x8180, 1, 1);
  upper.Question("MINE.test", 15).MX("MINE.test", 1, "mx.test");
  EXPECT_EQ(Parse(upper, "mine.test", records, &table), kDnsErrMalformed);
  table.Remove(mine);
  table.Remove(other);
}

TEST(DnsResolver, RefusesOtherTypesAndAnEmptyServerList) {
  std::vector<TDnsRecord> records;
  EXPECT_EQ(DnsQueryRecords("d.test", kDnsTypeCNAME, {0x7F001601}, -1, 100, records), kDnsErrInvalidArgument);
  EXPECT_EQ(DnsQueryRecords("d.test", kDnsTypeMX, {}, -1, 100, records), kDnsErrInvalidArgument);
}

}  // namespace
}  // namespace brenvik
