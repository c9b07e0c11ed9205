// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/OutFile.h"
#include "engine/runtime/Errors.h"
#include "support/FaultyFileSystem.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::TFaultyFileSystem;
using test::TTempDirTest;
using test::WriteFile;

// Case lengths are built relative to the writer's buffer size, so they stay meaningful if that
// size changes.
constexpr size_t kCapacity = TOutFile::kCapacity;

using OutFileTest = TTempDirTest;

// What reaches the file at once and what stays pending, around the buffer's capacity.
TEST_F(OutFileTest, WriteLineBuffersOrWritesThroughByLength) {
  struct TCase {
    const char* name;
    std::string pending;  // written with WriteLine first ("" = nothing)
    size_t length;        // of the second line
    size_t onDisk;        // bytes in the file before Close
  };
  // Traced from the expectations: with "ab" pending (4 bytes with CRLF), a line of kCapacity-6
  // plus its CRLF makes exactly kCapacity and stays buffered, while kCapacity-5 is one over, so
  // the 4 bytes go out and the new line is buffered. A line alone needing the whole buffer,
  // kCapacity-2 plus 2, is written straight through. In every direct write the text reaches the
  // disk while its CRLF stays pending.
  const std::vector<TCase> cases = {
      {"70000 bytes after a line: pending out, then the text", "ab", 70000, 4 + 70000},
      {"70000 bytes alone", "", 70000, 70000},
      {"fits the empty buffer", "", kCapacity - 3, 0},
      {"text and line end fill the buffer: written directly", "", kCapacity - 2, kCapacity - 2},
      {"fills the buffer exactly beside a line", "ab", kCapacity - 6, 0},
      {"one byte too many beside a line: pending out, text buffered", "ab", kCapacity - 5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto name = Path("out.txt");
    const std::string text(c.length, 'x');
    TOutFile writer;
    writer.Open(name);
    std::string expected;
    if (!c.pending.empty()) {
      writer.WriteLine(c.pending);
      expected = c.pending + "\r\n";
    }
    // Uses the pointer-and-length overload, so the text is not copied into a string first.
    writer.WriteLine(text.data(), text.size());
    expected += text + "\r\n";
    // Before Close only the flushed bytes are on disk; the prefix of the expected text of length
    // onDisk is exactly that part.
    EXPECT_EQ(ReadFile(name), expected.substr(0, c.onDisk));
    // BytesWritten counts buffered bytes as well, so it already equals the full size before
    // anything is flushed.
    EXPECT_EQ(writer.BytesWritten(), expected.size());
    writer.Close();
    EXPECT_EQ(ReadFile(name), expected);
  }
}

TEST_F(OutFileTest, WriteBlockSendsThePendingLinesFirst) {
  TOutFile writer;
  writer.Open(Path("b.txt"));
  writer.WriteLine("one");
  const std::string block = "raw\nbytes";
  // WriteBlock pushes out the pending line before its raw bytes and adds no line end of its own;
  // the bare LF inside is kept as it is.
  writer.WriteBlock(block.data(), block.size());
  EXPECT_EQ(ReadFile(Path("b.txt")), "one\r\nraw\nbytes");
  writer.WriteLine("two");
  writer.Close();
  // The next line follows the block directly, with no separator in between.
  EXPECT_EQ(ReadFile(Path("b.txt")), "one\r\nraw\nbytestwo\r\n");
}

TEST_F(OutFileTest, OpenCreatesTruncatesAppendsAndClosesThePreviousFile) {
  // Open creates the missing parent directories of this path.
  const auto first = Path("sub/dir/first.txt");
  const auto second = Path("second.txt");
  WriteFile(second, "kept\r\n");
  TOutFile writer;
  writer.Open(first);
  writer.WriteLine("a");
  // With both trailing arguments true, the existing content is kept and new lines go after it.
  writer.Open(second, true, true);  // flushes and closes `first`
  EXPECT_EQ(ReadFile(first), "a\r\n");
  writer.WriteLine("b");
  writer.Close();
  writer.Close();  // nothing when not open
  EXPECT_EQ(ReadFile(second), "kept\r\nb\r\n");
  // Open with its default arguments truncates the file.
  writer.Open(second);
  writer.Close();
  EXPECT_EQ(ReadFile(second), "");
  {
    // The destructor flushes the pending line and closes the file.
    TOutFile scoped;
    scoped.Open(first);
    scoped.WriteLine("from the destructor");
  }
  EXPECT_EQ(ReadFile(first), "from the destructor\r\n");
}

TEST_F(OutFileTest, WritingWithoutAnOpenFileRaises) {
  TOutFile never;
  // Both a writer that was never opened and one already closed raise EOSError instead of dropping
  // the text.
  EXPECT_THROW(never.WriteLine("lost"), EOSError);
  TOutFile closed;
  closed.Open(Path("c.txt"));
  closed.Close();
  EXPECT_THROW(closed.WriteLine("lost"), EOSError);
  EXPECT_THROW(closed.WriteBlock("x", 1), EOSError);
}

TEST_F(OutFileTest, WriteAndOpenErrorsAreOperatingSystemErrors) {
  TFaultyFileSystem faulty;
  TScopedFileSystem scope(faulty);
  // The injected write failure only surfaces at Flush, because WriteLine just buffers the short
  // line.
  faulty.Fail(TFaultyFileSystem::TOp::Write, "full.txt", 1, ENOSPC);
  TOutFile writer;
  writer.Open(Path("full.txt"));
  writer.WriteLine("x");
  try {
    writer.Flush();
    FAIL() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(error.Code(), ENOSPC);
    // The message carries the numeric system code of the failure.
    EXPECT_NE(std::string(error.what()).find("System Error.  Code: 28."), std::string::npos);
  }
  writer.Close();

  faulty.Fail(TFaultyFileSystem::TOp::Open, "denied.txt", 1, EACCES);
  // An injected open failure also raises EOSError rather than leaving the writer half open.
  EXPECT_THROW(writer.Open(Path("denied.txt")), EOSError);
  WriteFile(Path("file"), "");
  // Open cannot create a directory where a plain file already sits, and this is reported as
  // EOSError as well.
  EXPECT_THROW(writer.Open(Path("file/below.txt")), EOSError) << "a file where the directory should be";
}

TEST_F(OutFileTest, RenameToReplacesTheTargetOnlyWhenTheMoveWorks) {
  TOutFile writer;
  writer.Open(Path("work.txt"));
  writer.WriteLine("new");
  writer.Close();
  WriteFile(Path("result.txt"), "old");

  {
    TFaultyFileSystem faulty;
    TScopedFileSystem scope(faulty);
    // A failed move makes RenameTo return false instead of raising, and it leaves both the target
    // file and FileName unchanged.
    faulty.Fail(TFaultyFileSystem::TOp::Rename, "result.txt", 1, EXDEV);
    EXPECT_FALSE(writer.RenameTo(Path("result.txt")));
  }
  EXPECT_EQ(ReadFile(Path("result.txt")), "old") << "the target survives a failed move";
  EXPECT_EQ(writer.FileName(), Path("work.txt"));

  EXPECT_TRUE(writer.RenameTo(Path("result.txt")));
  EXPECT_EQ(ReadFile(Path("result.txt")), "new\r\n");
  // After a successful move the source name is gone and FileName follows the new path.
  EXPECT_FALSE(std::filesystem::exists(Path("work.txt")));
  EXPECT_EQ(writer.FileName(), Path("result.txt"));

  // Renaming onto its own current name succeeds and keeps the content.
  EXPECT_TRUE(writer.RenameTo(Path("result.txt")));
  EXPECT_EQ(ReadFile(Path("result.txt")), "new\r\n") << "renaming onto itself keeps the file";
}

TEST_F(OutFileTest, SharedWriterKeepsLinesWhole) {
  // Constructed with true, the writer is shared by the four threads below.
  TOutFile writer(true);
  writer.Open(Path("shared.txt"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&writer, t] {
      // Each thread writes its own letter at its own length, so a torn or interleaved line fails
      // to match the length its first letter implies.
      const std::string line(1000 + t * 7919, static_cast<char>('a' + t));
      for (int i = 0; i < 300; ++i) writer.WriteLine(line);
    });
  for (auto& thread : threads) thread.join();
  writer.Close();
  const std::string all = ReadFile(Path("shared.txt"));
  int lines[4] = {};
  // Walks the file line by line, checking that each line is whole and counting the lines per
  // thread.
  for (size_t pos = 0; pos < all.size();) {
    const size_t end = all.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const int t = all[pos] - 'a';
    ASSERT_TRUE(t >= 0 && t < 4);
    ASSERT_EQ(all.substr(pos, end - pos), std::string(1000 + t * 7919, all[pos]));
    ++lines[t];
    pos = end + 2;
  }
  // No line may be lost or duplicated: each thread must show exactly its 300 lines.
  for (const int count : lines) EXPECT_EQ(count, 300);
}

}  // namespace
}  // namespace brenvik
