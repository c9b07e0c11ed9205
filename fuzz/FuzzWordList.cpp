// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists (".flt" and text) on arbitrary bytes: entries never exceed what the format can
// hold, and text entries never carry a line break.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/io/NamePattern.h"

using namespace brenvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto flt = DecodeListFile(bytes, true);
  const size_t count = size < 2 ? 0 : data[0] | size_t{data[1]} << 8;
  if (flt.size() > count) fuzz::Fail();
  size_t total = 0;
  for (const auto& entry : flt) {
    if (entry.empty() || entry.size() > 255) fuzz::Fail();
    total += entry.size() + 1;
  }
  if (total + (size < 2 ? 0 : 2) > size) fuzz::Fail();

  const auto text = DecodeListFile(bytes, false);
  size_t textBytes = 0;
  for (const auto& entry : text) {
    if (entry.find_first_of("\r\n") != std::string::npos) fuzz::Fail();
    textBytes += entry.size();
  }
  if (textBytes > size) fuzz::Fail();
  return 0;
}
