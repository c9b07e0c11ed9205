// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of Separate Emails: the key of a line, group file names, and the group files with
// their open-file bound, line limit and backups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listops/GroupFiles.h"
#include "listops/SeparateKey.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ListDir;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

TEST(GroupFileNameTest, SafeNamesInsideTheOutputDirectory) {
  struct TCase {
    std::string key;
    bool fromDomain;
    std::string expected;
  };
  const std::vector<TCase> cases = {
      {"Example.COM", true, "example.com.txt"},
      {"@example.com", true, "example.com.txt"},
      {".example.com", true, "example.com.txt"},
      // Only a domain loses its first "@" or "."; a field value keeps it.
      {".hidden", false, ".hidden.txt"},
      {"con.example.com", true, "_con.example.com.txt"},
      {"LPT1.net", true, "_lpt1.net.txt"},
      {"com9", false, "_com9.txt"},
      {"nul", false, "_nul.txt"},
      {"console.net", true, "console.net.txt"},
      {"lpt10.net", true, "lpt10.net.txt"},
      {"com0.net", true, "com0.net.txt"},
      {"a\"b*c/d:e<f>g?h\\i|j", false, "a_b_c_d_e_f_g_h_i_j.txt"},
      {std::string("tab\there\x01", 10), false, "tab_here__.txt"},  // a 0 byte too
      {"../../etc/passwd", false, ".._.._etc_passwd.txt"},
      {"/abs", false, "_abs.txt"},
      {"\xc3\xa9t\xc3\xa9.fr", true, "\xc3\xa9t\xc3\xa9.fr.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupFileName(c.key, c.fromDomain), c.expected) << c.key;
  // A name the file system would refuse is cut.
  EXPECT_EQ(GroupFileName(std::string(400, 'x'), false), std::string(200, 'x') + ".txt");
}

TEST(SeparateKeyTest, FieldsUrlsAndCountryCodes) {
  struct TField {
    const char* line;
    int number;
    const char* expected;
  };
  const std::vector<TField> fields = {
      {"a,b,c", 2, "b"},
      {"a\tb\tc", 3, "c"},
      {"a,b", 3, ""},
      {"a,,c", 2, ""},
      {"\"x,y\",z", 1, "x,y"},
      {"\"x,y\",z", 2, "z"},
      {"1,\"say \"\"hi\"\"\",2", 2, "say \"\"hi\"\""},
      {"1,\"open", 2, "open"},
  };
  for (const auto& f : fields)
    EXPECT_EQ(RecordField(f.line, f.number), f.expected) << f.line << " #" << f.number;

  const std::vector<std::pair<const char*, const char*>> urls = {
      {"http://www.example.com/path/x.html", "www.example.com"},
      {"https://host.org:8080/a", "host.org"},
      {"host.org/a/b", "host.org"},
      {"mailto:someone", "mailto"},
      {"plain.net", "plain.net"},
  };
  for (const auto& [value, host] : urls) EXPECT_EQ(StripUrlToHost(value), host) << value;

  const std::vector<std::pair<const char*, const char*>> codes = {
      {"x.de", "de"}, {"x.co.uk", "uk"}, {"x.com", "com"}, {"x.info", ""}, {"localhost", ""}, {"x.", ""}};
  for (const auto& [domain, code] : codes) EXPECT_EQ(CountryCodeOf(domain), code) << domain;

  TSeparateKey key;
  const TSeparateKeyFinder byDomain(0, false, 1, false);
  EXPECT_FALSE(byDomain.Find("no address", key));
  EXPECT_FALSE(byDomain.Find("john@", key));
  ASSERT_TRUE(byDomain.Find("John@Example.com", key));
  EXPECT_EQ(key.Key, "Example.com");
  const TSeparateKeyFinder multi(1, true, 1, false);
  ASSERT_TRUE(multi.Find("Smith,\"john@b.org\",5", key));
  EXPECT_EQ(key.Key, "b.org");
  EXPECT_EQ(key.Address, "john@b.org");
  const TSeparateKeyFinder byUrl(2, false, 2, true);
  ASSERT_TRUE(byUrl.Find("a@b.com,http://www.site.com/index.html", key));
  EXPECT_EQ(key.Key, "www.site.com");
  EXPECT_FALSE(byUrl.Find("a@b.com", key));
  EXPECT_FALSE(byUrl.Find("a@b.com,http:///x", key));
}

class GroupFilesTest : public test::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    std::filesystem::create_directories(Path("g"));
  }
  std::filesystem::path In(const std::string& name) const { return Path("g") / name; }
  std::string At(const std::string& name) const { return In(name).string(); }
};

TEST_F(GroupFilesTest, MoreGroupsThanOpenFilesReopenTheLeastRecentlyUsed) {
  Names created;
  std::vector<std::string> expected(50);
  {
    TGroupFiles groups(0, 3, [&](const TFileName& name) { created.push_back(name.filename().string()); });
    // Round-robin over 50 groups with 3 files open at most, 2 000 lines each: every group's
    // buffer fills and is written many times.
    for (int i = 0; i < 2000 * 50; ++i) {
      const int g = i % 50;
      const std::string line = std::string(40, 'a' + g % 26) + std::to_string(i);
      groups.Append(groups.Group(At("g" + std::to_string(g) + ".txt")), line.data(), line.size());
      expected[g] += line + "\r\n";
    }
    groups.Close();
    groups.Commit(false);
    EXPECT_LE(groups.PeakOpen(), 3u);
    EXPECT_GT(groups.Reopens(), 0u);
    EXPECT_EQ(groups.FilesOf(7), std::vector<TFileName>{In("g7.txt")});
  }
  EXPECT_EQ(created.size(), 50u);
  for (int g = 0; g < 50; ++g) EXPECT_EQ(ReadFile(In("g" + std::to_string(g) + ".txt")), expected[g]) << g;
}

TEST_F(GroupFilesTest, LineLimitContinuesInNumberedParts) {
  TGroupFiles groups(2, 8, nullptr);
  const uint32_t d = groups.Group(At("d.com.txt"));
  const uint32_t e = groups.Group(At("e.com.txt"));
  for (const char* line : {"1@d.com", "2@d.com", "3@d.com", "4@d.com", "5@d.com"})
    groups.Append(d, line, std::char_traits<char>::length(line));
  for (const char* line : {"1@e.com", "2@e.com"})
    groups.Append(e, line, std::char_traits<char>::length(line));
  groups.Close();
  groups.Commit(false);
  EXPECT_EQ(ReadFile(In("d.com.1.txt")), Crlf({"1@d.com", "2@d.com"}));
  EXPECT_EQ(ReadFile(In("d.com.2.txt")), Crlf({"3@d.com", "4@d.com"}));
  EXPECT_EQ(ReadFile(In("d.com.3.txt")), Crlf({"5@d.com"}));
  // A group that just reaches the limit stays one file.
  EXPECT_EQ(ReadFile(In("e.com.txt")), Crlf({"1@e.com", "2@e.com"}));
  EXPECT_EQ(ListDir(Path("g")), (Names{"d.com.1.txt", "d.com.2.txt", "d.com.3.txt", "e.com.txt"}));
  EXPECT_EQ(groups.FilesOf(d),
            (std::vector<TFileName>{In("d.com.1.txt"), In("d.com.2.txt"), In("d.com.3.txt")}));
}

// Files are written under work names and put in place only by a commit: a stop or an error
// leaves the files that were there before as they were.
TEST_F(GroupFilesTest, ExistingFilesStayUntilTheCommit) {
  enum TEnd { kStopped, kFailed, kCommitted };
  for (const TEnd end : {kStopped, kFailed, kCommitted}) {
    std::filesystem::remove_all(Path("g"));
    std::filesystem::create_directories(Path("g"));
    WriteFile(In("a.txt"), "old a\r\n");
    WriteFile(In("a.1.txt"), "old a.1\r\n");
    TGroupFiles groups(1, 4, nullptr);
    const uint32_t a = groups.Group(At("a.txt"));
    const uint32_t b = groups.Group(At("b.txt"));
    for (const char* line : {"x", "y"}) groups.Append(a, line, 1);
    groups.Append(b, "z", 1);
    groups.Close();
    // Until the end, only work files were added.
    EXPECT_EQ(ReadFile(In("a.txt")), "old a\r\n");
    EXPECT_EQ(ReadFile(In("a.1.txt")), "old a.1\r\n");
    EXPECT_EQ(ListDir(Path("g")).size(), 5u);
    if (end == kStopped) {
      groups.CommitAfterStop();
      // Files that did not exist before keep what was written.
      EXPECT_EQ(ReadFile(In("a.2.txt")), "y\r\n");
      EXPECT_EQ(ReadFile(In("b.txt")), "z\r\n");
      EXPECT_EQ(ListDir(Path("g")), (Names{"a.1.txt", "a.2.txt", "a.txt", "b.txt"}));
    } else if (end == kFailed) {
      groups.Abandon();
      EXPECT_EQ(ListDir(Path("g")), (Names{"a.1.txt", "a.txt"}));
    } else {
      groups.Commit(false);
      EXPECT_EQ(ReadFile(In("a.1.txt")), "x\r\n");
      EXPECT_EQ(ReadFile(In("a.2.txt")), "y\r\n");
      // The single file of an earlier run goes to ".bak" too: the group is in parts now.
      EXPECT_EQ(ReadFile(In("a.bak")), "old a\r\n");
      EXPECT_EQ(ReadFile(In("a.1.bak")), "old a.1\r\n");
      EXPECT_EQ(ListDir(Path("g")), (Names{"a.1.bak", "a.1.txt", "a.2.txt", "a.bak", "b.txt"}));
    }
    if (end != kCommitted) {
      EXPECT_EQ(ReadFile(In("a.txt")), "old a\r\n") << end;
      EXPECT_EQ(ReadFile(In("a.1.txt")), "old a.1\r\n") << end;
    }
  }
}

// With Remove Backup Files the replaced files leave no ".bak".
TEST_F(GroupFilesTest, CommitWithoutBackups) {
  WriteFile(In("a.txt"), "old a\r\n");
  TGroupFiles groups(0, 4, nullptr);
  groups.Append(groups.Group(At("a.txt")), "x", 1);
  groups.Close();
  groups.Commit(true);
  EXPECT_EQ(ReadFile(In("a.txt")), "x\r\n");
  EXPECT_EQ(ListDir(Path("g")), (Names{"a.txt"}));
}

}  // namespace
}  // namespace brenvik
