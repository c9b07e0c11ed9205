// SPDX-License-Identifier: GPL-3.0-or-later
// The domain and IP scanners alone: what they find in a line, and that feeding a text in blocks
// of any size finds the same items as one block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning/DomainExtractor.h"
#include "cleaning/DomainTables.h"
#include "cleaning/IpExtractor.h"
#include "cleaning/SuffixSplitter.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using Items = std::vector<std::string>;

struct TCollect : IItemSink {
  Items Found;
  void WriteItem(const char* text, size_t length) override { Found.emplace_back(text, length); }
};

// Feeds `text` to `scanner` in blocks of `blockSize` bytes (the whole text when 0).
void Feed(TCarryOverScanner& scanner, const std::string& text, size_t blockSize = 0) {
  scanner.Reset();
  if (blockSize == 0 || text.empty()) {
    scanner.ScanBlock(text.data(), text.size(), true);
    return;
  }
  for (size_t pos = 0; pos < text.size(); pos += blockSize) {
    const size_t n = std::min(blockSize, text.size() - pos);
    scanner.ScanBlock(text.data() + pos, n, pos + n == text.size());
  }
}

// The built-in top-level-domain list (it holds "zip" but not "txt") and a few suffix rules.
class DomainScanTest : public test::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    tables_.SetTopLevelDomains(LoadReferenceList(TReferenceList::TopLevelDomains, Path("program")));
    tables_.SetDomainSuffixes({"// comment", "com", "uk", "co.uk", "*.ab", "*.ck", "!www.ck"});
  }

  Items Scan(const std::string& text, TDomainExtractor::TOptions options = {}, size_t blockSize = 0) {
    TCollect sink;
    TDomainExtractor scanner(tables_, sink, options, 16);
    Feed(scanner, text, blockSize);
    return sink.Found;
  }

  TDomainTables tables_;
};

TEST_F(DomainScanTest, FindsDomainsByTheirTopLevelDomain) {
  const struct {
    const char* Text;
    Items Expected;
  } cases[] = {
      {"Visit WWW.Example.COM today", {"www.example.com"}},
      {"mail to john@sub.example.com", {"sub.example.com"}},
      {"see example.notatld", {}},
      {"a--b.example.com", {"a--b.example.com"}},
      {"a-.example.com", {}},
      {"x.-a.example.com", {}},
      {"file.txt and report.zip", {"report.zip"}},
      {"end at example.co.uk; x.com.", {"example.co.uk"}},  // a label before a dot never ends one
      {"dots..example.com", {}},                            // stops before the double dot: starts with '.'
      {".com alone", {}},
      {"under_score.example.de,next.org", {"under_score.example.de", "next.org"}},
      {"example.comx example.c", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Text), c.Expected) << c.Text;
}

TEST_F(DomainScanTest, EmailDomainsOnlyAndSuppressWww) {
  const TDomainExtractor::TOptions emailOnly{true, false};
  EXPECT_EQ(Scan("mail to john@sub.example.com", emailOnly), (Items{"sub.example.com"}));
  EXPECT_EQ(Scan("see sub.example.com", emailOnly), Items{});
  const TDomainExtractor::TOptions noWww{false, true};
  EXPECT_EQ(Scan("Visit WWW.Example.COM today", noWww), (Items{"example.com"}));
  EXPECT_EQ(Scan("wwwx.example.com", noWww), (Items{"wwwx.example.com"}));
}

TEST_F(DomainScanTest, LabelLimitsOfTheTopLevelDomain) {
  // A label after the dot longer than 64 bytes is never a top-level domain.
  EXPECT_EQ(Scan("a." + std::string(65, 'c') + "om"), Items{});
  // Leftwards the domain stops after 2,048 bytes.
  const std::string longLabel(3000, 'x');
  const Items found = Scan(longLabel + ".com");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], std::string(2048, 'x') + ".com");
}

TEST_F(DomainScanTest, EveryBlockSizeFindsTheSameDomains) {
  std::string text;
  for (int i = 0; i < 20; ++i)
    text += "line " + std::to_string(i) + ": Mail bob@Host" + std::to_string(i) + ".Example.COM or www.site" +
            std::to_string(i) + ".co.uk;\r\n";
  text += std::string(300, 'y') + ".org";  // a domain longer than the carry-over
  const Items whole = Scan(text);
  ASSERT_EQ(whole.size(), 41u);
  for (size_t block = 1; block <= 200; ++block) ASSERT_EQ(Scan(text, {}, block), whole) << "block " << block;
}

class IpScanTest : public ::testing::Test {
 protected:
  static Items Scan(const std::string& text, bool firstOnly = false, size_t blockSize = 0) {
    TCollect sink;
    TIpExtractor scanner(sink, firstOnly, 16);
    Feed(scanner, text, blockSize);
    return sink.Found;
  }
};

TEST_F(IpScanTest, FindsDottedAddressesAsWritten) {
  const struct {
    const char* Text;
    Items Expected;
  } cases[] = {
      {"from 10.0.0.1 ok", {"10.0.0.1"}},
      {"192.168.001.010", {"192.168.001.010"}},
      {"0.1.2.3", {}},
      {"256.1.1.1", {}},
      {"1.2.3", {}},
      {"1234.1.1.1", {}},
      {"1.2.3.4.5", {"1.2.3.4"}},
      {"1.2.3.4.5.6.7.8", {"1.2.3.4", "4.5.6.7"}},
      {"1.2.3.256 1.2.3.1000 1.2..3.4", {}},
      {"a255.255.255.255b", {"255.255.255.255"}},
      {"x1.2.3.4\n5.6.7.8", {"1.2.3.4", "5.6.7.8"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Text), c.Expected) << c.Text;
}

TEST_F(IpScanTest, FirstIpPerLine) {
  EXPECT_EQ(Scan("1.1.1.1 and 2.2.2.2\r\n3.3.3.3 4.4.4.4\n\nx 5.5.5.5", true),
            (Items{"1.1.1.1", "3.3.3.3", "5.5.5.5"}));
  EXPECT_EQ(Scan("1.1.1.1 and 2.2.2.2\r\n3.3.3.3", false), (Items{"1.1.1.1", "2.2.2.2", "3.3.3.3"}));
}

TEST_F(IpScanTest, EveryBlockSizeFindsTheSameAddresses) {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "req " + std::to_string(i) + " 10.1." + std::to_string(i) + ".254 via 1.2.3.4.5.6.7.8 v1.2\r\n";
  for (bool firstOnly : {false, true}) {
    const Items whole = Scan(text, firstOnly);
    ASSERT_EQ(whole.size(), firstOnly ? 30u : 90u);
    for (size_t block = 1; block <= 120; ++block)
      ASSERT_EQ(Scan(text, firstOnly, block), whole) << "block " << block << " first " << firstOnly;
  }
}

TEST_F(DomainScanTest, PublicSuffixOfADomain) {
  const struct {
    const char* Domain;
    const char* Suffix;
  } cases[] = {
      {"www.example.com", "com"},
      {"shop.example.co.uk", "co.uk"},
      {"x.y.ab", "y.ab"},
      {"y.ab", "y.ab"},
      {"a.www.ck", ""},  // an exception rule met and no plain one: no result
      {"example.ck", "example.ck"},
      {"example.unknown", ""},
      {"host.123.com", "com"},  // a suffix without two letters has no rule
  };
  for (const auto& c : cases) EXPECT_EQ(FindPublicSuffix(tables_, c.Domain), c.Suffix) << c.Domain;
  EXPECT_EQ(SuffixFilePrefix("/lists/found.old.txt"), "/lists/found-");
}

// Suffix files are named from the lines' text: a line that is not a plain domain never names a
// file, least of all one outside the output's folder.
TEST_F(DomainScanTest, SuffixFilesStayInTheOutputFolder) {
  std::filesystem::create_directories(Path("out/found-"));
  {
    TSuffixFileSet files((Path("out") / "found-").string(), true, nullptr);
    TSuffixSplitter splitter(tables_, files);
    for (const char* line : {"a./tmp/evil.ab", "a.x/y.ab", "ok.example.co.uk", "b.sub.ab", "a.\\x.ab"})
      splitter.SplitDomainsBySuffix(line);
    files.Commit();
  }
  EXPECT_EQ(test::ListDir(Path("out")), (Items{"found-", "found-co.uk.txt", "found-sub.ab.txt"}));
  EXPECT_EQ(test::ListDir(Path("out/found-")), Items());
}

}  // namespace
}  // namespace brenvik
