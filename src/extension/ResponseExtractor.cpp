// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/ResponseExtractor.h"

#include <functional>

namespace brenvik {

namespace {

constexpr std::string_view kJsonPrefix = "JSON:";
constexpr std::string_view kXmlPrefix = "XML:";

// Prefixes match case-sensitively, so "json:a" is no JSON rule, and Fields skips it as well.
bool AnyRule(const std::vector<std::string>& rules, std::string_view prefix) {
  for (const std::string& rule : rules)
    if (std::string_view(rule).starts_with(prefix)) return true;
  return false;
}

// Reads "[n]" at `pos`; false when the text there is not one.
bool ReadIndex(std::string_view path, size_t& pos, size_t& index) {
  // "[]" fails at close == pos + 1, "[-1]" at the digit test; stopping once index exceeds
  // 100000000 keeps index * 10 + digit from overflowing. For "[12]", index goes 1, then 12, and
  // pos moves past the ']'.
  const size_t close = path.find(']', pos);
  if (close == std::string_view::npos || close == pos + 1) return false;
  index = 0;
  for (size_t i = pos + 1; i < close; ++i) {
    if (path[i] < '0' || path[i] > '9' || index > 100000000) return false;
    index = index * 10 + static_cast<size_t>(path[i] - '0');
  }
  pos = close + 1;
  return true;
}

}  // namespace

TResponseExtractor::TResponseExtractor(std::string_view body, const std::vector<std::string>& rules,
                                       const TErrorSink& onError) {
  // With an empty body neither document is set, so every field comes out empty and no error is
  // reported.
  if (body.empty()) return;
  if (AnyRule(rules, kJsonPrefix)) {
    try {
      nlohmann::json parsed = nlohmann::json::parse(body);
      // The body must be an object; another value is refused the way a parser for objects
      // refuses it, at the first character.
      if (parsed.is_object())
        json_ = std::move(parsed);
      else
        onError("Bad JSON. Error -1");
    } catch (const std::exception& e) {
      onError(std::string("Bad JSON. ") + e.what());
    }
  }
  if (AnyRule(rules, kXmlPrefix)) {
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(body.data(), body.size());
    // xml_ is set only on success, so after a failure every XML field is empty; the offset counts
    // bytes into the body.
    if (result)
      xml_ = std::move(document);
    else
      onError(std::string("Bad XML. ") + result.description() + " at offset " +
              std::to_string(result.offset));
  }
}

std::vector<std::string> TResponseExtractor::Fields(const std::vector<std::string>& rules) const {
  std::vector<std::string> fields;
  for (const std::string& rule : rules) {
    const std::string_view view = rule;
    // Rules without a prefix add nothing, so a field's index need not match its rule's index.
    if (view.starts_with(kJsonPrefix))
      fields.push_back(JsonField(view.substr(kJsonPrefix.size())));
    else if (view.starts_with(kXmlPrefix))
      fields.push_back(XmlField(view.substr(kXmlPrefix.size())));
  }
  return fields;
}

std::string TResponseExtractor::JsonField(std::string_view path) const {
  return json_ ? JsonFieldAt(*json_, path) : std::string();
}

std::string TResponseExtractor::JsonFieldAt(const nlohmann::json& document, std::string_view path) {
  const nlohmann::json* value = &document;
  size_t pos = 0;
  // For "items[1].name" on {"items":[{},{"name":"x"}]}: "items" is read up to '[', element 1 is
  // taken, the '.' is skipped, then "name" up to the end gives "x".
  while (pos < path.size()) {
    if (path[pos] == '[') {
      size_t index = 0;
      if (!value->is_array() || !ReadIndex(path, pos, index) || index >= value->size()) return {};
      value = &(*value)[index];
      // A '.' after ']' is optional: "a[0]b" walks the same as "a[0].b".
      if (pos < path.size() && path[pos] == '.') ++pos;
      continue;
    }
    const size_t end = path.find_first_of(".[", pos);
    const std::string name(
        path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    // A name applied to an array or scalar, a missing member, or a bad or out-of-range index ends
    // the walk with an empty field.
    if (!value->is_object()) return {};
    const auto member = value->find(name);
    if (member == value->end()) return {};
    value = &*member;
    pos = end == std::string_view::npos ? path.size() : end;
    if (pos < path.size() && path[pos] == '.') ++pos;
  }
  // dump() writes numbers and Booleans as JSON text, so 1.5 gives "1.5" and true gives "true";
  // null, objects and arrays give empty, and so does an empty path, which stays on the whole
  // object.
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number() || value->is_boolean()) return value->dump();
  return {};
}

std::string TResponseExtractor::XmlField(std::string_view xpath) const {
  if (!xml_) return {};
  try {
    // select_node takes the first match in document order; with no match both the attribute and
    // the node are empty, so the field is empty.
    const pugi::xpath_node node = xml_->select_node(std::string(xpath).c_str());
    if (node.attribute()) return node.attribute().value();
    return node.node().value();  // a text node's text; an element has none
  } catch (const std::exception&) {
    return {};  // an XPath that does not compile selects nothing
  }
}

}  // namespace brenvik
