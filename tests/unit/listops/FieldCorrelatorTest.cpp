// SPDX-License-Identifier: GPL-3.0-or-later
// The correlation test of Filter Correlated Data: field splitting and the common run of N
// characters, checked against a plain window-by-window comparison.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "listops/FieldCorrelator.h"

namespace brenvik {
namespace {

TFieldFlags Flags(std::initializer_list<int> fieldNumbers) {
  TFieldFlags flags;
  for (int number : fieldNumbers) flags.set(static_cast<size_t>(number - 1));
  return flags;
}

TEST(FieldCorrelatorTest, SplitsAtCommaAndTabKeepingQuotedFieldsWhole) {
  struct Case {
    const char* Line;
    std::vector<std::string> Fields;
  };
  const Case cases[] = {
      {"a,b\tc", {"a", "b", "c"}},
      {"a,,", {"a", "", ""}},
      {"\"Doe, John\",x@y.com", {"Doe, John", "x@y.com"}},
      {"\"say \"\"hi, you\"\"\"\tz", {"say \"\"hi, you\"\"", "z"}},
      // A quote that is not followed by a delimiter does not close the field.
      {"\"ab\"c,d", {"\"ab\"c", "d"}},
      // Never closed: the field ends at the next delimiter and keeps its quote.
      {"\"ab,c", {"\"ab", "c"}},
      {"\"", {"\""}},
  };
  std::vector<std::string_view> fields;
  for (const Case& c : cases) {
    TFieldCorrelator::SplitFields(c.Line, fields);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.Fields) << c.Line;
  }
  std::string many;
  for (int i = 1; i <= 45; ++i) many += "f" + std::to_string(i) + ",";
  TFieldCorrelator::SplitFields(many, fields);
  ASSERT_EQ(fields.size(), 40u);
  EXPECT_EQ(fields.back(), "f40");
}

TEST(FieldCorrelatorTest, DecidesByACommonRunOfNCharacters) {
  struct Case {
    const char* Line;
    int KeyField;  // 0-based
    TFieldFlags Fields;
    int Chars;
    bool Correlated;
  };
  const Case cases[] = {
      // A surname in the address's local part and the capitalised name field.
      {"jsmith1970@mail.example,John,Smith", 0, Flags({2, 3}), 3, true},
      {"jsmith1970@mail.example,John,Smith", 0, Flags({2}), 3, false},
      {"jsmith1970@mail.example,John,Smith", 0, Flags({3}), 5, true},
      {"jsmith1970@mail.example,John,Smith", 0, Flags({3}), 6, false},
      // N larger than both fields.
      {"abc,abc", 0, Flags({2}), 4, false},
      // The key field beyond the line's fields, and a selected field beyond them.
      {"abc,abc", 2, Flags({1, 2}), 3, false},
      {"abcdef", 0, Flags({2, 3}), 3, false},
      // Runs of N-1 characters only.
      {"abXcd,abYcd", 0, Flags({2}), 3, false},
      {"abXcd,abYcd", 0, Flags({2}), 2, true},
      // The key field selected too correlates with itself when it is long enough.
      {"abc,x", 0, Flags({1}), 3, true},
      {"ab,x", 0, Flags({1}), 3, false},
      // Only A-Z fold; other bytes compare exactly.
      {"\xC3\x84rger,\xC3\xA4rger", 0, Flags({2}), 5, false},
      {"\xC3\x84rger,\xC3\x84RGER", 0, Flags({2}), 5, true},
      // A delimiter inside quotes belongs to the field; the quotes themselves are not compared.
      {"\"xy,z\",\"y,z\"", 0, Flags({2}), 3, true},
      {"\"ab\",ab\"", 0, Flags({2}), 3, false},
      // A repeated window in the key is found as well as a single one.
      {"aaaaaaab,xaab", 0, Flags({2}), 3, true},
  };
  for (const Case& c : cases) {
    TFieldCorrelator correlator(c.KeyField, c.Fields, c.Chars);
    EXPECT_EQ(correlator.Correlated(c.Line), c.Correlated) << c.Line << " N=" << c.Chars;
  }
}

// Every window of one field against every window of the other, without letter case.
bool SharesRun(const std::string& a, const std::string& b, size_t n) {
  if (a.size() < n || b.size() < n) return false;
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i + n <= a.size(); ++i)
    for (size_t j = 0; j + n <= b.size(); ++j) {
      size_t k = 0;
      while (k < n && fold(a[i + k]) == fold(b[j + k])) ++k;
      if (k == n) return true;
    }
  return false;
}

TEST(FieldCorrelatorTest, AgreesWithTheWindowByWindowComparison) {
  std::mt19937 random(20261214);
  const std::string alphabet = "abAB.c";
  const auto word = [&](size_t maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  int correlated = 0;
  for (int round = 0; round < 4000; ++round) {
    const int chars = 1 + static_cast<int>(random() % 6);
    const std::string key = word(round % 2 ? 12 : 60);
    const std::string a = word(10), b = word(10);
    TFieldCorrelator correlator(1, Flags({1, 3}), chars);
    const bool expected =
        SharesRun(key, a, static_cast<size_t>(chars)) || SharesRun(key, b, static_cast<size_t>(chars));
    correlated += expected;
    ASSERT_EQ(correlator.Correlated(a + "," + key + "\t" + b), expected)
        << "key " << key << " a " << a << " b " << b << " N=" << chars;
  }
  // The random rows must exercise both answers, or the comparison proves little.
  EXPECT_GT(correlated, 400);
  EXPECT_LT(correlated, 3600);
}

}  // namespace
}  // namespace brenvik
