// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/io/FileOps.h"
#include "engine/io/OutFile.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ListDir;
using test::ReadFile;
using test::TFaultyFileSystem;
using test::TTempDirTest;
using test::WriteFile;
using Names = std::vector<std::string>;

TEST(ChangeExtTest, ReplacesOnlyTheLastComponentsExtension) {
  EXPECT_EQ(ChangeExt("list.txt", ".bak"), "list.bak");
  EXPECT_EQ(ChangeExt("/data/dir.x/file", ".bak"), "/data/dir.x/file.bak");
  EXPECT_EQ(ChangeExt("/data/list", ".bak"), "/data/list.bak");
  EXPECT_EQ(ChangeExt("/data/a.b.c", ".$$$"), "/data/a.b.$$$");
}

class WorkFilesTest : public TTempDirTest {
 protected:
  // Writes `content` as the output for `target` through protocol A and finishes it as told.
  void WriteOutput(TOutputTarget& output, const std::string& content) {
    TOutFile writer;
    writer.Open(output.WorkName());
    writer.WriteBlock(content.data(), content.size());
    writer.Close();
  }
};

// The first commit with the backup flag false copies the old content to out.bak. The second commit
// passes true, so no new backup is made, and out.bak still holds "old" rather than "new". The
// final listing shows that no work file is left beside the target after either commit.
TEST_F(WorkFilesTest, ProtocolAKeepsBackupUnlessRemoved) {
  const auto target = Path("out.txt");
  WriteFile(target, "old");
  {
    auto output = TOutputTarget::WithBackup(target, false);
    WriteOutput(output, "new");
    EXPECT_EQ(ReadFile(target), "old") << "the target keeps its content until the commit";
    output.Commit();
  }
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ReadFile(Path("out.bak")), "old");

  {
    auto output = TOutputTarget::WithBackup(target, true);
    WriteOutput(output, "newer");
    output.Commit();
  }
  EXPECT_EQ(ReadFile(target), "newer");
  EXPECT_EQ(ReadFile(Path("out.bak")), "old") << "a removed backup is not made, an old one stays";
  EXPECT_EQ(ListDir(Dir()), (Names{"cache", "config", "out.bak", "out.txt", "program", "work"}));
}

// Stopped has two outcomes. For a target that already existed, its old content comes back. For a
// target that did not exist before, the partial output stays under the target's own name.
TEST_F(WorkFilesTest, ProtocolAStopRestoresAnExistingTargetAndKeepsANewPartialOne) {
  const auto existing = Path("existing.txt");
  WriteFile(existing, "old");
  {
    auto output = TOutputTarget::WithBackup(existing, false);
    WriteOutput(output, "partial");
    output.Stopped();
  }
  EXPECT_EQ(ReadFile(existing), "old");
  {
    auto output = TOutputTarget::WithBackup(Path("fresh.txt"), false);
    WriteOutput(output, "partial");
    output.Stopped();
  }
  EXPECT_EQ(ReadFile(Path("fresh.txt")), "partial");
  EXPECT_EQ(ListDir(Dir()), (Names{"cache", "config", "existing.txt", "fresh.txt", "program", "work"}));
}

// InPlace writes over the input file itself. Stopping leaves the input byte for byte as it was,
// and committing replaces it. No .bak file ever appears in the directory listing.
TEST_F(WorkFilesTest, ProtocolCRewritesInPlaceWithoutBackupAndStopLeavesInputUnchanged) {
  const auto file = Path("list.txt");
  WriteFile(file, "x\r\nx\r\n");
  {
    auto output = TOutputTarget::InPlace(file);
    WriteOutput(output, "2,x\r\n");
    output.Stopped();
  }
  EXPECT_EQ(ReadFile(file), "x\r\nx\r\n");
  {
    auto output = TOutputTarget::InPlace(file);
    WriteOutput(output, "2,x\r\n");
    output.Commit();
  }
  EXPECT_EQ(ReadFile(file), "2,x\r\n");
  EXPECT_EQ(ListDir(Dir()), (Names{"cache", "config", "list.txt", "program", "work"}));
}

// Fail(Write, ".part", 3, ENOSPC) makes a write to a path containing ".part" fail with ENOSPC. The
// FAIL message shows that the test expects the third write to be the one that fails.
TEST_F(WorkFilesTest, ErrorWhileWritingLeavesTargetIntactAndNoWorkFile) {
  const auto target = Path("out.txt");
  WriteFile(target, "precious");
  TFaultyFileSystem faulty;
  faulty.Fail(TFaultyFileSystem::TOp::Write, ".part", 3, ENOSPC);
  // The faulty file system is in force until scope is destroyed. That covers the whole try block,
  // including the unwinding of output when the exception leaves it.
  TScopedFileSystem scope(faulty);
  try {
    auto output = TOutputTarget::WithBackup(target, false);
    TOutFile writer;
    writer.Open(output.WorkName());
    const std::string line(1000, 'z');
    // A thousand lines of a thousand characters each, about a megabyte, so that the writer reaches
    // the failing write well before Close.
    for (int i = 0; i < 1000; ++i) writer.WriteLine(line);
    writer.Close();
    output.Commit();
    FAIL() << "the third write should have failed";
  } catch (const EOSError& error) {
    EXPECT_EQ(error.Code(), ENOSPC);
    // On Linux, ENOSPC is 28, so the message carries the errno value exactly as the error reported
    // it.
    EXPECT_NE(std::string(error.what()).find("System Error.  Code: 28."), std::string::npos) << error.what();
  }
  // Although Commit was never reached, the target is unchanged. The listing shows that the .part
  // work file was removed as output went out of scope.
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_EQ(ListDir(Dir()), (Names{"cache", "config", "out.txt", "program", "work"}));
}

// The rename that would replace list.txt fails with EXDEV, so CommitResult throws EOSError.
// Neither file is changed: the target keeps "old" and the result file keeps "sorted".
TEST_F(WorkFilesTest, FailingRenameIsReportedAndTargetKeepsItsContent) {
  const auto target = Path("list.txt");
  WriteFile(target, "old");
  const auto result = TempName(Path("tmp"), "Temp", 7, 0);
  WriteFile(result, "sorted");
  TFaultyFileSystem faulty;
  faulty.Fail(TFaultyFileSystem::TOp::Rename, "list.txt", 1, EXDEV);
  {
    TScopedFileSystem scope(faulty);
    EXPECT_THROW(CommitResult(result, target, true), EOSError);
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(ReadFile(result), "sorted") << "the work file stays for the action's clean-up";
}

// With the backup flag false, the old target ends up in list.bak. With true, no list.$$$ file is
// left behind, and the result has been moved out of tmp, which is now empty.
TEST_F(WorkFilesTest, ProtocolBBackupRules) {
  const auto target = Path("list.txt");
  WriteFile(target, "old");
  WriteFile(Path("tmp/Temp1_0"), "sorted1");
  CommitResult(Path("tmp/Temp1_0"), target, false);
  EXPECT_EQ(ReadFile(target), "sorted1");
  EXPECT_EQ(ReadFile(Path("list.bak")), "old");

  WriteFile(Path("tmp/Temp1_1"), "sorted2");
  CommitResult(Path("tmp/Temp1_1"), target, true);
  EXPECT_EQ(ReadFile(target), "sorted2");
  EXPECT_FALSE(FileExists(Path("list.$$$")));
  EXPECT_EQ(ListDir(Path("tmp")), Names{});

  // A result that already is the target is left alone.
  CommitResult(target, target, false);
  EXPECT_EQ(ReadFile(target), "sorted2");
}

TEST_F(WorkFilesTest, BackupByCopyWhenLinksAreRefused) {
  const auto target = Path("list.txt");
  WriteFile(target, "old");
  WriteFile(Path("result"), "new");
  TFaultyFileSystem faulty;
  faulty.Fail(TFaultyFileSystem::TOp::Link, "list.bak", 0, EPERM);
  {
    TScopedFileSystem scope(faulty);
    CommitResult(Path("result"), target, false);
  }
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ReadFile(Path("list.bak")), "old");
}

TEST_F(WorkFilesTest, ResultOnAnotherFileSystemIsCopiedBesideTheTarget) {
  // /dev/shm is a tmpfs on Linux; skip where it is absent.
  const std::filesystem::path shm = "/dev/shm";
  if (!DirectoryExists(shm)) GTEST_SKIP() << "no /dev/shm";
  // The thread id goes into the name so that runs sharing /dev/shm do not collide on the same
  // file.
  const auto result = shm / ("brenvik-test-" + std::to_string(CurrentThreadId()));
  WriteFile(result, "sorted");
  const auto target = Path("list.txt");
  WriteFile(target, "old");
  // The result lives on a different file system from the target, so it is copied beside the target
  // rather than renamed. Afterwards the original is deleted, and the listing shows no leftover
  // copy in Dir().
  CommitResult(result, target, false);
  EXPECT_EQ(ReadFile(target), "sorted");
  EXPECT_EQ(ReadFile(Path("list.bak")), "old");
  EXPECT_FALSE(FileExists(result));
  EXPECT_EQ(ListDir(Dir()), (Names{"cache", "config", "list.bak", "list.txt", "program", "work"}));
}

TEST_F(WorkFilesTest, TempNameCreatesTheDirectoryAndCarriesThreadId) {
  // The name is dir/prefix + id + "_" + index, so 4711 and 3 give "TempSort_4711_3". Missing
  // parent directories such as a/b are created along the way.
  const auto name = TempName(Path("a/b/TEMP"), "TempSort_", 4711, 3);
  EXPECT_EQ(name, Path("a/b/TEMP/TempSort_4711_3"));
  EXPECT_TRUE(DirectoryExists(Path("a/b/TEMP")));
}

TEST_F(WorkFilesTest, DeleteWorkFilesIgnoresMissingOnes) {
  WriteFile(Path("w1"), "x");
  // Neither the missing file nor the empty path throws. Only w1 is actually deleted.
  DeleteWorkFiles({Path("w1"), Path("missing"), {}});
  EXPECT_FALSE(FileExists(Path("w1")));
}

}  // namespace
}  // namespace brenvik

namespace brenvik {
namespace {

class FileOpsTest : public test::TTempDirTest {};

TEST_F(FileOpsTest, DirectorySizeMatchesMasksWithoutRegardToCase) {
  test::WriteFile(Path("d/a.txt"), "12345");
  test::WriteFile(Path("d/b.CSV"), "123");
  test::WriteFile(Path("d/c.dat"), "1");
  test::WriteFile(Path("d/sub/e.txt"), "1234567");
  // Masks are split on ";" or ", " and matched case-insensitively, so "*.csv" counts b.CSV. The
  // third argument descends into sub: 5 + 3 + 7 gives 15. A missing directory yields 0.
  EXPECT_EQ(DirectorySize(Path("d"), "*.txt", false), 5u);
  EXPECT_EQ(DirectorySize(Path("d"), "*.txt;*.csv", false), 8u);
  EXPECT_EQ(DirectorySize(Path("d"), "*.txt, *.csv", true), 15u);
  EXPECT_EQ(DirectorySize(Path("missing"), "*", true), 0u);
}

// DeleteFile and MoveFile report failure by returning false. FileSize throws EOSError, and
// ForceDirectories throws EBrenvikError on an empty path. ForceDirectories returns false when an
// existing file stands in the path.
TEST_F(FileOpsTest, FileOperationsReportInsteadOfRaising) {
  EXPECT_FALSE(DeleteFile(Path("missing")));
  EXPECT_FALSE(MoveFile(Path("missing"), Path("other")));
  EXPECT_THROW(FileSize(Path("missing")), EOSError);
  EXPECT_THROW(ForceDirectories(""), EBrenvikError);
  test::WriteFile(Path("file"), "x");
  EXPECT_FALSE(ForceDirectories(Path("file/sub")));
  EXPECT_TRUE(ForceDirectories(Path("x/y/z")));
  // The extension comparison ignores case but must match whole: ".xlsx" is not ".xls".
  EXPECT_TRUE(HasExtension("a/B.XLS", ".xls"));
  EXPECT_FALSE(HasExtension("a/b.xlsx", ".xls"));
  // SameFile treats a path with a "." component as the same file.
  EXPECT_TRUE(SameFile(Path("file"), Dir() / "." / "file"));
}

}  // namespace
}  // namespace brenvik
