// SPDX-License-Identifier: GPL-3.0-or-later
// Language packages: the start-up switches and locale, where a package is looked for, how its
// table is read, the English export, and the contents of the Russian package.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/io/TextLines.h"
#include "lang/CodePage.h"
#include "lang/LangTexts.h"
#include "lang/LanguagePackage.h"
#include "lang/LanguageStartup.h"
#include "lang/PackageAbi.h"
#include "lang/Translation.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

namespace fs = std::filesystem;

// SetUp clears the locale variables so that the host's environment cannot select a package.
// TearDown returns to the directory saved by ChangeDirectory before the base class tears down the
// temporary directory.
class LanguagePackageTest : public test::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    SetLocale(nullptr);
  }
  void TearDown() override {
    // savedCwd_ stays empty in tests that never called ChangeDirectory, so the working directory
    // is left alone.
    if (!savedCwd_.empty()) fs::current_path(savedCwd_);
    TTempDirTest::TearDown();
  }

  // Installs `library` as the package of `code` in `dir`.
  static void Install(const char* library, const fs::path& dir, const std::string& code) {
    fs::create_directories(dir);
    // LanguagePackageFile gives the file name the loader looks for under dir. Overwriting lets a
    // test install the same code again in the same place.
    fs::copy_file(library, LanguagePackageFile(dir, code), fs::copy_options::overwrite_existing);
  }
  // LANG as given (null: unset), LC_ALL and LC_MESSAGES unset.
  static void SetLocale(const char* lang) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    if (lang)
      ::setenv("LANG", lang, 1);
    else
      ::unsetenv("LANG");
  }
  void ChangeDirectory(const fs::path& dir) {
    savedCwd_ = fs::current_path();
    fs::current_path(dir);
  }

  // Each test's translation state and loaded package live here. Text() lookups in the tests read
  // the state that StartLanguage or Load filled in.
  TTranslation translation_;
  TLanguagePackage package_;
  fs::path savedCwd_;
};

// Switches count only at the very start of an argument and in lower case, so "-LANG=fra" and
// "x-lang=ita" are ignored. Of "deu" and "rus", the later one wins and is upper-cased to "RUS".
// Likewise the later "-langdir=/b/c" replaces "/a".
TEST_F(LanguagePackageTest, SwitchesAreMatchedAtTheStartAndTheLastOfEachWins) {
  const auto switches = ParseLanguageSwitches(
      {"-lang=deu", "-langdir=/a", "-LANG=fra", "x-lang=ita", "-lang=rus", "-langdir=/b/c", "-autorun"});
  EXPECT_FALSE(switches.ExportMode);
  EXPECT_EQ(switches.Code, "RUS");
  ASSERT_TRUE(switches.Directory.has_value());
  EXPECT_EQ(*switches.Directory, fs::path("/b/c"));
  EXPECT_TRUE(ParseLanguageSwitches({"-langout"}).ExportMode);
  // Only the exact "-langout" turns export mode on; a mixed-case or double-dash form does not.
  EXPECT_FALSE(ParseLanguageSwitches({"-LangOut", "--langout"}).ExportMode);
  EXPECT_EQ(ParseLanguageSwitches({"-lang=ukr=x"}).Code, "UKR=X") << "the code is the text after the first =";
}

// Only the first of LC_ALL, LC_MESSAGES and LANG that is set decides. An empty LC_ALL counts as
// unset, so "ru" in LANG still wins. But "C" in LC_ALL gives false even though both later
// variables are Russian. A value starting with lower-case "ru" counts, as "rus" shows, while
// "RU_ru" does not.
TEST_F(LanguagePackageTest, RussianLocaleComesFromTheFirstSetVariable) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    bool russian;
  } cases[] = {
      {nullptr, nullptr, "ru_RU.UTF-8", true},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, "ru_UA", "en_US", true},
      {"C", "ru_RU", "ru_RU", false},
      {"", nullptr, "ru", true},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "rus", true},
      {nullptr, nullptr, "RU_ru", false},
  };
  for (const auto& c : cases) {
    // For each case, a variable is set to the case's value, or unset when the value is null.
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}})
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    EXPECT_EQ(SystemLocaleIsRussian(), c.russian)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// The lower-case switch "ukr" finds the package installed as "UKR". The table's Windows-1251
// values come back as UTF-8. A key the table lacks, such as cFile, falls back to its English
// default.
TEST_F(LanguagePackageTest, LangSwitchLoadsTheUpperCasedPackageAndItsTable) {
  Install(BRENVIK_TEST_PACKAGE_PATH, ProgramDir(), "UKR");
  ASSERT_TRUE(StartLanguage({"-lang=ukr"}, translation_, package_));
  ASSERT_TRUE(package_.Active());
  EXPECT_EQ(package_.Code(), "UKR");
  EXPECT_TRUE(translation_.PackageActive());
  EXPECT_EQ(Text(cAdd), "Добавить") << "Windows-1251 values are read into UTF-8";
  EXPECT_EQ(Text(cEdit), "Правка");
  EXPECT_EQ(Text(cFileSize), "Taille");
  EXPECT_EQ(Text(cFile), "File") << "the table lacks cFile";
  EXPECT_EQ(translation_.TableLines().size(), 3u) << "a line without = and one with an empty key are ignored";
  EXPECT_EQ(package_.Resource("TSAMPLE"), std::optional<std::string>("lblTitle.text=Привет\r\n"));
  EXPECT_FALSE(package_.Resource("TOTHER").has_value());
  // A second Load in the same run fails while a package is active.
  EXPECT_FALSE(package_.Load("UKR", std::nullopt, translation_)) << "one package per run";
}

// Each of these fails: DEC declines, NOE is a library without the expected entry, BAD is not a
// library at all, and MIS has no file. After every failure the package and table stay empty.
// StartLanguage still returns true, and the program stays in English.
TEST_F(LanguagePackageTest, PackagesThatFailLeaveTheProgramInEnglish) {
  Install(BRENVIK_DECLINING_PACKAGE_PATH, ProgramDir(), "DEC");
  Install(BRENVIK_NO_ENTRY_PACKAGE_PATH, ProgramDir(), "NOE");
  test::WriteFile(LanguagePackageFile(ProgramDir(), "BAD"), "not a library");
  for (const char* code : {"DEC", "NOE", "BAD", "MIS"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(package_.Load(code, std::nullopt, translation_));
    EXPECT_FALSE(package_.Active());
    EXPECT_FALSE(translation_.PackageActive());
    EXPECT_TRUE(translation_.TableLines().empty()) << "a declining package's lines are dropped";
  }
  ASSERT_TRUE(StartLanguage({"-lang=dec"}, translation_, package_));
  EXPECT_EQ(Text(cAdd), "Add");
  // The library of a declined package is unloaded again.
  EXPECT_EQ(dlopen(LanguagePackageFile(ProgramDir(), "DEC").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The current directory is never searched. An explicit directory replaces the program's directory
// rather than adding to it, so "elsewhere" fails even though the program directory holds UKR.
TEST_F(LanguagePackageTest, PackageIsLookedForInTheLanguageDirectoryOrTheProgramsOnly) {
  // In the current directory only: not loaded.
  Install(BRENVIK_TEST_PACKAGE_PATH, WorkDir(), "UKR");
  ChangeDirectory(WorkDir());
  EXPECT_FALSE(package_.Load("UKR", std::nullopt, translation_));
  // With -langdir= only that directory counts, even when the program's directory has one.
  Install(BRENVIK_TEST_PACKAGE_PATH, ProgramDir(), "UKR");
  EXPECT_FALSE(package_.Load("UKR", Path("elsewhere"), translation_));
  EXPECT_TRUE(package_.Load("UKR", WorkDir(), translation_));
  // Unload and Reset clear the one-package-per-run state, so StartLanguage can load again.
  package_.Unload();
  translation_.Reset();
  // The last -langdir, WorkDir, wins over the nonexistent "none".
  EXPECT_TRUE(
      StartLanguage({"-langdir=" + Path("none").string(), "-lang=ukr", "-langdir=" + WorkDir().string()},
                    translation_, package_));
  EXPECT_TRUE(package_.Active());
}

// An empty -langdir= names no folder: the package then comes from the program's directory, never
// through the system's library search or from the current folder.
TEST_F(LanguagePackageTest, EmptyLanguageDirectoryIsTheProgramsDirectory) {
  Install(BRENVIK_TEST_PACKAGE_PATH, WorkDir(), "UKR");
  ChangeDirectory(WorkDir());
  // With an empty path, a package present only in the current folder is not found.
  EXPECT_FALSE(package_.Load("UKR", fs::path(), translation_)) << "taken from the current folder";
  Install(BRENVIK_TEST_PACKAGE_PATH, ProgramDir(), "UKR");
  EXPECT_TRUE(package_.Load("UKR", fs::path(), translation_)) << "an empty directory is the program's";
}

// With no switch, a Russian locale alone selects and loads the RUS package.
TEST_F(LanguagePackageTest, RussianLocaleLoadsTheRussianPackage) {
  Install(BRENVIK_RUS_PATH, ProgramDir(), "RUS");
  SetLocale("ru_RU.UTF-8");
  ASSERT_TRUE(StartLanguage({}, translation_, package_));
  EXPECT_EQ(package_.Code(), "RUS");
  EXPECT_EQ(Text(cFile), "Файл");
  EXPECT_EQ(Text(cYouMustSpecifyInputFile), "Нужно указать хотя бы один входной файл.");
}

TEST_F(LanguagePackageTest, LangSwitchWinsOverTheLocaleAndEnglishLocaleLoadsNothing) {
  Install(BRENVIK_RUS_PATH, ProgramDir(), "RUS");
  SetLocale("en_GB.UTF-8");
  // An English locale loads no package, yet start-up still reports success.
  ASSERT_TRUE(StartLanguage({}, translation_, package_));
  EXPECT_FALSE(package_.Active());
  EXPECT_EQ(Text(cFile), "File");
  SetLocale("ru_RU.UTF-8");
  // An explicit -lang=rus loads the package without relying on the locale.
  ASSERT_TRUE(StartLanguage({"-lang=rus"}, translation_, package_));
  EXPECT_TRUE(package_.Active());
  EXPECT_EQ(Text(cFile), "Файл");
}

// Export mode wins over both -lang=rus and the Russian locale, so nothing is loaded. The export
// file holds one "Key=Default" line per text entry, in TextEntries order, each ended by CR LF.
TEST_F(LanguagePackageTest, LangOutUnderARussianLocaleWritesTheEnglishTableAndShowsEnglish) {
  Install(BRENVIK_RUS_PATH, ProgramDir(), "RUS");
  SetLocale("ru_RU.UTF-8");
  ASSERT_TRUE(StartLanguage({"-langout", "-lang=rus"}, translation_, package_));
  EXPECT_FALSE(package_.Active());
  EXPECT_EQ(Text(cFile), "File");
  // The export goes to KARU/RUS under Dir(), beside the program directory rather than inside it.
  const fs::path exported = Dir() / "KARU" / "RUS" / "karu_en.txt";
  EXPECT_EQ(LanguageExportFile(), exported) << "beside the program's directory";
  const std::string bytes = test::ReadFile(exported);
  std::vector<std::string> lines;
  for (const auto& entry : TextEntries())
    lines.push_back(std::string(entry.Key) + "=" + std::string(entry.Default));
  EXPECT_EQ(bytes, test::Crlf(lines));
  EXPECT_FALSE(translation_.ExportPending());
  EXPECT_TRUE(FinishLanguage(translation_));

  // A text looked up after start-up is added to the table and written again at the end.
  fs::remove(exported);
  // Translate returns the English text and records the new key. The next FinishLanguage writes the
  // table again with that key appended at the end.
  EXPECT_EQ(translation_.Translate("Late text", "cLateText"), "Late text");
  EXPECT_TRUE(FinishLanguage(translation_));
  lines.push_back("cLateText=Late text");
  EXPECT_EQ(test::ReadFile(exported), test::Crlf(lines));
}

// Writing the export fails because a directory sits at its path. StartLanguage returns false, but
// lookups still give the English texts.
TEST_F(LanguagePackageTest, ExportThatCannotBeWrittenIsReported) {
  // A directory where the file should be.
  fs::create_directories(Dir() / "KARU" / "RUS" / "karu_en.txt");
  EXPECT_FALSE(StartLanguage({"-langout"}, translation_, package_));
  EXPECT_EQ(Text(cFile), "File");
  EXPECT_TRUE(translation_.ExportPending()) << "still pending for the attempt at the end";
}

TEST(CodePageTest, Windows1251RoundTripAndRefusals) {
  std::string all;
  // The round trip covers every byte from 0x20 to 0xFF except 0x7F and 0x98. As the Russian test
  // below notes, 0x98 is no Windows-1251 character.
  for (int byte = 0x20; byte <= 0xFF; ++byte)
    if (byte != 0x7F && byte != 0x98) all += static_cast<char>(byte);
  const std::string utf8 = CodePageToUtf8(all, TCodePage::Windows1251);
  EXPECT_EQ(Utf8ToCodePage(utf8, TCodePage::Windows1251), std::optional<std::string>(all));
  EXPECT_EQ(CodePageToUtf8("\xC0\xFF\xA8\xB8\xB9\x88", TCodePage::Windows1251), "АяЁё№€");
  EXPECT_EQ(CodePageToUtf8("\xC0\xFF", TCodePage::Windows1252), "Àÿ");
  // Conversion to a code page yields nullopt for a character outside the page, and for a truncated
  // UTF-8 sequence.
  EXPECT_FALSE(Utf8ToCodePage("Straße", TCodePage::Windows1251).has_value()) << "ß is not in 1251";
  EXPECT_FALSE(Utf8ToCodePage("\xD0", TCodePage::Windows1251).has_value()) << "cut UTF-8 sequence";
  EXPECT_EQ(LanguageCodePage("RUS"), TCodePage::Windows1251);
  EXPECT_EQ(LanguageCodePage("DEU"), TCodePage::Windows1252);
}

// The Russian package's table as stored: Windows-1251 lines with CR LF.
std::map<std::string, std::string> RussianTableAsStored(std::string& raw) {
  void* handle = dlopen(BRENVIK_RUS_PATH, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (!handle) return {};
  auto accessor = reinterpret_cast<TGetLangResourceFunc>(dlsym(handle, kLangResourceEntry));
  EXPECT_NE(accessor, nullptr);
  EXPECT_NE(dlsym(handle, kLoadLangEntry), nullptr);
  size_t size = 0;
  const char* data = accessor ? accessor("KARU_RUS", kRawDataResource, &size) : nullptr;
  EXPECT_NE(data, nullptr);
  // The data is copied using the size the accessor reported. The copy stays valid after dlclose
  // below.
  raw.assign(data ? data : "", data ? size : 0);
  EXPECT_EQ(accessor ? accessor("KARU_RUS", "RT_STRING", &size) : nullptr, nullptr) << "only raw data";
  std::map<std::string, std::string> table;
  size_t start = 0;
  while (start < raw.size()) {
    const size_t end = raw.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // If the last line lacks CR LF, the error is reported and the loop stops, ignoring the rest.
    if (end == std::string::npos) break;
    const std::string line = raw.substr(start, end - start);
    const size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    if (equals != std::string::npos) {
      // emplace returns false for a key already seen, which flags a duplicate line.
      EXPECT_TRUE(table.emplace(line.substr(0, equals), line.substr(equals + 1)).second) << line;
    }
    start = end + 2;
  }
  dlclose(handle);
  return table;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  // Each search restarts one character past the last match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The size check plus the lookup of every key proves there are no extra or duplicate keys. Each
// value must be non-empty and must differ from the English text once converted to UTF-8. It must
// also keep as many %s and %d placeholders as the English.
TEST(RussianPackageTest, EveryTextIsTranslatedInWindows1251) {
  std::string raw;
  const auto table = RussianTableAsStored(raw);
  EXPECT_FALSE(IsValidUtf8(raw)) << "the table is stored in Windows-1251, not UTF-8";
  EXPECT_EQ(table.size(), TextEntries().size()) << "no key twice, none unknown";
  for (const auto& entry : TextEntries()) {
    const std::string key(entry.Key);
    SCOPED_TRACE(key);
    const auto found = table.find(key);
    ASSERT_NE(found, table.end()) << "missing";
    const std::string& value = found->second;
    EXPECT_FALSE(value.empty());
    EXPECT_EQ(value.find('\x98'), std::string::npos) << "0x98 is no Windows-1251 character";
    const std::string utf8 = CodePageToUtf8(value, TCodePage::Windows1251);
    EXPECT_NE(utf8, entry.Default) << "left in English";
    // Formats keep their placeholders.
    const std::string english(entry.Default);
    for (const char* placeholder : {"%s", "%d"})
      EXPECT_EQ(Occurrences(utf8, placeholder), Occurrences(english, placeholder)) << placeholder;
  }
}

}  // namespace
}  // namespace brenvik
