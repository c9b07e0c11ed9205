// SPDX-License-Identifier: GPL-3.0-or-later
// Response handling without a server: log line, output fields, extraction rules, file names.
#include "extension/HttpResponseOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "extension/ResponseExtractor.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

class HttpResponseOutputTest : public test::TTempDirTest {
 protected:
  std::string Line(const THttpResult& result, const TColumnValues& columns) {
    const THttpResponseOutput output(settings, [this](const std::string& text) { errors.push_back(text); });
    return output.OutputLine(result, columns);
  }

  TKaruExtHTTPResponse settings;
  std::vector<std::string> errors;
};

TEST_F(HttpResponseOutputTest, JsonPaths) {
  const auto document = nlohmann::json::parse(
      R"({"a":{"b":[10,{"c":"deep"}],"s":"text","t":true,"n":null,"f":2.5},"list":[["x"]]})");
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {{"a.s", "text"},     {"a.b[0]", "10"}, {"a.b[1].c", "deep"}, {"a.t", "true"}, {"a.f", "2.5"},
               {"list[0][0]", "x"}, {"a", ""},        {"a.b", ""},          {"a.n", ""},     {"a.b[2]", ""},
               {"a.missing", ""},   {"a.s.x", ""},    {"a.b[x]", ""},       {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(TResponseExtractor::JsonFieldAt(document, c.path), c.expected) << c.path;
}

TEST_F(HttpResponseOutputTest, LogLineQuotesMethodAndUrl) {
  THttpResult result{"GET", "http://h/a?q=\"x\"", 0, 201, "text/plain", "made"};
  EXPECT_EQ(HttpLogLine(result), "ERROR 201 \"GET http://h/a?q=\"\"x\"\"\" 201 4");
  result.StatusCode = 200;
  EXPECT_EQ(HttpLogLine(result), "OK \"GET http://h/a?q=\"\"x\"\"\" 200 4");
  result.Error = 28;
  result.StatusCode = 0;
  result.Body.clear();
  EXPECT_EQ(HttpLogLine(result), "ERROR 28 \"GET http://h/a?q=\"\"x\"\"\" 0 0");
}

// A password in the URL never reaches the log; '@' in the path or query is not user information.
TEST_F(HttpResponseOutputTest, LogLineMasksThePasswordOfTheUrl) {
  const struct {
    const char* Url;
    const char* Logged;
  } cases[] = {
      {"https://ann:s3cret@api.example/v1?k=1", "https://ann:***@api.example/v1?k=1"},
      {"http://ann:p@ss:word@h:8080/", "http://ann:***@h:8080/"},
      {"http://ann@h/x", "http://ann@h/x"},
      {"http://h/a?mail=bob@x.com&p=a:b", "http://h/a?mail=bob@x.com&p=a:b"},
      {"http://h:81/u:v@w", "http://h:81/u:v@w"},
      {"no scheme:x@y", "no scheme:x@y"},
      {"http://", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlForLog(c.Url), c.Logged) << c.Url;
  const THttpResult result{"GET", "https://ann:s3cret@h/", 0, 200, "text/plain", ""};
  EXPECT_EQ(HttpLogLine(result).find("s3cret"), std::string::npos) << HttpLogLine(result);
}

TEST_F(HttpResponseOutputTest, OutputFields) {
  const TColumnValues columns = {"c1", "c2", "c3"};
  THttpResult ok{"GET", "u", 0, 200, "application/json", R"({"id":5,"o":{}})"};
  THttpResult failed{"GET", "u", 0, 404, "text/html", "<html></html>"};
  settings.SetOutColumns("1,3");
  settings.ExtractRules = {"JSON:id", "other", "JSON:o", "json:id"};
  EXPECT_EQ(Line(ok, columns), "c1,c3,5,");  // the object gives an empty field; unknown prefixes none
  EXPECT_EQ(Line(failed, columns), "");      // a failure without the HTTP log writes nothing

  settings.OutHTTPLog = true;
  const std::regex logged(
      R"(c1,c3,ERROR_404,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z),404,13,,)");
  EXPECT_TRUE(std::regex_match(Line(failed, columns), logged)) << Line(failed, columns);

  // No columns, no log, one empty extraction: nothing to write.
  settings.OutHTTPLog = false;
  settings.SetOutColumns("");
  settings.ExtractRules = {"JSON:missing"};
  EXPECT_EQ(Line(ok, columns), "");
  settings.ExtractRules = {"JSON:missing", "JSON:id"};
  EXPECT_EQ(Line(ok, columns), ",5");
  EXPECT_TRUE(errors.empty());
}

TEST_F(HttpResponseOutputTest, BadBodiesAreLogged) {
  settings.ExtractRules = {"JSON:a", "XML:/r"};
  THttpResult array{"GET", "u", 0, 200, "application/json", "[1,2]"};
  EXPECT_EQ(Line(array, {"c"}), ",");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Bad JSON. Error -1");
  EXPECT_EQ(errors[1].rfind("Bad XML. ", 0), 0u) << errors[1];
  errors.clear();
  THttpResult broken{"GET", "u", 0, 200, "application/json", "{\"a\":"};
  Line(broken, {});
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].rfind("Bad JSON. [json.exception.parse_error", 0), 0u) << errors[0];
}

TEST_F(HttpResponseOutputTest, SavedBodyNamesAndErrors) {
  const struct {
    const char* type;
    const char* extension;
  } cases[] = {{"text/html; charset=utf-8", ".html"},
               {"text/xml", ".xml"},
               {"application/json", ".xml"},
               {"application/xml", ".txt"},
               {"", ".txt"}};
  for (const auto& c : cases) EXPECT_EQ(ResponseFileExtension(c.type), c.extension) << c.type;

  settings.OutputDir = Path("responses").string();  // without a final "/"
  std::filesystem::create_directories(settings.OutputDir);
  const THttpResponseOutput output(settings, [this](const std::string& text) { errors.push_back(text); });
  const THttpResult result{"GET", "u", 0, 200, "application/json", "{}"};
  const std::string first = output.SaveBody(result);
  const std::string second = output.SaveBody(result);  // quite likely the same millisecond
  EXPECT_NE(first, second);
  EXPECT_TRUE(std::regex_match(std::filesystem::path(first).filename().string(),
                               std::regex(std::to_string(getpid()) + R"(_\d{4}(_\d\d){5}_\d{3}\.xml)")))
      << first;
  EXPECT_EQ(test::ReadFile(first), "{}");
  EXPECT_EQ(test::ReadFile(second), "{}");

  settings.OutputDir = Path("no such dir").string();
  EXPECT_EQ(output.SaveBody(result), "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Unable create file \"" + settings.OutputDir + "/", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("\": No such file or directory"), std::string::npos) << errors[0];
}

TEST_F(HttpResponseOutputTest, IsoTimeOffset) {
  const auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123));
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(Iso8601Local(time), "2023-11-14T22:13:20.123Z");
  setenv("TZ", "XST-05:30", 1);
  tzset();
  EXPECT_EQ(Iso8601Local(time), "2023-11-15T03:43:20.123+05:30");
  setenv("TZ", "XST+03", 1);
  tzset();
  EXPECT_EQ(Iso8601Local(time), "2023-11-14T19:13:20.123-03:00");
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace brenvik
