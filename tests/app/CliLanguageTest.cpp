// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli in another language: the real binary sets up its language as the desktop program
// does (switches, the user's locale, the package beside the program), so the texts of its log
// follow the chosen language; without a choice it stays English.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

class CliLanguageTest : public test::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    std::filesystem::create_directories(ProgramDir());
    std::filesystem::copy_file(BRENVIK_RUS_PATH, ProgramDir() / "Brenvik.RUS");
  }

  // Runs brenvik-cli with `args` under the message locale `lang` (LANG; LC_ALL and LC_MESSAGES
  // unset) and returns its standard output and error.
  std::string Cli(const std::vector<std::string>& args, const char* lang) {
    const std::string out = Path("out.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
        unsetenv(name);
      setenv("LANG", lang, 1);
      if (!freopen(out.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(127);
      std::vector<char*> argv{const_cast<char*>(BRENVIK_CLI_PATH)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(BRENVIK_CLI_PATH, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    return ReadFile(out);
  }
};

TEST_F(CliLanguageTest, LogFollowsTheLanguageOfTheSwitchesOrTheLocale) {
  const std::string missing = Path("missing.aut").string();
  struct TCase {
    std::vector<std::string> Args;
    const char* Lang;
    bool Russian;
  };
  const TCase cases[] = {
      {{"run", missing, "-lang=rus"}, "C", true},
      {{"run", missing}, "ru_RU.UTF-8", true},
      {{"run", missing}, "C", false},
      {{"run", missing}, "en_US.UTF-8", false},
      {{"run", missing, "-lang=RUS", "-langdir=" + Path("nowhere").string()}, "C", false},
  };
  for (const auto& c : cases) {
    const std::string out = Cli(c.Args, c.Lang);
    SCOPED_TRACE(c.Args.back() + " LANG=" + c.Lang);
    EXPECT_NE(out.find((c.Russian ? "Файл не найден: " : "File not found: ") + missing), std::string::npos)
        << out;
  }
}

TEST_F(CliLanguageTest, SubcommandTakesTheLanguageSwitchesAmongItsOptions) {
  // The package in a folder of its own, named by -langdir=; the page's start check speaks Russian.
  std::filesystem::create_directories(Path("lang"));
  std::filesystem::rename(ProgramDir() / "Brenvik.RUS", Path("lang") / "Brenvik.RUS");
  const std::vector<std::string> args{"sort",
                                      Path("missing.txt").string(),
                                      "-o",
                                      Path("sorted.txt").string(),
                                      "-langdir=" + Path("lang").string(),
                                      "-lang=rus"};
  const std::string out = Cli(args, "C");
  EXPECT_NE(out.find("[Сортировать списки] Файл или папка не найден."), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(Path("sorted.txt")));
}

TEST_F(CliLanguageTest, LangOutWritesTheEnglishTableAndStaysEnglish) {
  const std::string missing = Path("missing.aut").string();
  const std::string out = Cli({"run", missing, "-langout"}, "ru_RU.UTF-8");
  EXPECT_NE(out.find("File not found: " + missing), std::string::npos) << out;
  const std::string table = ReadFile(Dir() / "KARU" / "RUS" / "karu_en.txt");
  EXPECT_NE(table.find("\r\ncFile=File\r\n"), std::string::npos);
  EXPECT_NE(table.find("cSortLists=Sort Lists\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brenvik
