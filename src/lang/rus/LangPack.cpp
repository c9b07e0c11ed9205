// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: converts a language table kept in UTF-8 to the package's form, Windows-1251 with
// CR LF line ends. A character the code page lacks fails the build, naming the line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "lang/CodePage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: brenvik-langpack TABLE.txt OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::string out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto bytes = brenvik::Utf8ToCodePage(line, brenvik::TCodePage::Windows1251);
    if (!bytes) {
      std::cerr << argv[1] << ":" << number << ": not representable in Windows-1251\n";
      return 1;
    }
    out += *bytes;
    out += "\r\n";
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
