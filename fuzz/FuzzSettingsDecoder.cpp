// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and task files on arbitrary bytes: decoding gives valid UTF-8 whatever the bytes, the
// task list reads without crashing, and what the program writes reads back the same.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/io/TextLines.h"
#include "settings/StringStore.h"
#include "settings/TaskFile.h"

using namespace brenvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = DecodeTextBytes(bytes);
  if (!IsValidUtf8(text)) fuzz::Fail();

  TTaskFile file;
  file.Lines = TextToLines(text);
  file.ReadTasks();
  for (const auto& line : file.Lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view value = std::string_view(line).substr(equals + 1);
    TStringStore::DecodeValue(value);
    // Lines without line breaks survive a write and a read unchanged.
    TLines items = TStringStore::DecodeLines(value);
    bool plain = true;
    for (const auto& item : items) plain = plain && item.find_first_of("\r\n") == std::string::npos;
    if (plain && !items.empty() && TStringStore::DecodeLines(TStringStore::EncodeLines(items)) != items)
      fuzz::Fail();
  }

  // What the program saves (UTF-16 LE) reads back as the same lines.
  file.WriteTasks();
  TLines written = file.Lines;
  for (auto& line : written)
    if (line.find_first_of("\r\n") != std::string::npos) line.clear();
  if (TextToLines(DecodeTextBytes(EncodeUtf16LeLines(written))) != written) fuzz::Fail();
  return 0;
}
