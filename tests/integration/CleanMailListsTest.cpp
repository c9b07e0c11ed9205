// SPDX-License-Identifier: GPL-3.0-or-later
// Extract And Clean end to end: fixture files, archives made here with libarchive and a SQLite
// database through the real unixODBC driver manager; outputs compared byte for byte.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cleaning/actions/OdbcSource.h"
#include "engine/MailListUtils.h"
#include "engine/io/FileSystem.h"
#include "engine/runtime/Errors.h"
#include "support/EngineTest.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::FixturePath;
using test::ListDir;
using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;
using Names = std::vector<std::string>;
using Members = std::vector<std::pair<std::string, std::string>>;

// Writes an archive of `members` (name, content) with libarchive: ZIP, or a TAR (gzipped with
// `gzip`), or with `raw` a single gzip-compressed file.
void WriteArchive(const std::filesystem::path& name, const Members& members, bool zip, bool gzip = false,
                  bool raw = false) {
  // ASSERT_EQ in a void helper only returns from the helper on failure. The calling test goes on
  // with a partly written archive, and its later expectations fail too.
  archive* a = archive_write_new();
  if (zip) {
    ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
  } else {
    // The raw format stores no entry names or headers, so with `raw` the content of the single
    // member becomes the whole file, gzipped by the filter below. Any name the engine reports for
    // it does not come from the archive.
    ASSERT_EQ(raw ? archive_write_set_format_raw(a) : archive_write_set_format_pax_restricted(a), ARCHIVE_OK);
    if (gzip) {
      ASSERT_EQ(archive_write_add_filter_gzip(a), ARCHIVE_OK);
    }
  }
  // libarchive needs the format and filters chosen before the archive is opened, which is why this
  // call comes after the branches above.
  ASSERT_EQ(archive_write_open_filename(a, name.c_str()), ARCHIVE_OK);
  for (const auto& [member, content] : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.c_str());
    // The size has to be known before archive_write_header so the format can write it into the
    // entry header. archive_write_data must then accept exactly that many bytes, as the check
    // below requires.
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(a, content.data(), content.size()), static_cast<la_ssize_t>(content.size()));
    archive_entry_free(entry);
  }
  // Closing writes the trailing structures: the ZIP central directory, the TAR end blocks and the
  // gzip footer. Without it the file on disk is incomplete. Freeing comes only after closing.
  archive_write_close(a);
  archive_write_free(a);
}
void WriteZip(const std::filesystem::path& name, const Members& members) {
  WriteArchive(name, members, true);
}

// Inputs and results live under data/, the result is data/out.txt, and every log line of the
// process is gathered into log_ so expectations can search it.
class CleanMailListsTest : public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    std::filesystem::create_directories(Path("data"));
    engine_.OutputFile = Data("out.txt");
    // Each line gets "\n" appended. The engine's own messages carry "\r\n" inside, which is why
    // the searches below include "\r\n".
    engine_.Process->OnLog = [this](TMLProcess&, const std::string& line) { log_ += line + "\n"; };
  }

  std::filesystem::path Data(std::string_view name) const { return Path("data") / name; }
  // Copies a fixture from the clean/ folder into data/, optionally under another name `as`.
  // Renaming lets plain text be offered under an ".xls" name. The copy is also registered as an
  // input.
  std::filesystem::path AddFixture(std::string_view fixture, std::string_view as = {}) {
    const auto target = Data(as.empty() ? fixture : as);
    std::filesystem::copy_file(FixturePath(std::string("clean/") + std::string(fixture)), target);
    engine_.InputFiles.push_back({target, false});
    return target;
  }
  std::filesystem::path AddInput(std::string_view name, std::string_view content) {
    WriteFile(Data(name), content);
    engine_.InputFiles.push_back({Data(name), false});
    return Data(name);
  }
  // Every run, finished or stopped, must leave TEMP empty and no name containing ".part" in data/.
  // Runs that are expected to throw call CleanMailLists directly instead, because this helper
  // expects no exception.
  void Run() {
    engine_.CleanMailLists(nullptr, nullptr);
    EXPECT_EQ(ListDir(Path("TEMP")), Names()) << "work files left behind";
    for (const auto& name : ListDir(Path("data")))
      EXPECT_EQ(name.find(".part"), std::string::npos) << "work file left: " << name;
  }
  // "Sort" with "Remove Duplicates" (by domain when `byDomain`).
  void SortUnique(bool byDomain = false) {
    engine_.Clean.Sort = true;
    engine_.DuplicateMode = 1;
    engine_.SortByDomain = byDomain;
  }

  // Never cleared by the fixture itself, so tests clear it between parts that search the log.
  std::string log_;
};

// text.txt holds five addresses, alice twice, plus the invalid "x@y". Sorted and made unique this
// gives four lines and "1 duplicates removed"; "x@y" goes to the rejected file. The previous
// out.txt and rejected.txt are kept as .bak.
TEST_F(CleanMailListsTest, ExtractSortsRemovesDuplicatesAndKeepsBackups) {
  AddFixture("text.txt");
  WriteFile(Data("out.txt"), "old output\r\n");
  WriteFile(Data("rejected.txt"), "old rejected\r\n");
  engine_.Clean.RejectedFile = Data("rejected.txt");
  SortUnique();
  Run();
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess completed. 1 duplicates removed.");
  EXPECT_EQ(ReadFile(Data("out.txt")),
            "alice@example.com\r\nbob@example.org\r\ncarol@example.net\r\ndave@example.com\r\n");
  EXPECT_EQ(ReadFile(Data("rejected.txt")), "x@y\r\n");
  EXPECT_EQ(ReadFile(Data("out.bak")), "old output\r\n");
  EXPECT_EQ(ReadFile(Data("rejected.bak")), "old rejected\r\n");

  // Without sorting the addresses stay in input order and there is no summary.
  engine_.Clean.Sort = false;
  // With RemoveBackupFiles set, the second run replaces both results without writing .bak files.
  // The listing below proves this after the old backups are deleted.
  engine_.RemoveBackupFiles = true;
  std::filesystem::remove(Data("out.bak"));
  std::filesystem::remove(Data("rejected.bak"));
  Run();
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")),
            "alice@example.com\r\nbob@example.org\r\nalice@example.com\r\ncarol@example.net\r\ndave@example."
            "com\r\n");
  EXPECT_EQ(ListDir(Path("data")), (Names{"out.txt", "rejected.txt", "text.txt"}));
}

TEST_F(CleanMailListsTest, SpreadsheetsAreSkippedInCleanModeAndBadSignaturesReadAsText) {
  // Text content under an ".xls" name, so the extension and the content disagree.
  AddFixture("text.txt", "list.xls");
  engine_.Clean.CleanMode = TCleanMode::CleanLists;
  engine_.Clean.ExtractFromXLS = true;
  Run();
  EXPECT_EQ(engine_.Process->Message, "Clean Mail Lists:\r\nProcess completed.");
  // In clean mode the spreadsheet is skipped before its content is looked at, so nothing is
  // written.
  EXPECT_NE(log_.find("Clean Mail Lists: file 1/1 (XLS) \"" + Data("list.xls").string() +
                      "\"\r\nSkipped (clean mode)."),
            std::string::npos)
      << log_;
  EXPECT_EQ(ReadFile(Data("out.txt")), "");

  // Extract mode: the text named ".xls" fails the signature check and is read as text.
  log_.clear();
  // Sort is turned off so the output keeps input order, with alice appearing twice.
  engine_.Clean.CleanMode = TCleanMode::ExtractFromFiles;
  engine_.Clean.Sort = false;
  Run();
  EXPECT_NE(log_.find("Extract And Clean: .XLS file \"" + Data("list.xls").string() +
                      "\" has a bad signature and will be treated as text"),
            std::string::npos)
      << log_;
  EXPECT_EQ(ReadFile(Data("out.txt")),
            "alice@example.com\r\nbob@example.org\r\nalice@example.com\r\ncarol@example.net\r\ndave@example."
            "com\r\n");

  // Disabled in the options: skipped with that reason.
  log_.clear();
  // The extension alone routes the file to the spreadsheet path. With XLS extraction off, the file
  // is skipped even though its content is plain text, and the output stays empty.
  engine_.Clean.ExtractFromXLS = false;
  Run();
  EXPECT_NE(log_.find("(XLS) \"" + Data("list.xls").string() + "\"\r\nSkipped (disabled in Options)."),
            std::string::npos)
      << log_;
  EXPECT_EQ(ReadFile(Data("out.txt")), "");
}

// Addresses come out in cell order. Cells never produce rejected entries, even with a rejected
// file set.
TEST_F(CleanMailListsTest, XlsTextCellsSheetBySheet) {
  // book.xls: made by make_book_xls.py beside it (python3-xlwt).
  AddFixture("book.xls");
  engine_.Clean.ExtractFromXLS = true;
  engine_.Clean.Sort = false;
  engine_.Clean.RejectedFile = Data("rejected.txt");
  Run();
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess completed.");
  EXPECT_NE(
      log_.find("Extract And Clean: file 1/1 (XLS) \"" + Data("book.xls").string() + "\"\r\nExtracting..."),
      std::string::npos)
      << log_;
  EXPECT_EQ(ReadFile(Data("out.txt")), "ann@example.com\r\nbob@example.org\r\ncarol@example.net\r\n");
  EXPECT_EQ(ReadFile(Data("rejected.txt")), "") << "cells send nothing to the rejected file";
}

TEST_F(CleanMailListsTest, BrokenSpreadsheetsAndArchivesAreLoggedNeverFatal) {
  // An OLE2 signature followed by nothing, an ".xlsx" that is no ZIP, a ".zip" that is text.
  AddInput("cut.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  AddInput("plain.xlsx", "not a zip x1@example.com\n");
  AddInput("fake.zip", "text in a zip name: z1@example.com\n");
  // A zero-byte input with a gzip name.
  AddInput("empty.gz", "");
  engine_.Clean.ExtractFromXLS = engine_.Clean.ExtractFromXLSX = engine_.Clean.ExtractFromArchives = true;
  engine_.Clean.Sort = false;
  Run();
  // Every broken input is only logged, so the run still completes. x1 from plain.xlsx is absent: a
  // bad ".xlsx" is not read as text, while the bad ".zip" below is.
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess completed.");
  EXPECT_NE(log_.find("the workbook cannot be read"), std::string::npos) << log_;
  EXPECT_NE(log_.find("cannot be opened as an archive"), std::string::npos) << log_;
  // A ".zip" whose content is no archive is read as text.
  EXPECT_EQ(ReadFile(Data("out.txt")), "z1@example.com\r\n");
}

TEST_F(CleanMailListsTest, ZipMembersByMaskWithArchiveFilenameColumn) {
  // a.txt matches the mask "*.txt" and b.bin does not. The non-matching member is skipped without
  // even a log line.
  WriteZip(Data("pack.zip"), {{"a.txt", "one ann@example.com\n"}, {"b.bin", "bob@example.com"}});
  engine_.InputFiles.push_back({Data("pack.zip"), false});
  engine_.Clean.ExtractFromArchives = true;
  engine_.Clean.ArchiveMasks = "*.txt";
  engine_.Clean.Sort = false;
  // The filename column holds the archive name and the member path joined by "/", after the tab
  // delimiter.
  engine_.Recognition.RecordOptions.FilenameColumn = true;
  engine_.Recognition.RecordOptions.FilenameDelimiter = '\t';
  Run();
  EXPECT_EQ(ReadFile(Data("out.txt")), "ann@example.com\tpack.zip/a.txt\r\n") << log_;
  EXPECT_NE(log_.find("Extracting from \"a.txt\"..."), std::string::npos) << log_;
  EXPECT_EQ(log_.find("b.bin"), std::string::npos) << log_;

  // In clean mode archives are skipped.
  log_.clear();
  // The same archive in clean mode is skipped with a log line instead of being opened.
  engine_.Clean.CleanMode = TCleanMode::CleanLists;
  Run();
  EXPECT_NE(log_.find("(archive) \"" + Data("pack.zip").string() + "\"\r\nSkipped (clean mode)."),
            std::string::npos)
      << log_;
}

TEST_F(CleanMailListsTest, TarGzAndGzMembers) {
  WriteArchive(Data("pack.tgz"), {{"dir/a.csv", "x,ann@example.com\n"}, {"dir/b.txt", "bob@example.com\n"}},
               false, true);
  // The raw gzip of one member, named like a compressed text file.
  WriteArchive(Data("list.txt.gz"), {{"list.txt", "carol@example.net\n"}}, false, true, true);
  // A gzip magic and header start followed by text. The length 32 covers the 31 visible bytes plus
  // the literal's terminating zero.
  WriteFile(Data("bad.tgz"), std::string("\x1f\x8b\x08\x00garbage after a gzip header", 32));
  for (const char* name : {"pack.tgz", "list.txt.gz", "bad.tgz"})
    engine_.InputFiles.push_back({Data(name), false});
  engine_.Clean.ExtractFromArchives = true;
  // Several masks are separated by "; ". A bad archive does not stop the run, and nothing is
  // extracted from bad.tgz.
  engine_.Clean.ArchiveMasks = "*.csv; *.txt";
  engine_.Clean.Sort = false;
  engine_.Recognition.RecordOptions.FilenameColumn = true;
  engine_.Recognition.RecordOptions.FilenameDelimiter = ',';
  Run();
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")),
            "ann@example.com,pack.tgz/dir/a.csv\r\nbob@example.com,pack.tgz/dir/b.txt\r\n"
            "carol@example.net,list.txt.gz/list.txt\r\n")
      << log_;
}

TEST_F(CleanMailListsTest, XlsxScansSharedStringsOnly) {
  // The address in sharedStrings.xml is found, while the inline string in the worksheet is not.
  // XLSX extraction works here without ExtractFromArchives being set.
  WriteZip(
      Data("book.xlsx"),
      {{"xl/sharedStrings.xml", "<sst><si><t>shared@example.com</t></si><si><t>Name</t></si></sst>"},
       {"xl/worksheets/sheet1.xml", "<sheetData><c><is><t>inline@example.com</t></is></c></sheetData>"}});
  engine_.InputFiles.push_back({Data("book.xlsx"), false});
  engine_.Clean.ExtractFromXLSX = true;
  engine_.Clean.Sort = false;
  Run();
  EXPECT_EQ(ReadFile(Data("out.txt")), "shared@example.com\r\n");
}

TEST_F(CleanMailListsTest, SmallDomainsThinnedInBothModesIntoRemovedFile) {
  struct TCase {
    bool exact;
    const char* output;
    const char* removed;
  };
  // domains.txt holds one address at one.com, two at two.com and three at three.com, with no
  // duplicates. With a limit of 2, the non-exact case removes every domain with at most 2
  // addresses (one.com and two.com). The exact case removes only two.com, which has exactly 2.
  const TCase cases[] = {
      {false, "c1@three.com\r\nc2@three.com\r\nc3@three.com\r\n",
       "a1@one.com\r\nb1@two.com\r\nb2@two.com\r\n"},
      {true, "a1@one.com\r\nc1@three.com\r\nc2@three.com\r\nc3@three.com\r\n",
       "b1@two.com\r\nb2@two.com\r\n"},
  };
  AddFixture("domains.txt");
  SortUnique(true);
  engine_.Clean.SmallDomainLimit = 2;
  engine_.Clean.RemovedFile = Data("removed.txt");
  for (const auto& c : cases) {
    engine_.Clean.SmallDomainExact = c.exact;
    // Set each pass so the second run replaces the results without backups.
    engine_.RemoveBackupFiles = true;
    Run();
    EXPECT_EQ(ReadFile(Data("out.txt")), c.output) << c.exact;
    EXPECT_EQ(ReadFile(Data("removed.txt")), c.removed) << c.exact;
    EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess completed. 0 duplicates removed.");
  }
}

TEST_F(CleanMailListsTest, CleanModeKeepsHeaderFirstThroughTheSort) {
  AddInput("list.csv", "Email,Name\nzed@example.com,Z\nann@example.com,A\nzed@example.com,Z\n");
  engine_.Clean.CleanMode = TCleanMode::CleanLists;
  engine_.KeepHeaders = true;
  engine_.MultiColumn = engine_.Recognition.RecordOptions.MultiColumn = true;
  SortUnique();
  Run();
  EXPECT_EQ(ReadFile(Data("out.txt")), "Email,Name\r\nann@example.com,A\r\nzed@example.com,Z\r\n");
  EXPECT_EQ(engine_.Process->Message, "Clean Mail Lists:\r\nProcess completed. 1 duplicates removed.");
}

TEST_F(CleanMailListsTest, StopDuringSortRestoresEveryResultFile) {
  std::string content;
  // 7919 shares no factor with 3000, so i*7919 % 3000 visits each number 0..2999 exactly once.
  // That gives 3000 distinct addresses in scrambled order, each line also carrying the invalid
  // "x@y" for the rejected file.
  for (int i = 0; i < 3000; ++i) content += "user" + std::to_string((i * 7919) % 3000) + "@example.com x@y\n";
  AddInput("big.txt", content);
  WriteFile(Data("out.txt"), "previous\r\n");
  WriteFile(Data("rejected.txt"), "previous rejected\r\n");
  engine_.Clean.RejectedFile = Data("rejected.txt");
  // 100 lines per sort run forces the sort over many runs and into its second phase, where the
  // stop is triggered.
  engine_.MaxLinesForSort = 100;
  SortUnique();
  int calls = 0;
  engine_.Process->OnProgress = [&](TMLProcess& process) {
    // Stops on the second progress report whose message contains "Phase 2/2", so the merge is
    // already under way.
    if (process.Message.find("Phase 2/2") != std::string::npos && ++calls == 2) process.Terminate(true);
  };
  Run();
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess terminated.");
  // After the stop both previous results are back in place, and the listing shows no backup or
  // work file.
  EXPECT_EQ(ReadFile(Data("out.txt")), "previous\r\n");
  EXPECT_EQ(ReadFile(Data("rejected.txt")), "previous rejected\r\n");
  EXPECT_EQ(ListDir(Path("data")), (Names{"big.txt", "out.txt", "rejected.txt"}));
}

TEST_F(CleanMailListsTest, WriteErrorKeepsEveryResultFileAndLeavesNoWorkFile) {
  AddFixture("text.txt");
  AddInput("empty.txt", "");
  // 21 bytes with embedded zero bytes, so the length must be given. The address inside is still
  // found, as the rerun below shows.
  AddInput("binary.dat", std::string("\0\xff\x01@\0bin@example.com\0", 21));
  WriteFile(Data("out.txt"), "old output\r\n");
  WriteFile(Data("rejected.txt"), "old rejected\r\n");
  engine_.Clean.RejectedFile = Data("rejected.txt");
  SortUnique();
  {
    // The injected ENOSPC applies to writes whose path contains "rejected.txt.". The scoped object
    // installs the faulty file system only until this block ends, so the rerun below uses the real
    // one.
    test::TFaultyFileSystem faulty;
    faulty.Fail(test::TFaultyFileSystem::TOp::Write, "rejected.txt.", 1, ENOSPC);
    TScopedFileSystem scoped(faulty);
    EXPECT_THROW(engine_.CleanMailLists(nullptr, nullptr), EOSError);
  }
  EXPECT_EQ(engine_.Process->Message, "Extract And Clean:\r\nProcess failed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), "old output\r\n");
  EXPECT_EQ(ReadFile(Data("rejected.txt")), "old rejected\r\n");
  // A failed run leaves the previous results untouched and creates neither backups nor work files.
  EXPECT_EQ(ListDir(Path("data")), (Names{"binary.dat", "empty.txt", "out.txt", "rejected.txt", "text.txt"}));

  // Without the fault the empty and the binary input are read like any other.
  Run();
  EXPECT_EQ(
      ReadFile(Data("out.txt")),
      "alice@example.com\r\nbin@example.com\r\nbob@example.org\r\ncarol@example.net\r\ndave@example.com\r\n");
}

// An input without a single line end, far longer than any line may be (a sparse file): the one
// over-long line is dropped whole in clean mode and scanned in extract mode, the next input is
// still read, and the previous output is kept as the backup. The path a 2 GB file takes is the
// same as here: past the line maximum bytes are only counted (64-bit, like every offset and
// progress count of the reader), the line spans several read blocks and gets its line end from
// the end of the file. Reading 2 GB took about 30 s per mode on a loaded machine, so the file
// is just long enough to reach that path: several blocks plus a partial one.
TEST_F(CleanMailListsTest, FileWithoutLineEndOverSeveralBlocksIsReadToTheEnd) {
  // Four full read blocks plus 123 bytes, so the one line spans block boundaries and ends in a
  // partial block. The assert makes sure it is over-long.
  const auto kSize = static_cast<std::streamoff>(4 * engine_.ReadBlockSize + 123);
  ASSERT_GT(static_cast<size_t>(kSize), 2 * engine_.MaxLineLength);
  const auto huge = Data("huge.txt");
  {
    std::ofstream file(huge, std::ios::binary);
    file << "head@example.com ";
    const std::string tail = " tail@example.com";
    // Seeking past the end leaves a zero-filled gap between head and tail, so the file reaches
    // kSize without writing it all.
    file.seekp(kSize - static_cast<std::streamoff>(tail.size()));
    file << tail;
    ASSERT_TRUE(file.good());
  }
  ASSERT_EQ(std::filesystem::file_size(huge), static_cast<uintmax_t>(kSize));
  struct TCase {
    TCleanMode mode;
    const char* output;
  };
  // Clean mode drops the over-long line whole and keeps only the next input. Extract mode scans it
  // and finds both the head and the tail address.
  for (const TCase& c : {TCase{TCleanMode::CleanLists, "next@example.com\r\n"},
                         TCase{TCleanMode::ExtractFromFiles,
                               "head@example.com\r\nnext@example.com\r\ntail@example.com\r\n"}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The input list is rebuilt each pass, and AddInput rewrites next.txt. out.txt is reset so
    // each mode's backup can be checked on its own.
    engine_.InputFiles.clear();
    engine_.InputFiles.push_back({huge, false});
    AddInput("next.txt", "next@example.com\n");
    WriteFile(Data("out.txt"), "previous\r\n");
    engine_.Clean.CleanMode = c.mode;
    SortUnique();
    Run();
    // Cutting at the first "\r\n" drops the title, which differs between the two modes.
    EXPECT_EQ(engine_.Process->Message.substr(engine_.Process->Message.find("\r\n")),
              "\r\nProcess completed. 0 duplicates removed.");
    EXPECT_EQ(ReadFile(Data("out.txt")), c.output);
    EXPECT_EQ(ReadFile(Data("out.bak")), "previous\r\n");
  }
}

// Registers the SQLite3 ODBC driver in a private configuration folder of the test.
class CleanOdbcTest : public CleanMailListsTest {
 protected:
  void SetUp() override {
    CleanMailListsTest::SetUp();
    const std::filesystem::path driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    // GTEST_SKIP in SetUp skips the test body, so the ODBC tests pass as skipped where the driver
    // is absent.
    if (!std::filesystem::exists(driver)) GTEST_SKIP() << "libsqliteodbc is not installed";
    std::filesystem::create_directories(Path("odbc"));
    WriteFile(Path("odbc") / "odbcinst.ini",
              "[SQLite3]\nDescription=SQLite3\nDriver=" + driver.string() + "\n");
    WriteFile(Path("odbc") / "odbc.ini", "");
    // unixODBC reads odbcinst.ini from the ODBCSYSINI folder, and ODBCINI points at the empty user
    // file. This way only the driver registered above is seen, under the section name the
    // connection string uses.
    setenv("ODBCSYSINI", Path("odbc").c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (Path("odbc") / "odbc.ini").c_str(), 1);
    // The database lives outside data/, so it never appears in the data listings.
    connection_ = "Driver=SQLite3;Database=" + Path("people.db").string();
    // Ann has an address in the mail field. Bob has none in any field. Cy's mail field holds the
    // invalid "x@y", but the note holds a real address.
    for (const char* sql : {"create table people(name text, mail text, note text)",
                            "insert into people values('Ann', 'ann@example.com', 'first')",
                            "insert into people values('Bob', 'not an address', 'bob at home')",
                            "insert into people values('Cy', 'x@y', 'cy@example.org')"})
      TOdbcQuery(connection_, sql);
    engine_.Clean.ConnectionString = connection_;
    engine_.Clean.SqlText = "select * from people";
    engine_.Clean.RejectedFile = Data("rejected.txt");
    // Sorting off keeps the row order of the query.
    engine_.Clean.Sort = false;
  }
  std::string connection_;
};

TEST_F(CleanOdbcTest, AddressesOfEveryField) {
  engine_.Clean.CleanMode = TCleanMode::OdbcAddresses;
  Run();
  EXPECT_EQ(engine_.Process->Message, "Extract From ODBC:\r\nProcess completed.");
  EXPECT_EQ(ReadFile(Data("out.txt")), "ann@example.com\r\ncy@example.org\r\n");
  EXPECT_EQ(ReadFile(Data("rejected.txt")), "x@y\r\n");
}

TEST_F(CleanOdbcTest, WholeRecordsWithAnAddress) {
  engine_.Clean.CleanMode = TCleanMode::OdbcRecords;
  Run();
  EXPECT_EQ(ReadFile(Data("out.txt")), "Ann,ann@example.com,first\r\nCy,x@y,cy@example.org\r\n");
  // In record mode a row is kept if any field holds an address, so Cy's row stays and Bob's row is
  // rejected whole.
  EXPECT_EQ(ReadFile(Data("rejected.txt")), "Bob,not an address,bob at home\r\n");
  // The run created no table of its own in the database.
  EXPECT_EQ(OdbcTableNames(connection_), (Names{"people"}));
}

TEST_F(CleanOdbcTest, DatabaseErrorsFailTheRun) {
  engine_.Clean.CleanMode = TCleanMode::OdbcAddresses;
  engine_.Clean.SqlText = "select * from missing_table";
  // A query error is thrown rather than logged, unlike per-file input errors.
  EXPECT_THROW(engine_.CleanMailLists(nullptr, nullptr), EBrenvikError);
  EXPECT_EQ(engine_.Process->Message, "Extract From ODBC:\r\nProcess failed.");
  EXPECT_EQ(ListDir(Path("data")), Names()) << "no result file is created by a failed run";
}

}  // namespace
}  // namespace brenvik
