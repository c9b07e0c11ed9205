// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the counting actions: the domain of a line and the counter with its spill of
// single domains.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/text/AsciiCase.h"
#include "listops/CountLineScanner.h"
#include "listops/DomainCounter.h"

namespace brenvik {
namespace {

TEST(FindLineDomainTest, AddressAndDomainOfALine) {
  struct TCase {
    const char* line;
    bool multiColumn;
    bool found;
    const char* address;
    const char* domain;
  };
  const std::vector<TCase> cases = {
      {"john@example.com", false, true, "john@example.com", "example.com"},
      {"no address here", false, false, "", ""},
      {"john@", false, true, "john@", ""},
      // Without multi-column the whole line is the address, delimiters and all.
      {"Smith,john@example.com,12345", false, true, "Smith,john@example.com,12345", "example.com,12345"},
      {"Smith,john@example.com,12345", true, true, "john@example.com", "example.com"},
      {"Smith\tjohn@example.com\t12345", true, true, "john@example.com", "example.com"},
      {"john@example.com", true, true, "john@example.com", "example.com"},
      // A quoted field ends at its closing quote; a doubled quote does not close it.
      {"1,\"john@exa\"\"mple.com\",x", true, true, "john@exa\"\"mple.com", "exa\"\"mple.com"},
      {"1,\"john@example.com\"", true, true, "john@example.com", "example.com"},
      {"1,\"john@example.com", true, true, "john@example.com", "example.com"},
      // The first "@" decides, also when a later field holds an address.
      {"a@b.org,c@d.org", true, true, "a@b.org", "b.org"},
  };
  for (const auto& c : cases) {
    std::string_view address, domain;
    EXPECT_EQ(FindLineDomain(c.line, c.multiColumn, address, domain), c.found) << c.line;
    if (!c.found) continue;
    EXPECT_EQ(address, c.address) << c.line;
    EXPECT_EQ(domain, c.domain) << c.line;
  }
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(FoldCaseAscii(static_cast<unsigned char>(c)));
  return folded;
}

// The tallies (domain, count) after Merge(); `fold`: domains lower-cased.
std::vector<std::pair<std::string, uint64_t>> Tallies(const TDomainCounter& counter, bool fold = false) {
  std::vector<std::pair<std::string, uint64_t>> result;
  for (const auto& tally : counter.Tallies())
    result.emplace_back(fold ? Folded(tally.Domain) : std::string(tally.Domain), tally.Count);
  return result;
}

TEST(DomainCounterTest, CaseInsensitiveInDomainOrderWithFirstSpellingKept) {
  TDomainCounter counter;
  for (const char* domain : {"Yahoo.com", "gmail.com", "yahoo.COM", "aol.com", "GMAIL.com", "yahoo.com"})
    counter.Count(domain);
  counter.Merge();
  using TTallies = std::vector<std::pair<std::string, uint64_t>>;
  EXPECT_EQ(Tallies(counter), (TTallies{{"aol.com", 1}, {"gmail.com", 2}, {"Yahoo.com", 3}}));
  EXPECT_EQ(counter.Total(), 6u);
  EXPECT_FALSE(counter.HasSingles());

  counter.SortByNumber();  // equal counts stay in domain order
  EXPECT_EQ(Tallies(counter), (TTallies{{"Yahoo.com", 3}, {"gmail.com", 2}, {"aol.com", 1}}));
}

// A stream with far more than 10000 distinct domains, most of them seen once, some seen again
// after they were moved to the side list, some in another letter case.
std::vector<std::string> ManyDomains() {
  std::vector<std::string> stream;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 26000; ++i) {
      if (round > 0 && i % (round == 1 ? 7 : 11) != 0) continue;
      std::string domain = "d" + std::to_string(i) + ".example";
      if (round == 2) domain[0] = 'D';
      stream.push_back(domain);
      if (i % 1000 == 0) stream.push_back("big.example");
    }
  }
  return stream;
}

TEST(DomainCounterTest, SpillOfSingleDomainsGivesTheSameTalliesAsNoSpill) {
  const auto stream = ManyDomains();
  TDomainCounter spilling;  // the real threshold
  TDomainCounter whole(stream.size() + 1);
  std::map<std::string, uint64_t> expected;  // by the lower-cased domain
  for (const auto& domain : stream) {
    spilling.Count(domain);
    whole.Count(domain);
    ++expected[Folded(domain)];
  }
  ASSERT_TRUE(spilling.HasSingles());
  EXPECT_GE(spilling.SpillCount(), 2u);
  EXPECT_FALSE(whole.HasSingles());
  spilling.SortSingles();
  spilling.Merge();
  whole.Merge();

  // Which spelling of a domain survives may differ; domains and counts may not.
  EXPECT_EQ(Tallies(spilling, true), Tallies(whole, true));
  EXPECT_EQ(spilling.Total(), stream.size());
  ASSERT_EQ(spilling.Tallies().size(), expected.size());
  // Domain order, and the counts of a domain seen before and after a spill add up.
  for (size_t i = 1; i < spilling.Tallies().size(); ++i)
    EXPECT_LT(CompareTextAscii(spilling.Tallies()[i - 1].Domain, spilling.Tallies()[i].Domain), 0);
  for (const auto& tally : spilling.Tallies())
    EXPECT_EQ(tally.Count, expected[Folded(tally.Domain)]) << tally.Domain;
}

}  // namespace
}  // namespace brenvik
