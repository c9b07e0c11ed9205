// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli among the Unix tools, through the real binary: standard streams, messages and
// usage errors, quiet runs, plans of dry runs, the options of `run`, the manual page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CliFixture.h"
#include "settings/StringStore.h"
#include "settings/TaskFile.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::Contains;
using test::ListDir;
using test::ReadFile;
using test::TCliResult;
using test::WriteFile;

// Fixture over test::TCliTest, whose Cli runs the built binary with the given words and, if given,
// a text for standard input, and returns the exit status with both output streams; the only
// addition is a look into the program's TEMP folder.
class CliUnixTest : public test::TCliTest {
 protected:
  // The folders of standard input and output copies the run made in the work folder.
  std::vector<std::string> WorkFolderLeftovers() const { return ListDir(ProgramDir() / "TEMP"); }
};

TEST_F(CliUnixTest, StandardInputAndOutputCarryTheData) {
  const TCliResult run =
      Cli({"sort", "--remove-duplicates", "-", "-o", "-"}, "b@y.com\r\na@x.com\r\nb@y.com\r\n");
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Exact equality fails on any extra byte, so one progress line on standard output would break
  // this check.
  EXPECT_EQ(run.Out, "a@x.com\r\nb@y.com\r\n") << "standard output holds the result and nothing else";
  // The completion message goes to standard error, so the log stays visible without mixing into
  // the data.
  EXPECT_TRUE(Contains(run.Err, "Process completed.")) << run.Err;
  // An empty listing means no copy of either stream is left in TEMP after a successful run.
  EXPECT_EQ(WorkFolderLeftovers(), std::vector<std::string>{}) << "the copies of the streams are removed";

  // The log never goes to standard output, also when the result goes to a file.
  WriteFile(Path("list.txt"), "b@y.com\r\na@x.com\r\n");
  // The same command with named files; standard output must stay empty while standard error still
  // carries the page's title.
  const TCliResult toFile = Cli({"sort", "list.txt", "-o", "sorted.txt"});
  ASSERT_EQ(toFile.Status, 0) << toFile.Err;
  EXPECT_EQ(toFile.Out, "");
  EXPECT_TRUE(Contains(toFile.Err, "Sort Lists")) << toFile.Err;
}

// Each case uses "-" where it cannot work, and each must end with status 2, the usage error:
// reading standard input twice, replacing standard input in place, split's several output files,
// and --removed - next to a file output.
TEST_F(CliUnixTest, StandardStreamsWhereTheyCannotStandAreUsageErrors) {
  WriteFile(Path("a.txt"), "a@x.com\r\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"sort", "-", "-", "-o", "out.txt"}, "standard input (\"-\") can be read only once"},
      {{"sort", "--in-place", "-"}, "cannot be replaced in place"},
      {{"split", "--lines", "2", "a.txt", "-o", "-"}, "cannot go to standard output"},
      {{"filter", "a.txt", "--ending", "x.com", "-o", "out.txt", "--removed", "-"}, "only with -o"},
  };
  for (const auto& [args, message] : cases) {
    const TCliResult run = Cli(args);
    EXPECT_EQ(run.Status, 2) << args[0] << " " << message;
    EXPECT_TRUE(Contains(run.Err, message)) << run.Err;
  }
  // Two of the cases name out.txt as output, so its absence shows the refusal comes before
  // anything is written.
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

// Each mistake is a usage error (2) that says what is wrong and what was likely meant, not the
// whole help.
TEST_F(CliUnixTest, MistakesAreUsageErrorsThatSayWhatToDo) {
  WriteFile(Path("a.txt"), "a@x.com\r\n");
  // Command and option typos must get a suggestion; the thread limits differ by command (1 to 64
  // for filter, 1 to 1000 for verify-domains); counts and values are checked before the run; a
  // missing output, input or master and a run without a task file are named one by one.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"sotr", "a.txt"}, "unknown command \"sotr\"; did you mean sort?"},
      {{"help", "extract-clen"}, "did you mean extract-clean?"},
      {{"sort", "--by-domian", "a.txt"}, "unknown option --by-domian; did you mean --by-domain?"},
      {{"sort", "--in-plcae", "a.txt"}, "did you mean --in-place?"},
      {{"filter", "a.txt", "--ending", "x.com", "-o", "out.txt", "--threads", "0"},
       "--threads needs a whole number from 1 to 64, not \"0\""},
      {{"verify-domains", "--threads", "0", "a.txt", "-o", "out.txt"}, "from 1 to 1000"},
      {{"split", "--lines", "-3", "a.txt", "-o", "part.txt"},
       "--lines needs a whole number above 0, not \"-3\""},
      {{"sample", "--every", "ten", "a.txt", "-o", "out.txt"}, "--every needs a whole number"},
      {{"sort", "--dry-run=plan", "a.txt"}, "--dry-run takes no value but \"state\""},
      {{"sort", "a.txt"}, "no output file: give -o FILE or --in-place"},
      {{"sort", "-o", "out.txt"}, "no input file: give FILE..."},
      {{"remove", "a.txt", "-o", "out.txt"}, "no master list: give --master FILE"},
      {{"run"}, "run needs a task file"},
      {{"run", "job.aut", "--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const auto& [args, message] : cases) {
    const TCliResult run = Cli(args);
    EXPECT_EQ(run.Status, 2) << args[0] << " " << message;
    EXPECT_TRUE(Contains(run.Err, message)) << run.Err;
    // "Commands:" belongs to the full help text, so its presence would mean the short message was
    // buried under the whole help.
    EXPECT_FALSE(Contains(run.Err, "Commands:")) << "the whole help buries the message: " << run.Err;
  }
  // A refusal shows the page's own message beside the hint.
  const TCliResult refused = Cli({"sort", "a.txt"});
  // A missing output file gives both the hint about -o and the page's own refusal, which names the
  // action "Sort Lists".
  EXPECT_TRUE(Contains(refused.Err, "Can not perform task \"Sort Lists\"")) << refused.Err;
  // No case may leave out.txt behind, not even those that name it as output.
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

TEST_F(CliUnixTest, HelpOfEveryCommandOfRunAndTheVersion) {
  const TCliResult help = Cli({"help", "sort"});
  ASSERT_EQ(help.Status, 0) << help.Err;
  EXPECT_TRUE(Contains(help.Out, "Usage: brenvik-cli sort [options] FILE...")) << help.Out;
  // `sort --help` must print the same text as `help sort`, so both paths read the same help.
  EXPECT_EQ(help.Out, Cli({"sort", "--help"}).Out);
  // Both spellings of help for run must show its usage line and mention --dry-run.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"run", "--help"}, {"help", "run"}}) {
    const TCliResult run = Cli(args);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(Contains(run.Out, "Usage: brenvik-cli run [options] FILE.aut")) << run.Out;
    EXPECT_TRUE(Contains(run.Out, "--dry-run")) << run.Out;
  }
  const TCliResult version = Cli({"-V"});
  EXPECT_EQ(version.Status, 0);
  // rfind with position 0 can only match at the start, so 0 means the version text begins with
  // "Brenvik ".
  EXPECT_EQ(version.Out.rfind("Brenvik ", 0), 0u) << version.Out;
}

// Quiet shows errors only; nothing else reaches standard error, not even a note from Qt (the
// child runs without XDG_RUNTIME_DIR, which Qt would warn about).
TEST_F(CliUnixTest, QuietRunSaysNothingButErrors) {
  WriteFile(Path("list.txt"), "b@y.com\r\na@x.com\r\n");
  // The short form -q: a successful run leaves both streams empty and still writes the sorted
  // file.
  const TCliResult quiet = Cli({"sort", "-q", "list.txt", "-o", "sorted.txt"});
  ASSERT_EQ(quiet.Status, 0) << quiet.Err;
  EXPECT_EQ(quiet.Err, "");
  EXPECT_EQ(quiet.Out, "");
  EXPECT_EQ(ReadFile(Path("sorted.txt")), "a@x.com\r\nb@y.com\r\n");

  // The long form --quiet with a missing input: status 1 marks a failed run, not the 2 of a usage
  // error, and the error must still name the file.
  const TCliResult failed = Cli({"sort", "--quiet", "missing.txt", "-o", "out.txt"});
  EXPECT_EQ(failed.Status, 1);
  EXPECT_TRUE(Contains(failed.Err, P("missing.txt"))) << "the error still shows: " << failed.Err;

  // A run without quiet, checked only for outside noise on standard error; any of the listed texts
  // would mean a Qt message got through.
  const TCliResult loud = Cli({"sort", "list.txt", "-o", "again.txt"});
  ASSERT_EQ(loud.Status, 0);
  for (const char* noise : {"QStandardPaths", "XDG_RUNTIME_DIR", "qt.", "propagateSizeHints"})
    EXPECT_FALSE(Contains(loud.Err, noise)) << loud.Err;
}

TEST_F(CliUnixTest, DryRunPrintsThePlanAndRunsNothing) {
  WriteFile(Path("list.txt"), "b@y.com\r\na@x.com\r\n");
  WriteFile(Path("unsubscribed.txt"), "b@y.com\r\n");
  WriteFile(Path("out.txt"), "old\r\n");
  // remove with list.txt as master and unsubscribed.txt as input: the plan shows both read, both
  // replaced with a ".bak" backup, and out.txt written and, since it already exists, replaced with
  // its own backup.
  TCliResult run = Cli({"remove", "--master", "list.txt", "unsubscribed.txt", "-o", "out.txt", "--dry-run"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  for (const std::string& line :
       {"reads " + P("unsubscribed.txt"), "reads " + P("list.txt"),
        "replaces " + P("list.txt") + " (backup: " + P("list.bak") + ")",
        "replaces " + P("unsubscribed.txt") + " (backup: " + P("unsubscribed.bak") + ")",
        "writes " + P("out.txt"), "replaces " + P("out.txt") + " (backup: " + P("out.bak") + ")",
        std::string("It would start.")})
    EXPECT_TRUE(Contains(run.Out, line + "\n")) << line << "\n" << run.Out;

  // The in-place plan names the input as replaced, with a backup beside it.
  run = Cli({"sort", "--in-place", "list.txt", "--dry-run"});
  EXPECT_TRUE(Contains(run.Out, "replaces " + P("list.txt") + " (backup: " + P("list.bak") + ")\n"))
      << run.Out;
  // The plan names the standard streams in words; "unread" on standard input is never consumed by
  // a dry run.
  run = Cli({"sort", "-", "-o", "-", "--dry-run"}, "unread\n");
  EXPECT_TRUE(Contains(run.Out, "reads standard input\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "writes standard output\n")) << run.Out;

  // The refusal a real run would give, with what is missing.
  run = Cli({"sort", "list.txt", "--dry-run"});
  // A dry run that would be refused returns the same status 2 as the real run and prints the
  // reason in its plan on standard output.
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(Contains(run.Out, "It would be refused:\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "no output file: give -o FILE or --in-place")) << run.Out;

  // Neither out.txt nor the input changed, even though the first dry run planned to replace both.
  EXPECT_EQ(ReadFile(Path("out.txt")), "old\r\n");
  EXPECT_EQ(ReadFile(Path("list.txt")), "b@y.com\r\na@x.com\r\n");
  // The exact listing proves no ".bak", no output and no other file appeared: besides the
  // fixture's own folders and stream files, only the three written inputs are present.
  EXPECT_EQ(ListDir(Dir()),
            (std::vector<std::string>{"cache", "config", "list.txt", "out.txt", "program", "stderr.txt",
                                      "stdin.txt", "stdout.txt", "unsubscribed.txt", "work"}));
}

// Adds a builder for a task file with two tasks in a subfolder, to check how run treats relative
// names.
class CliRunOptionsTest : public CliUnixTest {
 protected:
  // jobs/job.aut: Sort Lists from in.txt to out.txt and a System Actions task that makes
  // ran.txt, all names relative.
  void WriteJob() {
    WriteFile(Path("jobs/in.txt"), "b@y.com\r\na@x.com\r\n");
    TTaskFile file;
    // Every name in these state lines is relative, and "chkSameAsInput.Checked=False" makes the
    // task write to txtOutputFileName instead of over its input.
    AddTask(file, "Sort Lists",
            {"lvInputFiles.Items[0]='in.txt'", "lvInputFiles.Checked[0]=True", "chkSameAsInput.Checked=False",
             "txtOutputFileName.Text='out.txt'"});
    // The shell command holds a CR LF, so it goes through TStringStore::EncodeValue like every
    // value that is not a plain quoted word.
    AddTask(file, "System Actions",
            {"memSystemActions.Text=" + TStringStore::EncodeValue("touch ran.txt\r\n")});
    // Saved inside jobs, so jobs is the folder that relative names in the tasks are taken from.
    file.Save(Path("jobs/job.aut").string());
  }

 private:
  // Registers the task, then appends a blank line, a header named after the task's SectionId and
  // its state lines; the header must come before the state lines, since they belong to the section
  // above them.
  static void AddTask(TTaskFile& file, const std::string& action, const std::vector<std::string>& state) {
    // The third argument is the text the dry run shows in brackets after the task's name.
    const int index = file.AddTask(action, action, "made by the test");
    file.Lines.push_back("");
    file.Lines.push_back("[" + file.Tasks[index].SectionId + "]");
    file.Lines.insert(file.Lines.end(), state.begin(), state.end());
  }
};

TEST_F(CliRunOptionsTest, DryRunListsTheTasksWithTheirPlansAndRunsNothing) {
  WriteJob();
  const TCliResult run = Cli({"run", "jobs/job.aut", "--dry-run"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  // Tasks are numbered from 1, each plan line is indented by two spaces under its task, and paths
  // are resolved against jobs, not the current folder.
  for (const std::string& line :
       {std::string("Task 1: Sort Lists (made by the test)"), "  reads " + P("jobs/in.txt"),
        "  writes " + P("jobs/out.txt"), std::string("Task 2: System Actions (made by the test)"),
        std::string("It would start.")})
    EXPECT_TRUE(Contains(run.Out, line + "\n")) << line << "\n" << run.Out;
  // ran.txt would only exist if the System Actions command had been run by the shell.
  EXPECT_FALSE(std::filesystem::exists(Path("jobs/ran.txt"))) << "the shell command ran";
  EXPECT_FALSE(std::filesystem::exists(Path("jobs/out.txt")));
}

TEST_F(CliRunOptionsTest, QuietRunTakesRelativeNamesFromTheTaskFolder) {
  WriteJob();
  // The task file is given by its full path while the child runs elsewhere, so writing
  // jobs/out.txt and not out.txt shows relative names are taken from the task file's folder.
  const TCliResult run = Cli({"run", "-q", P("jobs/job.aut")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(ReadFile(Path("jobs/out.txt")), "a@x.com\r\nb@y.com\r\n");
  EXPECT_TRUE(std::filesystem::exists(Path("jobs/ran.txt")));
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

// The README's command line recipes, run exactly as they are written there (one shell script, the
// built brenvik-cli first on PATH) over small lists named as the recipes name them.
TEST_F(CliUnixTest, ReadmeRecipesRunAsWritten) {
  const std::string readme = ReadFile(BRENVIK_README_PATH);
  // The recipes are the first "```sh" block after the section heading; begin + 6 skips the six
  // characters of "```sh\n" and end is the closing fence, so the script is exactly the text
  // between them.
  const size_t section = readme.find("## Command line recipes");
  ASSERT_NE(section, std::string::npos);
  const size_t begin = readme.find("```sh\n", section);
  ASSERT_NE(begin, std::string::npos);
  const size_t end = readme.find("```", begin + 6);
  WriteFile(Path("recipes.sh"), readme.substr(begin + 6, end - begin - 6));

  // Each input gets the name the recipes use, so the script finds them in the folder it runs from.
  WriteFile(Path("big.txt"), "b@y.com\r\na@x.com\r\nb@y.com\r\nc@x.com\r\n");
  WriteFile(Path("dump1.txt"), "Write to alice@example.com or bob@@broken\r\n");
  WriteFile(Path("dump2.txt"), "cc: carol@example.net, alice@example.com\r\n");
  WriteFile(Path("list.txt"), "d@example.org\r\nb@y.com\r\na@x.com\r\nb@y.com\r\n");
  WriteFile(Path("unsubscribed.txt"), "b@y.com\r\n");
  WriteFile(Path("master.txt"), "a@x.com\r\nc@x.com\r\n");
  WriteFile(Path("newcomers.txt"), "d@x.com\r\na@x.com\r\n");
  WriteFile(Path("people.csv"), "b@y.com,Bob\r\na@x.com,Ann\r\nb@y.com,Bobby\r\n");
  // The folder of the built binary goes first on PATH, so "brenvik-cli" in the script runs this
  // build.
  const std::string bin = std::filesystem::path(BRENVIK_CLI_PATH).parent_path().string();
  // bash -e with pipefail makes any failing command or any failing stage of a pipe stop the script
  // with a nonzero status; /dev/null as input keeps any "-" from waiting on a terminal, and
  // recipes.err is shown when the status is not 0.
  const std::string command = "cd " + P("") + " && PATH=" + bin + ":$PATH bash -e -o pipefail recipes.sh > " +
                              P("recipes.out") + " 2> " + P("recipes.err") + " < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("recipes.err"));

  EXPECT_EQ(ReadFile(Path("sorted.txt")), "a@x.com\r\nc@x.com\r\nb@y.com\r\n");
  EXPECT_EQ(ReadFile(Path("clean.txt")), "alice@example.com\r\ncarol@example.net\r\n");
  EXPECT_TRUE(std::filesystem::exists(Path("rejected.txt")));
  EXPECT_EQ(ReadFile(Path("mailable.txt")), "a@x.com\r\n");
  EXPECT_EQ(ReadFile(Path("new.txt")), "d@x.com\r\n");
  EXPECT_EQ(ReadFile(Path("master.txt")), "a@x.com\r\nc@x.com\r\nd@x.com\r\n");
  // This report uses LF line ends, unlike the lists; three domains counting once each out of three
  // gives 1/3, shown as 33.33%.
  EXPECT_EQ(ReadFile(Path("domains.csv")),
            "domain,count,percentage\nexample.org,1,33.33%\nx.com,1,33.33%\n"
            "y.com,1,33.33%\nTotal,3\nDomains,3\n");
  EXPECT_EQ(ReadFile(Path("emails.txt")), "a@x.com\r\nb@y.com\r\n");
  // One recipe is a dry run whose plan went to recipes.out: it would replace master.txt with a
  // backup and would start.
  const std::string plan = ReadFile(Path("recipes.out"));
  EXPECT_TRUE(Contains(plan, "replaces " + P("master.txt") + " (backup: " + P("master.bak") + ")\n")) << plan;
  EXPECT_TRUE(Contains(plan, "It would start.\n")) << plan;
}

// The manual page is made at build time from the same tables as --help: every command and
// every option is in it, with the page's defaults, and groff reads it without a warning.
TEST(CliManPageTest, NamesEveryCommandAndOptionAndFormatsCleanly) {
  const std::string page = ReadFile(BRENVIK_MAN_PAGE);
  // The page must open with its .TH header, where roff spells the hyphen of the name as "\-".
  EXPECT_EQ(page.rfind(".TH BRENVIK\\-CLI 1 ", 0), 0u) << page.substr(0, 80);
  // Puts a backslash before every hyphen, as the page spells options; the search goes on from at +
  // 2 to pass over the inserted backslash and the hyphen just escaped, so "--master FILE" becomes
  // "\-\-master FILE".
  const auto roff = [](std::string text) {
    for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 2))
      text.insert(at, "\\");
    return text;
  };
  // Each command must head a subsection of the form .SS "name [options]...".
  for (const std::string command : {"extract-clean", "merge", "remove", "sort", "verify-emails", "system"})
    EXPECT_TRUE(Contains(page, ".SS \"" + roff(command) + " [options]")) << command;
  // Each option must stand alone on a .B line, which the "\n" after it enforces.
  for (const std::string option : {"--[no-]remove-duplicates", "--master FILE", "-q, --quiet"})
    EXPECT_TRUE(Contains(page, ".B " + roff(option) + "\n")) << option;
  // The default shown must be the one the page sets, here that duplicates are removed.
  EXPECT_TRUE(Contains(page, "remove duplicate lines (default: on)")) << "the page's defaults";
  // -ww turns on all warnings, -z throws away the formatted output, and 2>&1 sends the warnings
  // into the pipe read below.
  const std::string command = std::string("groff -man -Tutf8 -ww -z ") + BRENVIK_MAN_PAGE + " 2>&1";
  FILE* groff = popen(command.c_str(), "r");
  ASSERT_NE(groff, nullptr);
  std::string warnings;
  // Reads everything groff wrote, 255 bytes at most per fgets call, until end of file.
  for (char buffer[256]; fgets(buffer, sizeof buffer, groff);) warnings += buffer;
  // The page passes only if groff exits with 0 and wrote nothing, not even a warning.
  EXPECT_EQ(pclose(groff), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace brenvik
