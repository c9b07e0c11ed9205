// SPDX-License-Identifier: GPL-3.0-or-later
// The Separate Emails action end to end: group files for listed domains, any domain, country
// codes and field values, the misc. file, the whole-list output in each mode, random packets, the
// domain threshold, the line limit per file, an open-file limit far below the number of groups,
// and the stop.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/runtime/Random.h"
#include "support/EngineTest.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string DomainOf(const std::string& line) {
  return line.substr(line.find('@') + 1);
}

class SeparateAddressesTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    engine_.InputFile = Path("in.txt");
    engine_.OutputFile = Path("out.txt");
    engine_.Separate.OutputDir = Path("groups");
  }

  // Runs the action on `lines` and returns its final message.
  std::string Run(const std::vector<std::string>& lines) {
    WriteFile(Path("in.txt"), Crlf(lines));
    engine_.SeparateAddresses(nullptr, nullptr);
    return engine_.Process->Message;
  }
  std::string Group(const std::string& name) const { return ReadFile(engine_.Separate.OutputDir / name); }
  Names Groups() const { return ListDir(engine_.Separate.OutputDir); }

  static constexpr const char* kCompleted = "Separate Addresses:\r\nProcess completed.";
};

TEST_F(SeparateAddressesTest, ListedDomainsMiscFileAndSortedOutput) {
  // "@", "." or nothing in front of a listed domain names the same file.
  engine_.Separate.Domains = {"@Yahoo.com", ".aol.com", "gmail.com"};
  engine_.Separate.MiscFile = "misc.txt";
  engine_.DuplicateMode = 1;
  EXPECT_EQ(Run({"z@yahoo.com", "b@mail.aol.com", "Smith without an address", "a@YAHOO.COM", "k@other.org",
                 "c@gmail.com", "z@yahoo.com", "a@b.net"}),
            kCompleted);
  EXPECT_EQ(Groups(), (Names{"aol.com.txt", "gmail.com.txt", "misc.txt", "yahoo.com.txt"}));
  // Group files are sorted by domain then address and de-duplicated.
  EXPECT_EQ(Group("yahoo.com.txt"), Crlf({"a@YAHOO.COM", "z@yahoo.com"}));
  EXPECT_EQ(Group("aol.com.txt"), Crlf({"b@mail.aol.com"}));
  EXPECT_EQ(Group("gmail.com.txt"), Crlf({"c@gmail.com"}));
  // The line without "@" is in no file at all.
  EXPECT_EQ(Group("misc.txt"), Crlf({"a@b.net", "k@other.org"}));
  EXPECT_EQ(ReadFile(Path("out.txt")),
            Crlf({"a@YAHOO.COM", "a@b.net", "c@gmail.com", "b@mail.aol.com", "k@other.org", "z@yahoo.com"}));
  EXPECT_EQ(engine_.ResultFiles.front(), Path("out.txt"));
  EXPECT_EQ(engine_.ResultFiles.size(), 5u);
  EXPECT_EQ(ListDir(Path("TEMP")), Names());
}

TEST_F(SeparateAddressesTest, AnyDomainCountryCodesAndDeviceNames) {
  engine_.OutputFile.clear();
  engine_.Separate.AnyDomain = true;
  EXPECT_EQ(Run({"x@con.example.com", "y@Lpt1.net", "z@example.com", "w@EXAMPLE.com"}), kCompleted);
  EXPECT_EQ(Groups(), (Names{"_con.example.com.txt", "_lpt1.net.txt", "example.com.txt"}));
  EXPECT_EQ(Group("example.com.txt"), Crlf({"w@EXAMPLE.com", "z@example.com"}));
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));

  std::filesystem::remove_all(Path("groups"));
  engine_.Separate.AnyDomain = false;
  engine_.Separate.CountryCodes = true;
  engine_.Separate.MiscFile = Path("misc.txt");  // a path of its own: not in the output directory
  EXPECT_EQ(Run({"a@x.de", "b@x.info", "c@x.co.uk", "d@y.DE", "e@localhost"}), kCompleted);
  EXPECT_EQ(Groups(), (Names{"de.txt", "uk.txt"}));
  EXPECT_EQ(Group("de.txt"), Crlf({"a@x.de", "d@y.DE"}));
  EXPECT_EQ(Group("uk.txt"), Crlf({"c@x.co.uk"}));
  EXPECT_EQ(ReadFile(Path("misc.txt")), Crlf({"e@localhost", "b@x.info"}));
}

TEST_F(SeparateAddressesTest, ByFieldStripsUrlsAndStaysInsideTheOutputDirectory) {
  // Two levels down, so that a name climbing out of the directory would show in "deep" or the
  // test folder.
  engine_.Separate.OutputDir = Path("deep") / "groups";
  engine_.Separate.Mode = 2;
  engine_.Separate.FieldNumber = 2;
  engine_.Separate.StripURLDomain = true;
  engine_.DuplicateMode = 1;
  EXPECT_EQ(Run({"a@x.com,http://www.site.com/index.html", "b@x.com,https://www.site.com:443/a",
                 "c@x.com,../../escape", "d@x.com,/etc/passwd", "e@x.com", "f@x.com,Other.org/x",
                 "g@x.com,http://www.site.com/"}),
            kCompleted);
  EXPECT_EQ(Groups(), (Names{"...txt", "other.org.txt", "www.site.com.txt"}));
  // Input order is kept in the group files of this mode.
  EXPECT_EQ(Group("www.site.com.txt"),
            Crlf({"a@x.com,http://www.site.com/index.html", "b@x.com,https://www.site.com:443/a",
                  "g@x.com,http://www.site.com/"}));
  EXPECT_EQ(Group("...txt"), Crlf({"c@x.com,../../escape"}));
  EXPECT_EQ(ListDir(Path("deep")), Names{"groups"});

  // Without stripping, the raw values name the files; slashes never leave the directory.
  std::filesystem::remove_all(engine_.Separate.OutputDir);
  engine_.Separate.StripURLDomain = false;
  EXPECT_EQ(Run({"c@x.com,../../escape", "d@x.com,/etc/passwd", "e@x.com,\"A,B\""}), kCompleted);
  EXPECT_EQ(Groups(), (Names{".._.._escape.txt", "_etc_passwd.txt", "a,b.txt"}));
  EXPECT_EQ(ListDir(Path("deep")), Names{"groups"});
  EXPECT_FALSE(std::filesystem::exists(Path("escape.txt")));
  EXPECT_FALSE(std::filesystem::exists(Path("deep") / "escape.txt"));
  // The output is ordered by the field and de-duplicated by it.
  EXPECT_EQ(ReadFile(Path("out.txt")),
            Crlf({"e@x.com,\"A,B\"", "c@x.com,../../escape", "d@x.com,/etc/passwd"}));
}

TEST_F(SeparateAddressesTest, RandomizedModeKeepsEveryLineGroupedByDomain) {
  SetFixedRandomSeed(7);
  engine_.Separate.Mode = 1;
  engine_.Separate.Domains = {"a.com", "b.com"};
  engine_.Separate.MiscFile = "misc.txt";
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("u" + std::to_string(i) + "@" + "abcd"[i % 4] + ".com");
  EXPECT_EQ(Run(lines), kCompleted);
  std::vector<std::string> inputA;
  for (const auto& line : lines)
    if (DomainOf(line) == "a.com") inputA.push_back(line);
  const auto out = SplitLines(ReadFile(Path("out.txt")));
  EXPECT_EQ(Sorted(out), Sorted(lines));
  // Domains come in order, each domain's lines together, not in input order.
  std::vector<std::string> domains;
  for (const auto& line : out)
    if (domains.empty() || domains.back() != DomainOf(line)) domains.push_back(DomainOf(line));
  EXPECT_EQ(domains, (Names{"a.com", "b.com", "c.com", "d.com"}));
  EXPECT_NE(std::vector<std::string>(out.begin(), out.begin() + 15), inputA);
  const auto a = SplitLines(Group("a.com.txt"));
  EXPECT_EQ(Sorted(a), Sorted(inputA));
  EXPECT_NE(a, inputA);
  // The misc. file keeps input order unless asked to be randomized too.
  std::vector<std::string> inputMisc;
  for (const auto& line : lines)
    if (DomainOf(line) == "c.com" || DomainOf(line) == "d.com") inputMisc.push_back(line);
  EXPECT_EQ(SplitLines(Group("misc.txt")), inputMisc);
  engine_.Separate.RandomizeMisc = true;
  EXPECT_EQ(Run(lines), kCompleted);
  const auto misc = SplitLines(Group("misc.txt"));
  EXPECT_EQ(Sorted(misc), Sorted(inputMisc));
  EXPECT_NE(misc, inputMisc);

  // Files of 10 lines: each part holds its own 10 lines of the input, shuffled in its file.
  std::filesystem::remove_all(engine_.Separate.OutputDir);
  engine_.Separate.MaxLinesPerFile = 10;
  EXPECT_EQ(Run(lines), kCompleted);
  EXPECT_EQ(Groups(), (Names{"a.com.1.txt", "a.com.2.txt", "b.com.1.txt", "b.com.2.txt", "misc.1.txt",
                             "misc.2.txt", "misc.3.txt"}));
  for (int part = 0; part < 3; ++part) {
    const std::vector<std::string> chunk(inputMisc.begin() + part * 10, inputMisc.begin() + part * 10 + 10);
    const auto shuffled = SplitLines(Group("misc." + std::to_string(part + 1) + ".txt"));
    EXPECT_EQ(Sorted(shuffled), Sorted(chunk)) << part;
    EXPECT_NE(shuffled, chunk) << part;
  }
  EXPECT_EQ(Sorted(SplitLines(Group("a.com.2.txt"))),
            Sorted(std::vector<std::string>(inputA.begin() + 10, inputA.end())));
}

TEST_F(SeparateAddressesTest, RandomPacketsKeepRunsOfConsecutiveSortedLines) {
  SetFixedRandomSeed(3);
  engine_.OutBlockSize = 100;  // several packet blocks to interleave
  engine_.Separate.OutputDir.clear();
  engine_.Separate.PacketSize = 3;
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("user" + std::to_string(100 + i) + "@x.com");
  std::reverse(lines.begin(), lines.end());
  EXPECT_EQ(Run(lines), kCompleted);
  const auto out = SplitLines(ReadFile(Path("out.txt")));
  const auto sorted = Sorted(lines);
  ASSERT_EQ(Sorted(out), sorted);
  // The output is the sorted list cut into packets of 3 (the last one shorter), in another order.
  std::map<std::string, size_t> rank;
  for (size_t i = 0; i < sorted.size(); ++i) rank[sorted[i]] = i;
  for (size_t p = 0; p < out.size();) {
    const size_t first = rank[out[p]];
    ASSERT_EQ(first % 3, 0u) << "a packet starts at " << out[p];
    const size_t length = std::min<size_t>(3, sorted.size() - first);
    for (size_t k = 0; k < length; ++k) ASSERT_EQ(rank[out[p + k]], first + k) << out[p + k];
    p += length;
  }
  EXPECT_NE(out, sorted);
  EXPECT_EQ(ListDir(Path("TEMP")), Names());
}

TEST_F(SeparateAddressesTest, DomainThresholdAndLineLimitPerFile) {
  engine_.OutputFile.clear();
  engine_.Separate.DomainThreshold = 3;
  engine_.Separate.MiscFile = "misc.txt";
  engine_.Separate.MaxLinesPerFile = 2;
  EXPECT_EQ(Run({"5@d.com", "1@d.com", "x@few.org", "4@D.com", "2@d.com", "3@d.com", "y@few.org", "1@e.com",
                 "2@e.com", "3@e.com"}),
            kCompleted);
  // d.com has 5 addresses and e.com 3: files of their own, at most 2 lines each, each part sorted.
  EXPECT_EQ(Groups(),
            (Names{"d.com.1.txt", "d.com.2.txt", "d.com.3.txt", "e.com.1.txt", "e.com.2.txt", "misc.txt"}));
  EXPECT_EQ(Group("d.com.1.txt"), Crlf({"1@d.com", "5@d.com"}));
  EXPECT_EQ(Group("d.com.2.txt"), Crlf({"4@D.com", "2@d.com"}));
  EXPECT_EQ(Group("d.com.3.txt"), Crlf({"3@d.com"}));
  EXPECT_EQ(Group("e.com.2.txt"), Crlf({"3@e.com"}));
  EXPECT_EQ(Group("misc.txt"), Crlf({"x@few.org", "y@few.org"}));
}

TEST_F(SeparateAddressesTest, StopPutsTheOutputAndReplacedGroupFilesBack) {
  for (const char* phase : {"Separating", "Sorting group files"}) {
    WriteFile(Path("out.txt"), "old output\r\n");
    std::filesystem::create_directories(Path("groups"));
    WriteFile(Path("groups") / "a.com.txt", "old group\r\n");
    engine_.Separate.AnyDomain = true;
    bool stopped = false;
    engine_.Process->OnMessage = [&](TMLProcess& process) {
      if (!stopped && process.Message.find(phase) != std::string::npos) {
        process.Terminate(true);
        stopped = true;
      }
    };
    Run({"1@a.com", "2@b.com", "3@a.com"});
    engine_.Process->OnMessage = nullptr;
    EXPECT_TRUE(stopped) << phase;
    EXPECT_EQ(engine_.Process->Message, "Separate Addresses:\r\nProcess terminated.") << phase;
    EXPECT_EQ(ReadFile(Path("out.txt")), "old output\r\n") << phase;
    EXPECT_EQ(Group("a.com.txt"), "old group\r\n") << phase;
    EXPECT_FALSE(std::filesystem::exists(Path("groups") / "a.com.bak")) << phase;
    EXPECT_FALSE(std::filesystem::exists(Path("out.bak"))) << phase;
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << phase;
    std::filesystem::remove_all(Path("groups"));
  }
  // A completed run keeps the previous files as ".bak".
  WriteFile(Path("out.txt"), "old output\r\n");
  std::filesystem::create_directories(Path("groups"));
  WriteFile(Path("groups") / "a.com.txt", "old group\r\n");
  EXPECT_EQ(Run({"1@a.com"}), kCompleted);
  EXPECT_EQ(ReadFile(Path("out.bak")), "old output\r\n");
  EXPECT_EQ(Group("a.com.bak"), "old group\r\n");
  EXPECT_EQ(Group("a.com.txt"), "1@a.com\r\n");
}

// 2 000 domains, each with lines spread over the whole input, while the process may open only
// 64 files. Runs in a child process, whose limits end with it.
TEST_F(SeparateAddressesTest, ThousandsOfDomainsUnderALowOpenFileLimit) {
  constexpr int kDomains = 2000;
  std::vector<std::string> lines;
  for (int round = 0; round < 3; ++round)
    for (int d = 0; d < kDomains; ++d)
      lines.push_back("u" + std::to_string(round) + "@d" + std::to_string(d) + ".net");
  WriteFile(Path("in.txt"), Crlf(lines));
  engine_.Separate.AnyDomain = true;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit low{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(2);
    engine_.SeparateAddresses(nullptr, nullptr);
    _exit(engine_.Process->Message == kCompleted ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const Names groups = Groups();
  ASSERT_EQ(groups.size(), static_cast<size_t>(kDomains));
  for (int d = 0; d < kDomains; ++d) {
    const std::string domain = "d" + std::to_string(d) + ".net";
    EXPECT_EQ(Group(domain + ".txt"), Crlf({"u0@" + domain, "u1@" + domain, "u2@" + domain})) << domain;
  }
  EXPECT_EQ(Sorted(SplitLines(ReadFile(Path("out.txt")))), Sorted(lines));
}

}  // namespace
}  // namespace brenvik
