// SPDX-License-Identifier: GPL-3.0-or-later
// The own resolver against real and scripted DNS servers on 127.0.22.x.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/runtime/Event.h"
#include "net/LoopbackDns.h"
#include "net/verify/VerifyServers.h"
#include "netverify/DnsResolver.h"
#include "netverify/NetSocket.h"
#include "support/DnsBytes.h"

namespace brenvik {
namespace {

using test::TDnsBytes;

// Parses a dotted literal for the server lists below; a parse failure fails the test.
uint32_t Ip(const char* text) {
  uint32_t address = 0;
  EXPECT_TRUE(ParseIPv4(text, address)) << text;
  return address;
}

// An MX answer to `query` (same id and question) naming `exchange`.
std::vector<uint8_t> MXAnswer(const std::vector<uint8_t>& query, const std::string& exchange) {
  // Reuses the query's id and question so the resolver takes the answer as its own, and adds one
  // MX record with preference 10.
  TDnsMessage parsed;
  EXPECT_EQ(ParseDnsMessage(query.data(), query.size(), parsed), kDnsOk);
  TDnsBytes answer(parsed.Id, 0x8180, 1, 1);
  answer.Question(parsed.QuestionName, parsed.QuestionType).MX(parsed.QuestionName, 10, exchange);
  return answer.Bytes();
}

// The parse result is not checked; the helper is only used on queries the resolver itself sent.
std::string QuestionOf(const std::vector<uint8_t>& query) {
  TDnsMessage parsed;
  ParseDnsMessage(query.data(), query.size(), parsed);
  return parsed.QuestionName;
}

// The silent server comes first in the list and receives exactly one query; the answer then comes
// from dnsmasq. With only the silent server the call returns the time-out error and leaves the
// records empty.
TEST(ResolverNet, AsksTheServersInOrderUntilOneAnswers) {
  test::TDnsmasq dns("127.0.22.1", {"--mx-host=good.test,mx.good.test,10"});
  test::TSilentUdpServer silent("127.0.22.2");
  std::vector<TDnsRecord> records;
  ASSERT_EQ(DnsQueryRecords("good.test", kDnsTypeMX, {Ip("127.0.22.2"), Ip("127.0.22.1")}, -1, 300, records),
            kDnsOk);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Target, "mx.good.test");
  EXPECT_EQ(silent.ReceivedCount(), 1);
  // Only the silent server: the time-out error.
  EXPECT_EQ(DnsQueryRecords("good.test", kDnsTypeMX, {Ip("127.0.22.2")}, -1, 200, records), kNetErrTimeout);
  EXPECT_TRUE(records.empty());
}

// Once the first server reports that the name does not exist, the call ends with that error, and
// the second server is never asked.
TEST(ResolverNet, ANameThatDoesNotExistEndsTheQueryWithoutAskingFurtherServers) {
  test::TDnsmasq dns("127.0.22.1", {});
  test::TSilentUdpServer silent("127.0.22.2");
  std::vector<TDnsRecord> records;
  EXPECT_EQ(
      DnsQueryRecords("missing.test", kDnsTypeMX, {Ip("127.0.22.1"), Ip("127.0.22.2")}, -1, 2000, records),
      kDnsErrNameNotExist);
  EXPECT_EQ(silent.ReceivedCount(), 0);
}

// To one query the script sends five junk bytes, then a well-formed answer with id 1 for another
// name, then the real answer. The call must ignore the first two and return the third.
TEST(ResolverNet, BrokenAndForeignDatagramsDoNotEndTheWait) {
  test::TScriptedUdpServer server(
      "127.0.22.3", [](const std::vector<uint8_t>& query, const sockaddr_in& peer) {
        TDnsBytes foreign(1, 0x8180, 1, 1);
        foreign.Question("someone-else.test", 15).MX("someone-else.test", 1, "mx.else.test");
        return std::vector<test::TScriptedUdpServer::TReply>{
            {peer, {1, 2, 3, 4, 5}}, {peer, foreign.Bytes()}, {peer, MXAnswer(query, "mx.right.test")}};
      });
  std::vector<TDnsRecord> records;
  ASSERT_EQ(DnsQueryRecords("right.test", kDnsTypeMX, {Ip("127.0.22.3")}, -1, 3000, records), kDnsOk);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Target, "mx.right.test");
}

// Two threads query the same server at once. Each answer arrives on the other query's socket, and
// each call must still return the host for its own name.
TEST(ResolverNet, AnAnswerThatReachedAnotherQueryStillServesItsOwn) {
  // The server waits for both queries, then sends each answer to the other query's socket.
  std::mutex lock;
  std::vector<std::pair<std::vector<uint8_t>, sockaddr_in>> held;
  test::TScriptedUdpServer server(
      "127.0.22.3", [&](const std::vector<uint8_t>& query, const sockaddr_in& peer) {
        const std::lock_guard guard(lock);
        held.emplace_back(query, peer);
        std::vector<test::TScriptedUdpServer::TReply> replies;
        if (held.size() == 2) {
          replies.push_back({held[1].second, MXAnswer(held[0].first, "mx." + QuestionOf(held[0].first))});
          replies.push_back({held[0].second, MXAnswer(held[1].first, "mx." + QuestionOf(held[1].first))});
        }
        return replies;
      });
  // Starts at -1, not kDnsOk, so a call that never stored its result fails the check.
  int32_t results[2] = {-1, -1};
  std::vector<TDnsRecord> records[2];
  const char* names[2] = {"a.test", "b.test"};
  std::thread other(
      [&] { results[1] = DnsQueryRecords(names[1], kDnsTypeMX, {Ip("127.0.22.3")}, -1, 1500, records[1]); });
  results[0] = DnsQueryRecords(names[0], kDnsTypeMX, {Ip("127.0.22.3")}, -1, 1500, records[0]);
  other.join();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(results[i], kDnsOk) << names[i];
    ASSERT_EQ(records[i].size(), 1u);
    EXPECT_EQ(records[i][0].Target, std::string("mx.") + names[i]);
  }
}

// The stop event is set after 200 ms. The query itself would otherwise wait 600 s, and the call
// still reports kNetErrTimeout.
TEST(ResolverNet, TheStopEventCutsTheWaitShort) {
  test::TSilentUdpServer silent("127.0.22.2");
  TEvent stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.Set();
  });
  std::vector<TDnsRecord> records;
  // Without the stop event this query would outlast the test's time limit.
  EXPECT_EQ(DnsQueryRecords("good.test", kDnsTypeMX, {Ip("127.0.22.2")}, stop.Fd(), 600000, records),
            kNetErrTimeout);
  stopper.join();
}

}  // namespace
}  // namespace brenvik
