// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "netverify/IpCountryTable.h"
#include "netverify/WhoisQuery.h"
#include "netverify/actions/DomainCheckPass.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

// Fixture whose Path() names the files each test writes and loads.
class IpCountryTableTest : public test::TTempDirTest {};

// Packs four octets into one host-order value, first octet highest: Ip(10, 1, 2, 3) = 10·16777216
// + 1·65536 + 2·256 + 3 = 167838211.
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d;
}

// The first accepted line sets the format, quoted or bare decimal here, and later lines must use
// it. Quotes on later lines are optional, and TAB separates as well as a comma. Of eight lines,
// three end up in the US table: "us" matched after upper-casing, the swapped one and the TAB one.
// The AU, dotted, empty-field, XX and code-less lines drop out.
TEST_F(IpCountryTableTest, ReadsTheLinesOfOneCountryInTheFormOfTheFirstAcceptedLine) {
  const auto file = Path("ip2cntrs.txt");
  test::WriteFile(file,
                  "\"16777216\",\"16777471\",\"AU\",\"Australia\"\r\n"
                  "\"16777472\",\"16778239\",\"us\",\"United States\"\r\n"  // lower case: upper-cased first
                  "16778240,16777472,ARIN,US,x\r\n"                         // ends swapped; "ARIN" is no code
                  "1.0.0.0,1.0.0.255,US\r\n"                                // dotted after decimal: skipped
                  ",16779000,US\r\n"                                        // empty field: skipped
                  "16779264\t16781311\tUS\r\n"                              // TAB-separated
                  "16781312,16785407,XX\r\n"
                  "16785408,16785409\r\n");  // no code
  // The country argument is lower case yet still matches "US" lines.
  const auto us = LoadIpCountryTable(file, "us");
  ASSERT_TRUE(us);
  EXPECT_EQ(us->size(), 3u);
  EXPECT_TRUE(FindIpCountryRange(us.get(), 16777472));
  // A field such as "ARIN" is passed over in the search for the code. The reversed ends are stored
  // so that Low <= High.
  const TIpCountryRange* swapped = FindIpCountryRange(us.get(), 16778240);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->Low, 16777472u);
  EXPECT_EQ(swapped->High, 16778240u);
  EXPECT_TRUE(FindIpCountryRange(us.get(), 16780000));
  // This is the start of the Australia line, which belongs to no US range.
  EXPECT_FALSE(FindIpCountryRange(us.get(), 16777216));  // Australia
  EXPECT_FALSE(FindIpCountryRange(us.get(), 16785408));

  // Dotted first: decimal lines are then the ones skipped.
  test::WriteFile(file, "1.0.0.0,1.0.0.255,US\r\n16777472,16778239,US\r\n");
  // With a dotted line first, only that line is kept and the decimal one is skipped.
  const auto dotted = LoadIpCountryTable(file, "US");
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted->size(), 1u);
  EXPECT_TRUE(FindIpCountryRange(dotted.get(), Ip(1, 0, 0, 7)));
}

// No table comes back for a missing file or a file with no line of the country. FindIpCountryRange
// takes a null table and finds nothing.
TEST_F(IpCountryTableTest, NoTableWithoutTheFileOrWithoutALineOfTheCountry) {
  EXPECT_FALSE(LoadIpCountryTable(Path("missing.txt"), "US"));
  test::WriteFile(Path("t.txt"), "1.0.0.0,1.0.0.255,AU\r\n");
  EXPECT_FALSE(LoadIpCountryTable(Path("t.txt"), "US"));
  EXPECT_FALSE(FindIpCountryRange(nullptr, Ip(1, 0, 0, 1)));
}

TEST_F(IpCountryTableTest, TheNarrowestRangeHoldingTheAddressIsFound) {
  test::WriteFile(Path("t.txt"),
                  "10.0.0.0,10.255.255.255,US\r\n10.1.0.0,10.1.255.255,US\r\n10.1.2.0,10.1.2.255,US\r\n");
  const auto table = LoadIpCountryTable(Path("t.txt"), "US");
  ASSERT_TRUE(table);
  EXPECT_EQ(FindIpCountryRange(table.get(), Ip(10, 1, 2, 3))->Low, Ip(10, 1, 2, 0));
  EXPECT_EQ(FindIpCountryRange(table.get(), Ip(10, 1, 9, 3))->Low, Ip(10, 1, 0, 0));
  EXPECT_EQ(FindIpCountryRange(table.get(), Ip(10, 9, 9, 3))->Low, Ip(10, 0, 0, 0));
}

// Only a line that begins with "country:", in any case, counts. Its first word is upper-cased, and
// the earliest such line wins over later ones. An indented line, a missing line or an empty value
// gives "".
TEST(WhoisCountry, TheFirstCountryLineCountsUpperCased) {
  const struct {
    const char* reply;
    const char* country;
  } cases[] = {
      {"% comment\r\nNetRange: 1.0.0.0\r\ncountry:        us\r\nCountry: DE\r\n", "US"},
      {"Country:\tGB extra\n", "GB"},
      {"  country: US\r\n", ""},  // the line must begin with it
      {"no country here", ""},
      {"Country:", ""},
  };
  // The reply is streamed with any failure so that the failing case can be seen.
  for (const auto& c : cases) EXPECT_EQ(WhoisCountryOf(c.reply), c.country) << c.reply;
}

TEST_F(IpCountryTableTest, SystemDnsServersAreTheNameserverLinesWithAnIPv4Address) {
  test::WriteFile(Path("resolv.conf"),
                  "# comment\nsearch example\nnameserver 127.0.0.53\nnameserver ::1\n"
                  "nameserver 0.0.0.0\n  nameserver\t127.0.22.1 # local\nnameserver127.0.0.9\n");
  EXPECT_EQ(SystemDnsServers(Path("resolv.conf")), (std::vector<std::string>{"127.0.0.53", "127.0.22.1"}));
  EXPECT_TRUE(SystemDnsServers(Path("missing.conf")).empty());
}

}  // namespace
}  // namespace brenvik
