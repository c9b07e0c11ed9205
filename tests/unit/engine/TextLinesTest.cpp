// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of settings and task files: whatever the bytes, the text is valid UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/TextLines.h"

namespace brenvik {
namespace {

// Found by fuzzing: bytes after a UTF-8 byte-order mark were passed on unchecked, so invalid
// UTF-8 entered the program and changed when the file was saved again.
TEST(TextLinesTest, BytesAfterAUtf8MarkAreCheckedLikeAnyOthers) {
  const struct {
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"\xEF\xBB\xBFname=\xC3\xA9", "name=\xC3\xA9"},          // valid after the mark: kept
      {"\xEF\xBB\xBFname=\xE9\xFF", "name=\xC3\xA9\xC3\xBF"},  // invalid: read as Windows-1252
      {"name=\xE9", "name=\xC3\xA9"},                          // no mark: the same rule
      {"\xEF\xBB\xBF", ""},
  };
  for (const auto& c : cases) {
    const std::string text = DecodeTextBytes(c.Bytes);
    EXPECT_EQ(text, c.Text) << c.Bytes;
    EXPECT_TRUE(IsValidUtf8(text)) << c.Bytes;
    // What is saved reads back unchanged.
    const TLines lines = TextToLines(text);
    EXPECT_EQ(TextToLines(DecodeTextBytes(EncodeUtf16LeLines(lines))), lines) << c.Bytes;
  }
}

}  // namespace
}  // namespace brenvik
