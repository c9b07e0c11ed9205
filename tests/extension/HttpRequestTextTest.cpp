// SPDX-License-Identifier: GPL-3.0-or-later
// The request texts built from the request template: placeholders, query, form body, headers.
#include "extension/HttpRequestText.h"

#include <gtest/gtest.h>

#include "extension/ErrorText.h"
#include "extension/MultipartFormWriter.h"

namespace brenvik {
namespace {

const TColumnValues kColumns = {"alpha", "b c", "x@y.test"};

TEST(HttpRequestTextTest, Placeholders) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{%COLUMN1%}", "alpha"},
      {"a{%COLUMN2%}b{%COLUMN3%}c", "ab cbx@y.testc"},
      {"[{%COLUMN0%}]", "[]"},                  // column 0 does not exist
      {"[{%COLUMN4%}]", "[]"},                  // beyond the line's columns
      {"[{%COLUMNx%}][{%COLUMN-1%}]", "[][]"},  // not a number
      {"[{%COLUMN%}]", "[]"},
      {"a{%COLUMN12", "a{%COLUMN12"},  // unterminated: stays as typed
      {"{%COLUMN1%}{%COLUMN2", "alpha{%COLUMN2"},
      {"{%column1%}", "{%column1%}"},  // the tag is matched exactly
      {"no tags", "no tags"},
  };
  for (const auto& c : cases) EXPECT_EQ(SubstituteColumns(c.text, kColumns), c.expected) << c.text;
}

TEST(HttpRequestTextTest, GetUrlJoinsTheQuery) {
  const struct {
    const char* url;
    TLineList params;
    const char* expected;
  } cases[] = {
      {"http://h/api?", {"q={%COLUMN2%}"}, "http://h/api?q=b%20c"},
      {"http://h/api?k=1", {"a=1", "b={%COLUMN1%}"}, "http://h/api?k=1&a=1&b=alpha"},
      {"http://h/api", {"a=<\"x\">#", "plain"}, "http://h/api?a=%3C%22x%22%3E%23&plain"},
      {"http://h/api", {"u=\xC3\xA9/:?&+="}, "http://h/api?u=%C3%A9/:?&+="},
      {"http://h/api", {}, "http://h/api"},
      {"http://h/api", {"", ""}, "http://h/api"},  // only empty lines: no query
      {"http://h/api", {"a=1", ""}, "http://h/api?a=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildGetURL(c.url, c.params, kColumns), c.expected) << c.url;
  // The URL itself never gets placeholders.
  EXPECT_EQ(BuildGetURL("http://h/{%COLUMN1%}", {}, kColumns), "http://h/{%COLUMN1%}");
}

TEST(HttpRequestTextTest, FormBody) {
  EXPECT_EQ(BuildFormBody({"name=a b", "v={%COLUMN2%}", "odd name=x*y-z._~!"}, kColumns),
            "name=a+b&v=b+c&odd+name=x*y-z._%7E%21");
  EXPECT_EQ(BuildFormBody({"e=\xC3\xA9&"}, kColumns), "e=%C3%A9%26");
  EXPECT_EQ(BuildFormBody({"just text"}, kColumns), "just+text");
}

TEST(HttpRequestTextTest, HeaderMerge) {
  const std::vector<std::string> prepared = {"Accept: */*", "User-Agent: Built/1"};
  EXPECT_EQ(MergeHeaderLines(prepared, {"user-agent: Mine/2", "X-Key: v", "X-Bad:novalue", ": empty key"}),
            (std::vector<std::string>{"Accept: */*", "user-agent: Mine/2", "X-Key: v"}));
  EXPECT_EQ(MergeHeaderLines(prepared, {}), prepared);
}

TEST(HttpRequestTextTest, MultipartBody) {
  TMultipartFormWriter writer("BOUNDARY");
  writer.AddField("a", "1 2");
  writer.AddField("q\"n", "");
  EXPECT_EQ(writer.ContentType(), "multipart/form-data; boundary=BOUNDARY");
  EXPECT_EQ(writer.Finish(),
            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"a\"\r\nContent-Type: text/plain; "
            "charset=UTF-8\r\n\r\n"
            "1 2\r\n"
            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"q%22n\"\r\nContent-Type: text/plain; "
            "charset=UTF-8\r\n\r\n"
            "\r\n--BOUNDARY--\r\n");
  TMultipartFormWriter clash("B1");
  EXPECT_THROW(clash.AddField("a", "xxB1xx"), EKaruExtError);
}

}  // namespace
}  // namespace brenvik
