// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik::test {

// A unique temporary folder per test, with its own XDG_CONFIG_HOME, XDG_CACHE_HOME and
// BRENVIK_PROGRAM_DIR. It is removed after a passing test and kept (and named) after a failure.
class TTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path Path(std::string_view name) const { return dir_ / name; }
  std::filesystem::path ProgramDir() const { return dir_ / "program"; }
  std::filesystem::path WorkDir() const { return dir_ / "work"; }

 private:
  std::filesystem::path dir_;
};

// Whole-file helpers; they fail the test (by exception) when the file cannot be used.
void WriteFile(const std::filesystem::path& name, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& name);
// Names of the entries of `dir`, sorted; empty when the folder does not exist.
std::vector<std::string> ListDir(const std::filesystem::path& dir);
// `lines`, each ended by CR LF (the line end the program writes).
std::string Crlf(const std::vector<std::string>& lines);
// Path of a fixture file under tests/fixtures.
std::filesystem::path FixturePath(std::string_view name);

}  // namespace brenvik::test
