// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtImpl.h"

#include <gtest/gtest.h>

#include <system_error>

#include "extension/AsyncChecker.h"
#include "extension/ErrorText.h"
#include "support/KaruTestHost.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::TExtensionDriver;
using test::TKaruTestHost;

class KaruExtImplTest : public test::TTempDirTest {
 protected:
  TKaruExtImpl& Impl() { return *static_cast<TKaruExtImpl*>(ext.Get()); }

  TKaruTestHost host;
  TExtensionDriver ext{TKaruExtImpl::Create(&host)};
};

TEST_F(KaruExtImplTest, SettingsReachTheRecordsByPrefix) {
  EXPECT_EQ(ext->Initialize(), 0);
  EXPECT_EQ(ext.Set("DNSRequest.Servers", "127.0.1.1\r\n127.0.1.2\r\n"), 0);
  EXPECT_EQ(Impl().FDNSRequest.DNSServers, (TLineList{"127.0.1.1", "127.0.1.2"}));
  EXPECT_EQ(ext.Set("DNSRequest.OutDNSLog", "1"), 0);
  EXPECT_TRUE(Impl().FDNSRequest.OutDNSLog);
  EXPECT_EQ(ext.Set("DNSRequest.OutDNSLog", "true"), 0);
  EXPECT_FALSE(Impl().FDNSRequest.OutDNSLog);
  EXPECT_EQ(ext.Set("DNSRequest.RequestType", "dnsReqMX"), 0);
  EXPECT_EQ(Impl().FDNSRequest.RequestType, dnsReqMX);
  EXPECT_EQ(ext.Set("DNSRequest.RequestType", "dnsreqmx"), 0);  // other case: the default
  EXPECT_EQ(Impl().FDNSRequest.RequestType, dnsReqA);

  EXPECT_EQ(ext.Set("HTTPRequest.RequestMethod", "4"), 0);
  EXPECT_EQ(ext.Set("HTTPRequest.RequestMethod", "7"), 1);
  EXPECT_EQ(Impl().FHTTPRequest.RequestMethod, rmDELETE);
  EXPECT_EQ(ext.Set("HTTPResponse.OutColumns", "3-5,1"), 0);
  EXPECT_EQ(Impl().FHTTPResponse.OutColumns(), "1,3-5");
  EXPECT_EQ(ext.Set("SMTPRequest.TimeoutConnect", "x"), 0);
  EXPECT_EQ(Impl().FSMTPRequest.TimeoutConnect, 0);

  // No known prefix, another case, or a key the record does not know: not accepted.
  EXPECT_EQ(ext.Set("Other.Key", "1"), 1);
  EXPECT_EQ(ext.Set("dnsrequest.Servers", "127.0.0.9"), 1);
  EXPECT_EQ(ext.Set("DNSRequest.Server", "127.0.0.9"), 1);
  EXPECT_EQ(Impl().FDNSRequest.DNSServers.size(), 2u);
}

TEST_F(KaruExtImplTest, HostRecordsCrossAsKeyValueText) {
  // The program's own records sent with SetExtSettings arrive field for field.
  TKaruExtHTTPRequest request;
  request.RequestMethod = rmPUT;
  request.RequestURL = "http://127.0.0.1:8080/api?x=1";
  request.BodyType = btRaw;
  request.RawBodyType = rbtXML;
  request.Params = {"a={%COLUMN1%}", "b=2"};
  request.Headers = {"X-Key: v"};
  request.Raw = {"<r>", "</r>"};
  TKaruExtHTTPResponse response;
  response.SetOutColumns("2,4-6");
  response.OutHTTPLog = true;
  response.ExtractRules = {"JSON:data.id"};
  response.OutputDir = "out dir";
  response.OutResponse = true;
  TKaruExtSMTPRequest smtp;
  smtp.FromAddresses = {"me@x.test::127.0.0.1:1080"};
  smtp.HeloType = heloIP;
  smtp.TimeoutCheck = 42;
  smtp.OutFailReason = true;
  for (IKaruExtSerializable* record :
       std::initializer_list<IKaruExtSerializable*>{&request, &response, &smtp})
    EXPECT_EQ(record->SetExtSettings(ext.Get()), 0);

  const TKaruExtHTTPRequest& r = Impl().FHTTPRequest;
  EXPECT_EQ(r.RequestMethod, rmPUT);
  EXPECT_EQ(r.RequestURL, request.RequestURL);
  EXPECT_EQ(r.BodyType, btRaw);
  EXPECT_EQ(r.RawBodyType, rbtXML);
  EXPECT_EQ(r.Params, request.Params);
  EXPECT_EQ(r.Headers, request.Headers);
  EXPECT_EQ(r.Raw, request.Raw);
  const TKaruExtHTTPResponse& p = Impl().FHTTPResponse;
  EXPECT_EQ(p.OutColumns(), "2,4-6");
  EXPECT_TRUE(p.OutHTTPLog);
  EXPECT_EQ(p.ExtractRules, response.ExtractRules);
  EXPECT_EQ(p.OutputDir, "out dir");
  EXPECT_TRUE(p.OutResponse);
  const TKaruExtSMTPRequest& s = Impl().FSMTPRequest;
  EXPECT_EQ(s.FromAddresses, smtp.FromAddresses);
  EXPECT_EQ(s.HeloType, heloIP);
  EXPECT_EQ(s.TimeoutCheck, 42);
  EXPECT_TRUE(s.OutFailReason);

  // The extension's records read a key only through ReadFromSetting's UTF-16 form, too.
  EXPECT_TRUE(Impl().FDNSRequest.ReadFromSetting(u"DNSRequest.Servers", u"127.0.0.1"));
  EXPECT_FALSE(Impl().FDNSRequest.ReadFromSetting(u"SMTPRequest.Quit", u"1"));
}

TEST_F(KaruExtImplTest, IdleRightAfterBeginSource) {
  EXPECT_EQ(ext->IsIdle(), 1);
  EXPECT_EQ(ext->Terminate(), 0);
  EXPECT_TRUE(Impl().Terminated());
  EXPECT_EQ(ext->BeginSource(u"list.txt"), 0);
  EXPECT_FALSE(Impl().Terminated());
  EXPECT_EQ(ext->IsIdle(), 1);
  EXPECT_EQ(ext->AsyncCheckProcessMessages(ext.Checker()), 0);
}

TEST_F(KaruExtImplTest, LinesThatStartNoCheck) {
  ext.Set("SMTPRequest.OutSMTPLog", "1");
  ext.Set("DNSRequest.OutDNSLog", "1");
  EXPECT_EQ(ext.StartEmailCheck(""), 1);  // nothing to report for an empty line
  EXPECT_EQ(ext.StartDomainCheck(""), 1);
  EXPECT_EQ(host.Logs, (std::vector<std::string>{"Empty source line", "Empty source line"}));
  EXPECT_TRUE(host.Completions.empty());

  EXPECT_EQ(ext.StartEmailCheck("no-at-sign,1"), 1);
  EXPECT_EQ(ext.StartEmailCheck(",user@x.test"), 1);  // an empty first column has no "@"
  ASSERT_EQ(host.Completions.size(), 2u);
  EXPECT_EQ(host.Completions[0].Line, "no-at-sign,1");
  EXPECT_EQ(host.Completions[0].Code, -2);
  EXPECT_EQ(host.Completions[1].Line, ",user@x.test");
  EXPECT_EQ(host.Logs.back(), "Bad email");

  // With the fail reason on, the line carries the code and message.
  ext.Set("SMTPRequest.OutFailReason", "1");
  EXPECT_EQ(ext.StartEmailCheck("nobody"), 1);
  EXPECT_EQ(host.Completions.back().Line, "nobody,ERROR-2,Bad email");
  EXPECT_EQ(ext->IsIdle(), 1);
}

TEST_F(KaruExtImplTest, DomainCheckThatCannotStartIsReportedOnce) {
  // No DNS server configured, then a server that is no address, then a name that cannot be
  // asked: each is logged as an error and reported once with -3, and nothing stays running.
  ext.Set("SMTPRequest.OutFailReason", "1");
  EXPECT_EQ(ext.StartDomainCheck("a.test"), 1);
  ext.Set("DNSRequest.Servers", "not-an-address");
  EXPECT_EQ(ext.StartDomainCheck("b.test,x"), 1);
  ext.Set("DNSRequest.Servers", "127.0.0.1");
  EXPECT_EQ(ext.StartDomainCheck("bad..name"), 1);
  ASSERT_EQ(host.Completions.size(), 3u);
  EXPECT_EQ(host.Completions[0].Line, "a.test,ERROR-3,Invalid DNS server address \"\".");
  EXPECT_EQ(host.Completions[1].Line, "b.test,x,ERROR-3,Invalid DNS server address \"not-an-address\".");
  EXPECT_EQ(host.Completions[2].Line, "bad..name,ERROR-3,Bad domain name.");
  for (const auto& completion : host.Completions) EXPECT_EQ(completion.Code, -3);
  EXPECT_EQ(host.Errors,
            (std::vector<std::string>{"Invalid DNS server address \"\".",
                                      "Invalid DNS server address \"not-an-address\".", "Bad domain name."}));
  EXPECT_TRUE(ext.PumpUntilIdle(std::chrono::milliseconds(0)));
  EXPECT_EQ(host.Completions.size(), 3u);
}

TEST_F(KaruExtImplTest, FailReasonKeepsTheReplyOnOneLine) {
  ext.Set("SMTPRequest.OutFailReason", "1");
  Impl().VerifyCompleted(u"a@x.test,1", 550, "550-first line\r\n550 second line\r\n");
  Impl().VerifyCompleted(u"b@x.test", -6, "Timed out");
  Impl().VerifyCompleted(u"c@x.test", 0, "No error");
  ext.Set("SMTPRequest.OutFailReason", "0");
  Impl().VerifyCompleted(u"d@x.test", -4, "550 no");
  ASSERT_EQ(host.Completions.size(), 4u);
  EXPECT_EQ(host.Completions[0].Line, "a@x.test,1,ERROR+550,550-first line 550 second line ");
  EXPECT_EQ(host.Completions[0].Code, 550);
  EXPECT_EQ(host.Completions[1].Line, "b@x.test,ERROR-6,Timed out");
  EXPECT_EQ(host.Completions[2].Line, "c@x.test");
  EXPECT_EQ(host.Completions[3].Line, "d@x.test");
  EXPECT_EQ(host.Completions[3].Code, -4);
}

TEST_F(KaruExtImplTest, CheckTimeLimitRule) {
  const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
      // TimeoutCheck, TimeoutConnect, limit
      {0, 0, 30},  {0, -5, 30}, {0, 1, 11}, {0, 5, 15},  {0, 9, 19},
      {0, 10, 20}, {0, 15, 30}, {7, 15, 7}, {-1, 3, 13},
  };
  for (const auto& [check, connect, limit] : cases) {
    TKaruExtSMTPRequest settings;
    settings.TimeoutCheck = check;
    settings.TimeoutConnect = connect;
    EXPECT_EQ(TKaruExtImpl::CheckTimeLimit(settings), limit) << check << " " << connect;
  }
}

TEST_F(KaruExtImplTest, CheckersAndQuitRequests) {
  // A checker is bound to its thread; a null place frees the new checker at once.
  EXPECT_EQ(ext->AsyncCheckInit(nullptr), 0);
  EXPECT_EQ(ext->AsyncCheckClose(nullptr), 0);
  IKaruExtension::TChecker second = nullptr;
  ASSERT_EQ(ext->AsyncCheckInit(&second), 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ext->AsyncCheckProcessMessages(second), 0);
  static_cast<TAsyncChecker*>(second)->PostQuit();
  EXPECT_EQ(ext->AsyncCheckProcessMessages(second), KARU_E_ABORT);
  EXPECT_EQ(ext->AsyncCheckProcessMessages(ext.Checker()), 0);  // the other checker goes on
  EXPECT_EQ(ext->AsyncCheckClose(second), 0);
}

TEST_F(KaruExtImplTest, ErrorTexts) {
  const auto text = [](auto error) { return FormatErrorText(std::make_exception_ptr(error)); };
  EXPECT_EQ(text(std::runtime_error("Bad from address")), "Bad from address.");
  EXPECT_EQ(text(std::runtime_error("Already.")), "Already.");
  EXPECT_EQ(text(std::runtime_error("Two lines\n")), "Two lines\n");
  EXPECT_EQ(text(std::runtime_error("")), "Unknown error.");
  EXPECT_EQ(text(std::system_error(std::make_error_code(std::errc::connection_refused))),
            std::make_error_code(std::errc::connection_refused).message() + ".");
  std::string longText(1022, 'x');
  longText += "\xc3\xa9yyy";
  const std::string cut = text(std::runtime_error(longText));
  EXPECT_EQ(cut, std::string(1022, 'x'));  // never inside a character
  EXPECT_EQ(text(std::runtime_error(std::string(2000, 'z'))).size(), 1023u);
  EXPECT_EQ(FormatErrorText(std::make_exception_ptr(42)), "Unknown error.");
}

}  // namespace
}  // namespace brenvik
