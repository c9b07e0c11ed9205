// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/FileOps.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using DirectorySizeLinkTest = test::TTempDirTest;

// A link back to a parent directory must not make the recursive sum loop forever.
TEST_F(DirectorySizeLinkTest, LinksToDirectoriesAreNotFollowed) {
  test::WriteFile(Path("d/a.txt"), "12345");
  test::WriteFile(Path("d/sub/b.txt"), "123");
  std::filesystem::create_directory_symlink(Path("d"), Path("d/sub/loop"));
  EXPECT_EQ(DirectorySize(Path("d"), "*.txt", true), 8u);
}

}  // namespace
}  // namespace brenvik
