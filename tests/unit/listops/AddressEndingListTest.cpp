// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listops/AddressEndingList.h"

namespace brenvik {
namespace {

// Checks the list of address endings. Set lower-cases and reverses each entry and sorts the
// result. It drops empty entries, case repeats and any entry that a shorter entry already ends.
// EndsWithEntry tests a plain suffix without regard to case. CoversLine applies that test to the
// whole line or, with FirstFieldOnly, to the first field.
TEST(AddressEndingListTest, BuildReversesLowerCasesSortsAndDropsCoveredEntries) {
  TAddressEndingList list;
  list.Set({"mail.Example.COM", "example.com", "", ".gov", "EXAMPLE.com", "@aol.com", "x.gov"});
  // "mail.example.com" and "x.gov" are covered by shorter endings; the case repeat is dropped.
  EXPECT_EQ(list.Reversed(), (std::vector<std::string>{"moc.elpmaxe", "moc.loa@", "vog."}));
}

TEST(AddressEndingListTest, MatchesPlainEndingsWithoutRegardToCase) {
  TAddressEndingList list;
  // The short entry "zz" shows that an ending need not start with a dot or '@'.
  list.Set({"example.com", "@aol.com", ".gov", "zz"});
  struct TCase {
    const char* Text;
    bool Expected;
  };
  const TCase cases[] = {
      {"john@example.com", true},
      {"john@EXAMPLE.Com", true},
      {"john@myexample.com", true},  // a plain ending: no dot boundary
      {"john@example.co", false},
      {"example.com", true},
      {"xample.com", false},  // shorter than the entry
      {"joe@aol.com", true},
      {"joe@baol.com", false},  // "@aol.com" needs the "@"
      {"someone@agency.gov", true},
      {"someone@gov", false},
      {"abzz", true},
      {"", false},
  };
  // The text is streamed after a mismatch to name the failing case.
  for (const auto& c : cases) EXPECT_EQ(list.EndsWithEntry(c.Text), c.Expected) << c.Text;
}

TEST(AddressEndingListTest, CoversTheWholeLineOrTheFirstField) {
  TAddressEndingList list;
  list.Set({"example.com"});
  EXPECT_TRUE(list.CoversLine("a@example.com"));
  EXPECT_FALSE(list.CoversLine("a@example.com,John")) << "the whole line is tested";
  // FirstFieldOnly makes CoversLine stop at the first comma or tab.
  list.FirstFieldOnly = true;
  EXPECT_TRUE(list.CoversLine("a@example.com,John"));
  // A leading quote and blank are skipped, and the tab ends the first field.
  EXPECT_TRUE(list.CoversLine("\" a@example.com\tJohn"));
  EXPECT_FALSE(list.CoversLine("John,a@example.com")) << "only the first field";
  TAddressEndingList empty;
  // A list that was never Set covers no line at all.
  EXPECT_FALSE(empty.CoversLine("a@example.com"));
}

}  // namespace
}  // namespace brenvik
