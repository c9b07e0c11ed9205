// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP requests of the extension (StartAPIRequest) against a real nginx on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>

#include "extension/KaruExtImpl.h"
#include "net/LoopbackHttp.h"
#include "support/KaruTestHost.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using namespace std::chrono_literals;
using test::TExtensionDriver;
using test::TKaruTestHost;

class HttpClientTest : public test::TTempDirTest {
 protected:
  // Each case gets its own nginx and an empty responses directory, which is where saved bodies go.
  void SetUp() override {
    TTempDirTest::SetUp();
    server.emplace(Path("nginx"));
    std::filesystem::create_directories(Path("responses"));
    ext.Set("HTTPResponse.OutputDir", Path("responses").string());
    ext->BeginSource(u"input.txt");
  }

  // Lines are given as UTF-8 and passed to the extension as UTF-16.
  int32_t Start(std::string_view line) { return ext->StartAPIRequest(Utf8ToUtf16(line).c_str()); }
  // Starts one request per line and pumps until all have ended.
  void Run(const std::vector<std::string>& lines) {
    // A failed ASSERT here leaves only Run, and the calling case goes on.
    for (const auto& line : lines) ASSERT_EQ(Start(line), 0) << line;
    ASSERT_TRUE(ext.PumpUntilIdle(20s));
  }
  // The one saved response body.
  std::string SavedBody() {
    // Exactly one saved file is expected. With none, the body is empty and the expectation reports
    // it.
    const auto files = test::ListDir(Path("responses"));
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : test::ReadFile(Path("responses") / files.front());
  }
  bool Logged(const std::string& line) const {
    return std::count(host.Logs.begin(), host.Logs.end(), line) > 0;
  }

  std::optional<test::TNginx> server;
  TKaruTestHost host;
  TExtensionDriver ext{TKaruExtImpl::Create(&host)};
};

TEST_F(HttpClientTest, GetWithQueryAndCustomHeaders) {
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/echo?"));
  // "{%COLUMN2%} x" becomes "a b x", and the query sends it percent-encoded as a%20b%20x.
  ext.Set("HTTPRequest.Params", "q={%COLUMN2%} x\r\nn=1\r\n");
  ext.Set("HTTPRequest.Headers",
          "User-Agent: Brenvik-Test/{%COLUMN1%}\r\nX-Dropped:nospace\r\nX-Kept: {%COLUMN9%}end\r\n");
  ext.Set("HTTPResponse.OutColumns", "*");
  ext.Set("HTTPResponse.OutResponse", "1");
  Run({"id7,a b"});

  const std::string url = server->HttpURL("/echo?q=a%20b%20x&n=1");
  // The OK log line ends with the status and the body size, checked here against the saved body.
  EXPECT_TRUE(Logged("OK \"GET " + url + "\" 200 " + std::to_string(SavedBody().size())))
      << ::testing::PrintToString(host.Logs);
  EXPECT_EQ(host.Outputs, (std::vector<std::string>{"id7,a b"}));
  const std::string echoed = SavedBody();
  EXPECT_NE(echoed.find("GET /echo?q=a%20b%20x&n=1 HTTP/1.1\r\n"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("User-Agent: Brenvik-Test/id7\r\n"), std::string::npos) << echoed;
  // The configured User-Agent replaces the default one instead of being sent alongside it.
  EXPECT_EQ(echoed.find("Mozilla"), std::string::npos) << echoed;  // replaced, not sent twice
  EXPECT_EQ(echoed.find("X-Dropped"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("X-Kept: end\r\n"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("Accept: */*\r\n"), std::string::npos) << echoed;
  // A GET sends no body and no content type.
  EXPECT_EQ(echoed.find("Content-Type"), std::string::npos) << echoed;
}

TEST_F(HttpClientTest, BodiesOfEveryKind) {
  // Judging by the request lines expected below, method 1 is POST, 2 PUT, 3 PATCH and 4 DELETE.
  // Body type 2 is a form, 1 multipart, 3 raw and 0 none.
  const struct {
    const char* method;
    const char* bodyType;
    const char* rawType;
    std::vector<std::string> expected;
  } cases[] = {
      {"1",
       "2",
       "0",  // POST, form
       {"POST /echo?k=1 HTTP/1.1\r\n", "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n",
        "\r\n\r\nname=a+b&v=a+b+c"}},
      {"1",
       "1",
       "0",  // POST, multipart: values are sent as typed
       {"Content-Type: multipart/form-data; boundary=", "Content-Disposition: form-data; name=\"name\"\r\n",
        "Content-Type: text/plain; charset=UTF-8\r\n\r\na b\r\n--",
        "Content-Disposition: form-data; name=\"v\"\r\nContent-Type: text/plain; "
        "charset=UTF-8\r\n\r\n{%COLUMN1%}\r\n"}},
      {"2",
       "3",
       "1",  // PUT, raw JSON with placeholders
       {"PUT /echo?k=1 HTTP/1.1\r\n", "Content-Type: application/json; charset=UTF-8\r\n",
        "\r\n\r\n{\"v\": \"a b c\"}\r\n[x]\r\n"}},
      {"3", "3", "3", {"PATCH /echo?k=1 HTTP/1.1\r\n", "Content-Type: application/xml; charset=UTF-8\r\n"}},
      {"4", "0", "0", {"DELETE /echo?k=1 HTTP/1.1\r\n", "Content-Length: 0\r\n"}},
  };
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/echo?k=1"));
  // The form body shows only "name" and "v", so the entry with an empty name is not sent. Form
  // spaces become '+'.
  ext.Set("HTTPRequest.Params", "name=a b\r\nv={%COLUMN1%}\r\n=no name\r\n");
  ext.Set("HTTPRequest.Raw", "{\"v\": \"{%COLUMN1%}\"}\r\n[x]\r\n");
  ext.Set("HTTPResponse.OutResponse", "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The directory is emptied for each case so SavedBody sees only that case's response.
    std::filesystem::remove_all(Path("responses"));
    std::filesystem::create_directories(Path("responses"));
    ext.Set("HTTPRequest.RequestMethod", c.method);
    ext.Set("HTTPRequest.BodyType", c.bodyType);
    ext.Set("HTTPRequest.RawBodyType", c.rawType);
    Run({"a b c"});
    const std::string echoed = SavedBody();
    for (const auto& part : c.expected)
      EXPECT_NE(echoed.find(part), std::string::npos) << part << "\n" << echoed;
  }
  EXPECT_TRUE(host.Errors.empty()) << ::testing::PrintToString(host.Errors);
}

TEST_F(HttpClientTest, JsonAndXmlExtraction) {
  // Output column 2 comes first, then one field per extraction rule in rule order.
  ext.Set("HTTPResponse.OutColumns", "2");
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/json"));
  ext.Set("HTTPResponse.ExtractRules",
          "JSON:data.id\r\nJSON:data.name\r\nJSON:data.items[1]\r\nJSON:data\r\nJSON:ok\r\nJSON:none\r\n");
  Run({"one,two"});
  EXPECT_EQ(host.Outputs, (std::vector<std::string>{"two,42,a b,two,,true,"}));

  host.Outputs.clear();
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/xml"));
  // The bare element path and the malformed expression each yield an empty field, and the line is
  // still written.
  ext.Set("HTTPResponse.ExtractRules",
          "XML:/r/item[2]/@id\r\nXML:/r/item/text()\r\nXML:/r/item\r\nXML:((bad\r\n");
  Run({"one,two"});
  EXPECT_EQ(host.Outputs, (std::vector<std::string>{"two,8,seven,,"}));

  // A JSON array is not an object: logged, fields empty, the line still written.
  host.Outputs.clear();
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/array"));
  ext.Set("HTTPResponse.ExtractRules", "JSON:a\r\n");
  Run({"one,two"});
  EXPECT_EQ(host.Outputs, (std::vector<std::string>{"two,"}));
  // The array response produces exactly one error, "Bad JSON. Error -1".
  EXPECT_EQ(host.Errors, (std::vector<std::string>{"Bad JSON. Error -1"}));
}

TEST_F(HttpClientTest, StatusOtherThan200IsAFailure) {
  ext.Set("HTTPResponse.OutColumns", "1");
  ext.Set("HTTPResponse.ExtractRules", "JSON:id\r\n");
  ext.Set("HTTPResponse.OutResponse", "1");
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/created"));
  Run({"c1"});
  // Any status other than 200 is logged as ERROR with that status, and nothing is written or
  // saved.
  EXPECT_TRUE(Logged("ERROR 201 \"GET " + server->HttpURL("/created") + "\" 201 4"));
  EXPECT_TRUE(host.Outputs.empty());
  EXPECT_TRUE(test::ListDir(Path("responses")).empty());  // only a success saves its body

  // With OutHTTPLog set, a failure writes a line as well: input column, ERROR_<status>, time,
  // status, size and a trailing empty field.
  ext.Set("HTTPResponse.OutHTTPLog", "1");
  for (const char* path : {"/created", "/missing"}) {
    ext.Set("HTTPRequest.RequestURL", server->HttpURL(path));
    Run({"c1"});
  }
  ASSERT_EQ(host.Outputs.size(), 2u);
  // The pattern matches an ISO 8601 time with milliseconds and either an offset or Z.
  const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z))";
  EXPECT_TRUE(std::regex_match(host.Outputs[0], std::regex("c1,ERROR_201," + time + ",201,4,")))
      << host.Outputs[0];
  EXPECT_TRUE(std::regex_match(host.Outputs[1], std::regex("c1,ERROR_404," + time + ",404,\\d+,")))
      << host.Outputs[1];
}

TEST_F(HttpClientTest, JsonResponseSavedAsXml) {
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/json"));
  ext.Set("HTTPResponse.OutResponse", "1");
  Run({"x"});
  const auto files = test::ListDir(Path("responses"));
  ASSERT_EQ(files.size(), 1u);
  // Saved names are pid_yyyy_mm_dd_hh_mm_ss_mmm.xml, using .xml even for a JSON body.
  EXPECT_TRUE(
      std::regex_match(files[0], std::regex(std::to_string(getpid()) + R"(_\d{4}(_\d\d){5}_\d{3}\.xml)")))
      << files[0];
  // rfind at position 0 tests whether the saved body starts with the given prefix.
  EXPECT_EQ(SavedBody().rfind("{\"data\":{\"id\":42", 0), 0u);
}

TEST_F(HttpClientTest, HttpsIsVerified) {
  ext.Set("HTTPRequest.RequestURL", server->HttpsURL("/json"));
  ext.Set("HTTPResponse.OutColumns", "1");
  ext.Set("HTTPResponse.ExtractRules", "JSON:data.id\r\n");
  // The system's store does not know the test CA: refused before anything is sent.
  Run({"no-ca"});
  // libcurl error 60 is logged with zero status and size, and no output line is written.
  EXPECT_TRUE(Logged("ERROR 60 \"GET " + server->HttpsURL("/json") + "\" 0 0"))
      << ::testing::PrintToString(host.Logs);
  EXPECT_TRUE(host.Outputs.empty());
  ASSERT_FALSE(host.Errors.empty());

  // Trusting the test CA lets "with-ca" succeed. The earlier refused line wrote nothing because
  // OutHTTPLog is off.
  ext.Set("HTTPRequest.CAFile", server->CAFile().string());
  Run({"with-ca"});
  // Verification off accepts the unknown CA too.
  ext.Set("HTTPRequest.CAFile", "");
  ext.Set("HTTPRequest.VerifyTLS", "0");
  Run({"unverified"});
  EXPECT_EQ(host.Outputs, (std::vector<std::string>{"with-ca,42", "unverified,42"}));
}

TEST_F(HttpClientTest, SilentServerEndsByTimeoutAndByTerminate) {
  ext.Set("HTTPRequest.RequestURL", server->HttpURL("/slow"));
  // A one-second idle limit ends the request with libcurl error 28.
  ext.Set("HTTPRequest.TimeoutIdle", "1");
  ext.Set("HTTPResponse.OutColumns", "1");
  ext.Set("HTTPResponse.OutHTTPLog", "1");
  Run({"timed"});
  EXPECT_TRUE(Logged("ERROR 28 \"GET " + server->HttpURL("/slow") + "\" 0 0"))
      << ::testing::PrintToString(host.Logs);
  ASSERT_EQ(host.Outputs.size(), 1u);
  EXPECT_EQ(host.Outputs[0].rfind("timed,ERROR_28,", 0), 0u) << host.Outputs[0];

  ext.Set("HTTPRequest.TimeoutIdle", "0");  // no limit: only Stop ends it
  ASSERT_EQ(Start("stopped"), 0);
  // With no idle limit, the request is still open after 1.5 s, and only Terminate ends it, with
  // error 42.
  EXPECT_FALSE(ext.PumpUntilIdle(1500ms));
  ext->Terminate();
  ASSERT_TRUE(ext.PumpUntilIdle(2s));
  EXPECT_TRUE(Logged("ERROR 42 \"GET " + server->HttpURL("/slow") + "\" 0 0"))
      << ::testing::PrintToString(host.Logs);
  ASSERT_EQ(host.Outputs.size(), 2u);
  EXPECT_EQ(host.Outputs[1].rfind("stopped,ERROR_42,", 0), 0u) << host.Outputs[1];
}

TEST_F(HttpClientTest, TransportErrorsAreReported) {
  // Nothing listens on port 1 of the loopback address: refused at once.
  ext.Set("HTTPRequest.RequestURL", "http://127.0.2.1:1/x");
  ext.Set("HTTPResponse.OutHTTPLog", "1");
  Run({"a"});
  EXPECT_TRUE(Logged("ERROR 7 \"GET http://127.0.2.1:1/x\" 0 0")) << ::testing::PrintToString(host.Logs);
  ASSERT_EQ(host.Outputs.size(), 1u);
  // No OutColumns is set, so the failure line begins with the ERROR field and no input column.
  EXPECT_EQ(host.Outputs[0].rfind("ERROR_7,", 0), 0u);
  ASSERT_EQ(host.Errors.size(), 1u);  // libcurl's own text
}

}  // namespace
}  // namespace brenvik
