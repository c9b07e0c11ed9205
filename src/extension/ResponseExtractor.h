// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace brenvik {

// Values of a response body picked by extraction rules: "JSON:" + a path of member names
// separated by "." with array elements as [index] (from 0), or "XML:" + an XPath. The body is
// parsed once per kind that a rule asks for; a parse failure is reported through the error
// sink and gives empty fields for that kind.
class TResponseExtractor {
 public:
  using TErrorSink = std::function<void(const std::string&)>;

  // Parses `body` for the kinds `rules` use; an empty body parses nothing. Failures go to
  // `onError` ("Bad JSON. ..." / "Bad XML. ...").
  TResponseExtractor(std::string_view body, const std::vector<std::string>& rules, const TErrorSink& onError);

  // One field per rule with a known prefix, in order (empty where no value can be had).
  // Rules without a prefix add nothing.
  std::vector<std::string> Fields(const std::vector<std::string>& rules) const;

  // A JSON value's text: a string's content, a number's or Boolean's text, else empty.
  static std::string JsonFieldAt(const nlohmann::json& document, std::string_view path);

 private:
  std::string JsonField(std::string_view path) const;
  std::string XmlField(std::string_view xpath) const;

  std::optional<nlohmann::json> json_;
  std::unique_ptr<pugi::xml_document> xml_;
};

}  // namespace brenvik
