// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestDir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace brenvik::test {

namespace fs = std::filesystem;

void TTempDirTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "brenvik-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the buffer and creates the folder, so the pattern then
  // holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  // The folders that the environment variables set below point the program at.
  fs::create_directories(dir_ / "config");
  fs::create_directories(dir_ / "cache");
  fs::create_directories(ProgramDir());
  fs::create_directories(WorkDir());
  ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
  ::setenv("BRENVIK_PROGRAM_DIR", ProgramDir().c_str(), 1);
  ::setenv("LC_ALL", "C", 1);
}

void TTempDirTest::TearDown() {
  // After a failure the folder and every path in it are printed to stderr and left in place.
  if (HasFailure()) {
    std::cerr << "Test folder kept: " << dir_ << '\n';
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      std::cerr << "  " << entry.path().lexically_relative(dir_).string() << '\n';
    return;
  }
  // The error_code form keeps a failed removal from throwing out of TearDown.
  std::error_code error;
  fs::remove_all(dir_, error);
}

void WriteFile(const fs::path& name, std::string_view bytes) {
  // Missing parent folders are created; an existing file is truncated.
  if (name.has_parent_path()) fs::create_directories(name.parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + name.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name.string());
  std::ostringstream text;
  // Copies the whole stream as bytes; an empty file gives an empty string.
  text << in.rdbuf();
  return text.str();
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  // An empty list gives an empty text.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> ListDir(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code form turns a missing folder into an empty list instead of an exception; only
  // direct entries are listed.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path FixturePath(std::string_view name) {
  // Joins the name onto the BRENVIK_FIXTURE_DIR macro.
  return fs::path(BRENVIK_FIXTURE_DIR) / name;
}

}  // namespace brenvik::test
