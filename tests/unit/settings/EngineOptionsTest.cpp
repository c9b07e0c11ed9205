// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "settings/EngineOptions.h"
#include "settings/OptionsState.h"
#include "settings/SettingsLocation.h"
#include "settings/StringStore.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::TTempDirTest;
using test::WriteFile;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

struct TAutoDetectCase {
  const char* name;
  uint64_t bytes;
  int64_t lines;
};

// Lines allowed for sorting depend on memory in KiB. Below 500000 KiB the limit is 1000000, below
// 1000000 KiB it is 2000000, and from there up it is 4000000, however large. An unknown size of 0
// gets 1000000. For example, 768 MiB = 786432 KiB gives 2000000.
TEST(EngineOptionsTest, AutoDetectedSortLimitsSaturateAtFourGiB) {
  const std::vector<TAutoDetectCase> cases = {
      {"768 MiB", 768 * kMiB, 2000000},
      {"just below 500000 KiB", 499999 * uint64_t{1024}, 1000000},
      {"500000 KiB", 500000 * uint64_t{1024}, 2000000},
      {"just below 1000000 KiB", 999999 * uint64_t{1024}, 2000000},
      {"1000000 KiB", 1000000 * uint64_t{1024}, 4000000},
      {"4 GiB (wrapped to 0 before)", 4 * kGiB, 4000000},
      {"24 GiB (read as 0 before)", 24 * kGiB, 4000000},
      {"unknown", 0, 1000000},
  };
  for (const auto& c : cases) {
    const TSortLimits limits = AutoDetectSortLimits(c.bytes);
    EXPECT_EQ(limits.MaxLinesForSort, c.lines) << c.name;
    // The memory limit is always 20 bytes per line: 2000000 lines give 40000000.
    EXPECT_EQ(limits.MaxMemForSort, c.lines * 20) << c.name;
  }
}

// Answers the Options dialog's questions and records its warnings.
struct TScriptedPrompt : IOptionsPrompt {
  // Every question gets the same scripted answer, Yes unless changed. Warnings and questions are
  // recorded in the order asked.
  TAnswer answer = TAnswer::Yes;
  std::vector<std::string> warnings, questions;
  void Warning(const std::string& text) override { warnings.push_back(text); }
  TAnswer AskYesNoCancel(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
};

class EngineOptionsFileTest : public TTempDirTest {
 protected:
  // An options state whose machine has `bytes` of memory.
  std::unique_ptr<TOptionsState> MakeState(uint64_t bytes = 768 * kMiB) {
    auto state = std::make_unique<TOptionsState>();
    // The fixed memory size makes auto-detected limits independent of the test machine.
    state->SetPhysicalMemoryQuery([bytes] { return bytes; });
    return state;
  }
};

// A missing file makes LoadOptions return false but still stores the defaults. Limits are computed
// from 768 MiB and shown in the merge-lines box.
TEST_F(EngineOptionsFileTest, DefaultsAreTakenOverWithAutoDetectedLimits) {
  auto state = MakeState(768 * kMiB);
  EXPECT_FALSE(state->LoadOptions(Path("missing.txt")));
  const TEngineOptions& o = state->Stored();
  EXPECT_EQ(o.TempDirectory, "./TEMP");
  EXPECT_EQ(o.ReadBlockSize, 100);
  EXPECT_EQ(o.OutBlockSize, 100);
  EXPECT_EQ(o.MaxLineLength, 2048);
  EXPECT_TRUE(o.AutoDetectMemory);
  EXPECT_EQ(o.MaxLinesForSort, 2000000);
  EXPECT_EQ(o.MaxMemForSort, 40000000);
  EXPECT_EQ(o.LinesPerPage, 25);
  EXPECT_TRUE(o.IncludeSubDirs);
  EXPECT_EQ(o.FileMasks, "*.*");
  EXPECT_EQ(o.ArchiveMasks, "*.txt;*.csv");
  EXPECT_EQ(state->Controls().txtMergeMaxLines->Text(), "2000000") << "the computed limits are shown";
}

TEST_F(EngineOptionsFileTest, SavedOptionsReadBackAsTheSameValues) {
  auto state = MakeState();
  const TOptionControls& c = state->Controls();
  c.txtTempDirectory->SetText("/var/tmp/brenvik's");
  c.txtBufferSize->SetText("7");
  c.txtOutBufferSize->SetText("9");
  c.txtMaxAddrSize->SetText("512");
  c.chkAutoMem->SetChecked(false);
  c.txtMergeMaxLines->SetText("1234");
  c.txtMergeMaxMem->SetText("56789");
  c.txtViewLinesPerPage->SetText("40");
  c.chkDisplayDirSize->SetChecked(true);
  c.chkIncludeSubDirs->SetChecked(false);
  c.txtFileMasks->SetText("*.txt;*.csv");
  c.chkSkipUsedDirFiles->SetChecked(true);
  c.chkRemoveBackupFiles->SetChecked(true);
  c.chkKeepHeaders->SetChecked(true);
  c.chkExtractArchiveEmails->SetChecked(true);
  c.txtExtractArchiveMasks->SetText("*.lst");
  c.chkExtractXLSXEmails->SetChecked(true);
  c.chkExtractXLSEmails->SetChecked(true);
  // TakeValues(false) is called without a prompt, and only a taken result copies the boxes into
  // Stored().
  ASSERT_TRUE(state->TakeValues(false).Taken);
  const auto file = Path("settings.txt");
  // Another page's section already in the file must survive the save.
  WriteFile(file, "[SortFrame]\r\ntxtA.Text='kept'\r\n");
  state->SaveOptions(file);

  // The second state has far more memory, yet the saved limits still win because automatic memory
  // was saved as off.
  auto reread = MakeState(24 * kGiB);
  EXPECT_TRUE(reread->LoadOptions(file));
  const TEngineOptions& a = state->Stored();
  const TEngineOptions& b = reread->Stored();
  EXPECT_EQ(b.TempDirectory, a.TempDirectory);
  EXPECT_EQ(b.ReadBlockSize, 7);
  EXPECT_EQ(b.OutBlockSize, 9);
  EXPECT_EQ(b.MaxLineLength, 512);
  EXPECT_EQ(b.AutoDetectMemory, false);
  EXPECT_EQ(b.MaxLinesForSort, 1234);
  EXPECT_EQ(b.MaxMemForSort, 56789);
  EXPECT_EQ(b.LinesPerPage, 40);
  EXPECT_EQ(b.DisplayDirSize, true);
  EXPECT_EQ(b.IncludeSubDirs, false);
  EXPECT_EQ(b.FileMasks, "*.txt;*.csv");
  EXPECT_EQ(b.SkipUsedFiles, true);
  EXPECT_EQ(b.RemoveBackupFiles, true);
  EXPECT_EQ(b.KeepHeaders, true);
  EXPECT_EQ(b.ExtractFromArchives, true);
  EXPECT_EQ(b.ArchiveMasks, "*.lst");
  EXPECT_EQ(b.ExtractFromXLSX, true);
  EXPECT_EQ(b.ExtractFromXLS, true);
  EXPECT_EQ(b.QuickSort, false);

  // The section holds exactly the 19 controls, ordered by name, after the other page's section.
  TLines lines;
  // The file is rewritten as the other section, a blank line, then [FrmOptions] with Name.Property
  // lines sorted by control name. Text is in quoted form and checks are True/False.
  ASSERT_TRUE(LoadTextLines(file, lines));
  EXPECT_EQ(lines, (TLines{"[SortFrame]",
                           "txtA.Text='kept'",
                           "",
                           "[FrmOptions]",
                           "chkAutoMem.Checked=False",
                           "chkDisplayDirSize.Checked=True",
                           "chkExtractArchiveEmails.Checked=True",
                           "chkExtractXLSEmails.Checked=True",
                           "chkExtractXLSXEmails.Checked=True",
                           "chkIncludeSubDirs.Checked=False",
                           "chkKeepHeaders.Checked=True",
                           "chkQuickSort.Checked=False",
                           "chkRemoveBackupFiles.Checked=True",
                           "chkSkipUsedDirFiles.Checked=True",
                           "txtBufferSize.Text='7'",
                           "txtExtractArchiveMasks.Text='*.lst'",
                           "txtFileMasks.Text='*.txt;*.csv'",
                           "txtMaxAddrSize.Text='512'",
                           "txtMergeMaxLines.Text='1234'",
                           "txtMergeMaxMem.Text='56789'",
                           "txtOutBufferSize.Text='9'",
                           "txtTempDirectory.Text='/var/tmp/brenvik''s'",
                           "txtViewLinesPerPage.Text='40'"}));
}

// Bad lines are skipped one at a time, and each value that fails to parse or fit its range falls
// back on its own.
TEST_F(EngineOptionsFileTest, GarbageLinesDoNotStopTheValidOnes) {
  const auto file = Path("settings.txt");
  WriteFile(file,
            "[FrmOptions]\r\n"
            "this line has no equals sign\r\n"
            "=no name\r\n"
            "txtBufferSize.Text='12'\r\n"
            "txtOutBufferSize.Text='lots'\r\n"  // not a number: back to its default
            "txtMaxAddrSize.Text='2049'\r\n"    // above the limit: back to 2048
            "chkAutoMem.Checked=maybe\r\n"      // not a Boolean: ignored
            "chkKeepHeaders.checked=TRUE\r\n"
            "txtUnknown.Text='x'\r\n"
            "chkQuickSort.Checked=True\r\n"  // never on
            "txtFileMasks.Colour='red'\r\n"
            "txtViewLinesPerPage.Text='-3'\r\n"  // out of range: back to its default
            "txtExtractArchiveMasks.Text='*.zipme'\r\n"
            "txtTempDirectory.Text='unterminated\r\n");
  // Automatic memory stays on, so 24 GiB gives 4000000 lines and 80000000 bytes.
  auto state = MakeState(24 * kGiB);
  EXPECT_TRUE(state->LoadOptions(file));
  const TEngineOptions& o = state->Stored();
  EXPECT_EQ(o.ReadBlockSize, 12);
  EXPECT_EQ(o.OutBlockSize, 100);
  EXPECT_EQ(o.MaxLineLength, 2048);
  EXPECT_TRUE(o.AutoDetectMemory);
  EXPECT_EQ(o.MaxLinesForSort, 4000000);
  EXPECT_EQ(o.MaxMemForSort, 80000000);
  EXPECT_TRUE(o.KeepHeaders);
  // A stored True never turns quick sort on, and its box is left unchecked too.
  EXPECT_FALSE(o.QuickSort);
  EXPECT_FALSE(state->Controls().chkQuickSort->Checked());
  // An unknown property name leaves the mask at its default.
  EXPECT_EQ(o.FileMasks, "*.*");
  EXPECT_EQ(o.LinesPerPage, 25);
  EXPECT_EQ(o.ArchiveMasks, "*.zipme");
  EXPECT_EQ(o.TempDirectory, "") << "the unterminated value decodes to empty";
}

// An interactive take with 2049 warns once, names the box to focus and resets its text to 2048. It
// commits nothing, not even the valid read block size. A second take then commits both values.
TEST_F(EngineOptionsFileTest, LineLengthAbove2048IsRefusedAndTheBoxReset) {
  auto state = MakeState();
  TScriptedPrompt prompt;
  state->Controls().txtMaxAddrSize->SetText("2049");
  state->Controls().txtBufferSize->SetText("3");
  const TTakeResult result = state->TakeValues(true, &prompt);
  EXPECT_FALSE(result.Taken);
  EXPECT_EQ(result.FocusControl, "txtMaxAddrSize");
  EXPECT_EQ(prompt.warnings,
            (std::vector<std::string>{"Maximum address length must not exceed 2048 chars."}));
  EXPECT_EQ(state->Controls().txtMaxAddrSize->Text(), "2048");
  EXPECT_EQ(state->Stored().ReadBlockSize, 100) << "nothing taken over";
  EXPECT_TRUE(state->TakeValues(true, &prompt).Taken) << "the reset box is accepted";
  EXPECT_EQ(state->Stored().MaxLineLength, 2048);
  EXPECT_EQ(state->Stored().ReadBlockSize, 3);
}

struct TRefusalCase {
  const char* box;
  const char* text;
  const char* message;
};

// Every case starts from a fresh state with automatic memory off. The text goes in through the
// binding, encoded as a file would hold it. KeepHeaders is ticked so that any partial commit would
// show.
TEST_F(EngineOptionsFileTest, NumbersThatDoNotParseOrAreOutOfRangeAreRefused) {
  const std::vector<TRefusalCase> cases = {
      {"txtBufferSize", "12k", "'12k' is not a valid integer value"},
      {"txtBufferSize", "0", "Read Block Size must be between 1 and 32767."},
      {"txtOutBufferSize", "40000", "Out Block Size must be between 1 and 32767."},
      {"txtMaxAddrSize", "0", "Max. line length must be between 1 and 2048."},
      {"txtMergeMaxLines", "", "'' is not a valid integer value"},
      {"txtMergeMaxMem", "-1", "Max. Mem. for Sort must be between 1 and 1099511627776."},
      {"txtViewLinesPerPage", "many", "'many' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    auto state = MakeState();
    state->Controls().chkAutoMem->SetChecked(false);
    // The box is found by its control name, and the cast checks that it is a text binding.
    auto* box = dynamic_cast<TTextBinding*>(state->FindStateControl(c.box));
    ASSERT_NE(box, nullptr) << c.box;
    box->ApplyState("Text", TStringStore::EncodeValue(c.text));
    state->Controls().chkKeepHeaders->SetChecked(true);
    const TTakeResult result = state->TakeValues(false);
    EXPECT_FALSE(result.Taken) << c.box;
    EXPECT_EQ(result.Message, c.message) << c.box;
    EXPECT_EQ(result.FocusControl, c.box);
    EXPECT_FALSE(state->Stored().KeepHeaders) << c.box << ": nothing taken over";
  }
}

// An empty directory is warned about and not taken, with no question asked. An existing one is
// taken without a question, even with Cancel as the answer. A missing one is asked about: Yes
// creates it, No takes it uncreated, Cancel takes nothing. A relative path without "./" is placed
// under the program directory, and the stored text stays as typed.
TEST_F(EngineOptionsFileTest, InteractiveTempDirectoryChecks) {
  const TFileName program = ProgramDir();
  struct TCase {
    const char* name;
    std::string text;
    IOptionsPrompt::TAnswer answer;
    bool taken;
    size_t questions;
    bool created;
  };
  const std::vector<TCase> cases = {
      {"empty", "", IOptionsPrompt::TAnswer::Yes, false, 0, false},
      {"existing", "./", IOptionsPrompt::TAnswer::Cancel, true, 0, false},
      {"missing, Yes creates it", "./made/here", IOptionsPrompt::TAnswer::Yes, true, 1, true},
      {"missing, No goes on", "./not/made", IOptionsPrompt::TAnswer::No, true, 1, false},
      {"missing, Cancel takes nothing", "./cancelled", IOptionsPrompt::TAnswer::Cancel, false, 1, false},
      {"relative without dot is under the program", "work/tmp", IOptionsPrompt::TAnswer::Yes, true, 1, true},
  };
  for (const auto& c : cases) {
    auto state = MakeState();
    TScriptedPrompt prompt;
    prompt.answer = c.answer;
    state->Controls().txtTempDirectory->SetText(c.text);
    const TTakeResult result = state->TakeValues(true, &prompt);
    EXPECT_EQ(result.Taken, c.taken) << c.name;
    EXPECT_EQ(prompt.questions.size(), c.questions) << c.name;
    if (c.questions) {
      EXPECT_EQ(prompt.questions[0], "Temp Directory does not exists. Create one?");
    }
    if (c.taken) {
      EXPECT_EQ(state->Stored().TempDirectory, c.text) << c.name << ": stored as typed";
    }
    if (c.text.empty()) {
      EXPECT_EQ(prompt.warnings, (std::vector<std::string>{"You must specify the Temp Directory."}));
    } else if (c.text != "./") {
      // The check looks for the directory under the program directory, in normalized form.
      EXPECT_EQ(DirectoryExists((program / c.text).lexically_normal()), c.created) << c.name;
    }
  }
}

// "./", ".\" or an empty name means TEMP under the program directory. An absolute path stays as it
// is, and relative paths are normalized under the program directory.
TEST_F(EngineOptionsFileTest, TempDirectoryResolution) {
  const TFileName program = ProgramDir();
  const TFileName cache = Dir() / "cache" / "Brenvik";
  EXPECT_EQ(ResolveTempDir("./TEMP"), program / "TEMP");
  EXPECT_EQ(ResolveTempDir(".\\TEMP"), program / "TEMP");
  EXPECT_EQ(ResolveTempDir(""), program / "TEMP");
  EXPECT_EQ(ResolveTempDir("/srv/tmp"), TFileName("/srv/tmp"));
  EXPECT_EQ(ResolveTempDir("work/tmp"), program / "work/tmp");
  EXPECT_EQ(ResolveTempDir("./a/../b"), program / "b");

  // TEMP beside the program is not usable (a file): the user's cache directory serves.
  WriteFile(program / "TEMP", "not a directory");
  // When the program-relative path is blocked by a file, the same relative part goes under
  // cache/Brenvik in Dir().
  EXPECT_EQ(ResolveTempDir("./TEMP"), cache / "TEMP");
  EXPECT_EQ(ResolveTempDir("./TEMP/sub"), cache / "TEMP/sub");
}

// Block sizes count in units of 65536 bytes, so 2 becomes 131072, and the out buffer is sized to
// match. Limits come from the 24 GiB auto-detection. Header, duplicate, sort-by-domain,
// multi-column and count modes are reset, and the delimiter goes back to ','.
TEST_F(EngineOptionsFileTest, ApplyOptionsCopiesStoredOptionsAndResetsSharedFields) {
  auto state = MakeState(24 * kGiB);
  state->Controls().txtBufferSize->SetText("2");
  state->Controls().txtOutBufferSize->SetText("3");
  state->Controls().txtMaxAddrSize->SetText("100");
  state->Controls().chkRemoveBackupFiles->SetChecked(true);
  state->Controls().chkSkipUsedDirFiles->SetChecked(true);
  state->Controls().chkKeepHeaders->SetChecked(true);
  ASSERT_TRUE(state->TakeValues(false).Taken);

  TMailListUtils engine;
  // The engine reads through this pointer, so the state must outlive the engine.
  engine.StoredOptions = &state->Stored();
  engine.HeaderLine = "h";
  engine.DuplicateMode = 2;
  engine.SortByDomain = true;
  engine.MultiColumn = true;
  engine.CountDuplicatesMode = 1;
  engine.Delimiter = '\t';
  engine.ApplyOptions();
  // The default "./TEMP" resolves to TEMP beside the program.
  EXPECT_EQ(engine.TempDir, ProgramDir() / "TEMP");
  EXPECT_EQ(engine.ReadBlockSize, 2u * 65536);
  EXPECT_EQ(engine.OutBlockSize, 3u * 65536);
  EXPECT_EQ(engine.OutBuffer.size(), 3u * 65536);
  EXPECT_EQ(engine.MaxLineLength, 100u);
  EXPECT_EQ(engine.MaxLinesForSort, 4000000u);
  EXPECT_EQ(engine.MaxMemForSort, 80000000u);
  EXPECT_TRUE(engine.RemoveBackupFiles);
  EXPECT_TRUE(engine.SkipUsedFiles);
  EXPECT_TRUE(engine.KeepHeaders);
  EXPECT_FALSE(engine.QuickSort);
  EXPECT_EQ(engine.HeaderLine, "");
  EXPECT_EQ(engine.DuplicateMode, 0);
  EXPECT_FALSE(engine.SortByDomain);
  EXPECT_FALSE(engine.MultiColumn);
  EXPECT_EQ(engine.CountDuplicatesMode, 0);
  EXPECT_EQ(engine.Delimiter, ',');
}

// --- Settings location

class SettingsLocationTest : public TTempDirTest {};

// The default is settings.txt in config/Brenvik under Dir(). "-config" is matched as a
// case-sensitive prefix and moves the directory to the program directory. Its file lies under that
// directory unless the path is absolute. A missing or empty parameter is ignored.
// "-appsettingsdir" also matches as a prefix, and "-config" decides the file name when both
// appear.
TEST_F(SettingsLocationTest, CommandLineSwitchesMoveTheSettings) {
  const TFileName program = ProgramDir();
  const TFileName user = Dir() / "config" / "Brenvik";
  struct TCase {
    const char* name;
    std::vector<std::string> parameters;
    TFileName directory, file;
  };
  const std::vector<TCase> cases = {
      {"default", {}, user, user / "settings.txt"},
      {"-config my.cfg", {"-config", "my.cfg"}, program, program / "my.cfg"},
      {"-config with a path below the program", {"-config", "cfg/my.cfg"}, program, program / "cfg/my.cfg"},
      {"-config with an absolute path",
       {"-config", "/etc/brenvik.cfg"},
       program,
       TFileName("/etc/brenvik.cfg")},
      {"-config matched as a prefix", {"-configure", "x.cfg"}, program, program / "x.cfg"},
      {"-config without a parameter", {"-config"}, user, user / "settings.txt"},
      {"-config with an empty parameter", {"-config", ""}, user, user / "settings.txt"},
      {"switches are case-sensitive", {"-CONFIG", "x.cfg", "-AppSettingsDir"}, user, user / "settings.txt"},
      {"-appsettingsdir", {"-appsettingsdir"}, program, program / "settings.txt"},
      {"-appsettingsdir matched as a prefix", {"-appsettingsdir=1"}, program, program / "settings.txt"},
      {"-config wins", {"-appsettingsdir", "-config", "a.cfg"}, program, program / "a.cfg"},
  };
  for (const auto& c : cases) {
    const TSettingsLocation location = TSettingsLocation::Resolve(c.parameters);
    EXPECT_EQ(location.Directory, c.directory) << c.name;
    EXPECT_EQ(location.File, c.file) << c.name;
  }
}

// The first creation copies the ';'-separated names that exist in the program directory and skips
// missing and empty ones. It makes the directory 0700 and each copy 0600, and reports Created.
TEST_F(SettingsLocationTest, FirstCreationCarriesSettingsOverFromTheProgramDirectory) {
  WriteFile(ProgramDir() / "settings.txt", "[FrmOptions]\r\ntxtBufferSize.Text='5'\r\n");
  WriteFile(ProgramDir() / "other.txt", "other");
  const TSettingsLocation first = TSettingsLocation::Resolve({}, "settings.txt;missing.txt;;other.txt");
  const TFileName user = Dir() / "config" / "Brenvik";
  EXPECT_TRUE(first.Created);
  EXPECT_EQ(test::ListDir(user), (std::vector<std::string>{"other.txt", "settings.txt"}));
  EXPECT_EQ(ReadFile(user / "settings.txt"), ReadFile(ProgramDir() / "settings.txt"));
  struct stat info;
  ASSERT_EQ(::stat(user.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((user / "settings.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The copy reads back as ordinary settings, so read block 5 arrives.
  TOptionsState state;
  state.LoadOptions(first.File);
  EXPECT_EQ(state.Stored().ReadBlockSize, 5);

  // Only the first creation copies: a later run keeps the user's own file.
  WriteFile(user / "settings.txt", "mine");
  const TSettingsLocation second = TSettingsLocation::Resolve({});
  EXPECT_FALSE(second.Created);
  EXPECT_EQ(ReadFile(user / "settings.txt"), "mine");
}

// A file in place of the configuration directory sends the settings to the program directory.
TEST_F(SettingsLocationTest, UncreatableUserDirectoryFallsBackToTheProgramDirectory) {
  std::filesystem::remove_all(Dir() / "config");
  WriteFile(Dir() / "config", "a file where the configuration directory should be");
  ::setenv("XDG_CONFIG_HOME", (Dir() / "config").c_str(), 1);
  const TSettingsLocation location = TSettingsLocation::Resolve({});
  EXPECT_EQ(location.Directory, ProgramDir());
  EXPECT_EQ(location.File, ProgramDir() / "settings.txt");

  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  ::setenv("HOME", (Dir() / "home").c_str(), 1);
  // HOME is restored before the check so that a failure cannot leak the changed value into later
  // tests. The relative XDG_CONFIG_HOME gives way to .config under HOME.
  const TFileName directory = TSettingsLocation::Resolve({}).Directory;
  if (home)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
  EXPECT_EQ(directory, Dir() / "home" / ".config" / "Brenvik") << "a relative XDG_CONFIG_HOME is ignored";
}

}  // namespace
}  // namespace brenvik
