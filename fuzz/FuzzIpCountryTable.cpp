// SPDX-License-Identifier: GPL-3.0-or-later
// The IP-to-country table loader on arbitrary file contents (any encoding the reader knows):
// every range it finds holds the address asked for and belongs to the country asked for.
#include <unistd.h>

#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "netverify/IpCountryTable.h"

using namespace brenvik;

namespace {

// The loader reads a file, so every input is written to one scratch file, removed when the run ends.
struct TScratchFile {
  std::string Path = "/tmp/fuzz_ip_country_" + std::to_string(getpid()) + ".txt";
  ~TScratchFile() { ::unlink(Path.c_str()); }
};

const std::string& TablePath() {
  static const TScratchFile file;
  return file.Path;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void CheckFound(const TIpCountryTable& table, uint32_t address, const std::string& code) {
  const TIpCountryRange* range = table.Find(address);
  if (!range) return;
  if (range->Low > range->High || address < range->Low || address > range->High) fuzz::Fail();
  for (size_t i = 0; i < code.size(); ++i)
    if (range->Country[i] != Upper(code[i])) fuzz::Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput in{data, size};
  // The country asked for: one or two letters of either case (a one-letter code matches every
  // code starting with it).
  static const char* const kCodes[] = {"US", "de", "a", "Au"};
  const std::string code = kCodes[in.Take() % 4];
  {
    std::ofstream file(TablePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(in.Data), static_cast<std::streamsize>(in.Size));
  }
  const auto table = LoadIpCountryTable(TablePath(), code);
  if (!table) return 0;
  if (table->size() == 0) fuzz::Fail();
  // Addresses to look up: the ends of the address space and every 4 bytes of the input.
  CheckFound(*table, 0, code);
  CheckFound(*table, UINT32_MAX, code);
  for (size_t i = 0; i + 4 <= in.Size && i < 256; i += 4)
    CheckFound(*table,
               uint32_t{in.Data[i]} << 24 | uint32_t{in.Data[i + 1]} << 16 | uint32_t{in.Data[i + 2]} << 8 |
                   in.Data[i + 3],
               code);
  return 0;
}
