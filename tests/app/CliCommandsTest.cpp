// SPDX-License-Identifier: GPL-3.0-or-later
// brenvik-cli subcommands: the real binary on small lists, with no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CliFixture.h"
#include "net/LoopbackDns.h"
#include "net/LoopbackHttp.h"
#include "net/LoopbackSmtp.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

using test::Contains;
using test::TCliResult;

// The lines of a file without their CR LF ends, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class CliCommandsTest : public test::TCliTest {};

TEST_F(CliCommandsTest, SortRecipeWithRelativeNames) {
  WriteFile(Path("big.txt"), "b@y.com\r\na@x.com\r\nb@y.com\r\nc@x.com\r\n");
  // The relative names work because the fixture starts the child in the test's folder.
  const TCliResult run = Cli({"sort", "--remove-duplicates", "--by-domain", "big.txt", "-o", "sorted.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFile(Path("sorted.txt")), "a@x.com\r\nc@x.com\r\nb@y.com\r\n");
  // With -o naming a separate output, the input file must come through byte for byte unchanged.
  EXPECT_EQ(ReadFile(Path("big.txt")), "b@y.com\r\na@x.com\r\nb@y.com\r\nc@x.com\r\n");
  // The log goes to standard error, so the completion line is looked for in Err rather than Out.
  EXPECT_TRUE(Contains(run.Err, "Process completed.")) << run.Err;
}

// A negated flag clears a tick that is on by default, and --set writes a page control directly by
// CONTROL.KEY=VALUE.
TEST_F(CliCommandsTest, NegatedTickAndSetEscapeHatchReachThePage) {
  WriteFile(Path("in.txt"), "b@y.com\r\na@x.com\r\nb@y.com\r\n");
  TCliResult run = Cli({"sort", "--no-remove-duplicates", "--in-place", "in.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFile(Path("in.txt")), "a@x.com\r\nb@y.com\r\nb@y.com\r\n");

  WriteFile(Path("in2.txt"), "a@y.com\r\nb@x.com\r\n");
  // Setting chkSortByDomain through --set has the same effect as --by-domain. The line also uses
  // the --output=VALUE spelling instead of a separate argument.
  run = Cli({"sort", "--set", "chkSortByDomain.Checked=True", "in2.txt", "--output=out2.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFile(Path("out2.txt")), "b@x.com\r\na@y.com\r\n");
}

// One end-to-end run per subcommand over a small list: the files it writes and what they hold.
struct TCommandCase {
  // Name becomes the test's suffix through the name generator of INSTANTIATE_TEST_SUITE_P.
  const char* Name;
  // Each pair is written into the test's folder before the run.
  std::vector<std::pair<std::string, std::string>> Inputs;    // file name, content
  std::vector<std::string> Args;                              // file names relative to the test folder
  // Each pair is compared exactly after the run, and files the run writes but this list leaves out
  // are not checked.
  std::vector<std::pair<std::string, std::string>> Expected;  // file name, content
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const TCommandCase& c, std::ostream* out) {
  *out << c.Name;
}

class CliCommandCaseTest : public CliCommandsTest, public ::testing::WithParamInterface<TCommandCase> {};

// Each case writes its inputs, runs the command once and demands exit status 0. It then compares
// every expected file in full and checks for the completion line on standard error.
TEST_P(CliCommandCaseTest, WritesTheExpectedFiles) {
  const TCommandCase& c = GetParam();
  for (const auto& [name, content] : c.Inputs) WriteFile(Path(name), content);
  const TCliResult run = Cli(c.Args);
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  for (const auto& [name, content] : c.Expected)
    EXPECT_EQ(ReadFile(Path(name)), content) << name << "\n" << run.Out;
  EXPECT_TRUE(Contains(run.Err, "Process completed.")) << run.Err;
}

const std::string kList = "c@x.com\r\na@x.com\r\nb@y.com\r\nd@y.com\r\ne@z.org\r\nf@x.com\r\n";

INSTANTIATE_TEST_SUITE_P(
    Subcommands, CliCommandCaseTest,
    ::testing::Values(
        TCommandCase{"extract_clean",
                     {{"text.txt",
                       "Write to alice@example.com, or bob@test.org!\r\nnot an address: x@@y\r\n"
                       "again alice@example.com\r\n"}},
                     {"extract-clean", "text.txt", "-o", "clean.txt"},
                     {{"clean.txt", "alice@example.com\r\nbob@test.org\r\n"}}},
        TCommandCase{
            "extract_domains",
            {{"log.txt", "GET http://www.example.com/a from mail.test.org\r\nagain www.example.com\r\n"}},
            {"extract-domains", "--suppress-www", "log.txt", "-o", "domains.txt"},
            {{"domains.txt", "example.com\r\nmail.test.org\r\n"}}},
        TCommandCase{"extract_ips",
                     {{"log.txt", "from 10.0.0.1 to 192.168.1.20 and 10.0.0.1\r\n"}},
                     {"extract-ips", "log.txt", "-o", "ips.txt"},
                     {{"ips.txt", "10.0.0.1\r\n192.168.1.20\r\n"}}},
        TCommandCase{
            "merge",
            {{"master.txt", "a@x.com\r\nc@x.com\r\n"}, {"new.txt", "d@x.com\r\na@x.com\r\nb@x.com\r\n"}},
            {"merge", "--master", "master.txt", "new.txt", "-o", "new-lines.txt"},
            {{"new-lines.txt", "b@x.com\r\nd@x.com\r\n"},
             {"master.txt", "a@x.com\r\nb@x.com\r\nc@x.com\r\nd@x.com\r\n"},
             {"master.bak", "a@x.com\r\nc@x.com\r\n"}}},
        TCommandCase{
            "remove",
            {{"master.txt", "a@x.com\r\nb@y.com\r\nc@x.com\r\nd@z.org\r\n"}, {"supp.txt", "b@y.com\r\n"}},
            {"remove", "--master", "master.txt", "supp.txt", "--domain", "z.org", "-o", "left.txt"},
            {{"left.txt", "a@x.com\r\nc@x.com\r\n"}}},
        TCommandCase{"filter",
                     {{"list.txt", "a@x.com\r\nb@y.com\r\nc@x.com\r\nd@z.org\r\n"}},
                     {"filter", "list.txt", "--ending", "x.com", "--match", "^d", "-o", "out.txt",
                      "--removed", "gone.txt"},
                     {{"out.txt", "b@y.com\r\n"}, {"gone.txt", "a@x.com\r\nc@x.com\r\nd@z.org\r\n"}}},
        TCommandCase{"keep",
                     {{"list.txt", "a@x.com\r\nb@y.com\r\nc@x.com\r\nd@z.org\r\n"}},
                     {"keep", "list.txt", "--match", "/^[bd]@/", "-o", "kept.txt"},
                     {{"kept.txt", "b@y.com\r\nd@z.org\r\n"}}},
        TCommandCase{"sample",
                     {{"list.txt", kList}},
                     {"sample", "--every", "2", "list.txt", "-o", "sample.txt"},
                     {{"sample.txt", "a@x.com\r\nd@y.com\r\nf@x.com\r\n"}}},
        TCommandCase{
            "seed",
            {{"list.txt", "a@x.com\r\nb@x.com\r\nc@x.com\r\nd@x.com\r\n"}},
            {"seed", "list.txt", "--seed", "s@seed.com", "--criterion", "all-every", "--number", "2", "-o",
             "seeded.txt"},
            {{"seeded.txt", "a@x.com\r\nb@x.com\r\ns@seed.com\r\nc@x.com\r\nd@x.com\r\ns@seed.com\r\n"}}},
        TCommandCase{"count_into_file",
                     {{"list.txt", kList}},
                     {"count-into-file", "list.txt", "-o", "counts.txt"},
                     {{"counts.txt",
                       "x.com,3,50.00%\r\ny.com,2,33.33%\r\nz.org,1,16.67%\r\nTotal source lines: 6\r\n"
                       "Number of unique domains: 3\r\n"}}},
        TCommandCase{"split",
                     {{"list.txt", kList}},
                     {"split", "--lines", "4", "list.txt", "-o", "part.txt"},
                     {{"part0001.txt", "c@x.com\r\na@x.com\r\nb@y.com\r\nd@y.com\r\n"},
                      {"part0002.txt", "e@z.org\r\nf@x.com\r\n"}}},
        TCommandCase{"join",
                     {{"first.txt", "a@x.com,Ann\r\nb@x.com,Bob\r\n"}, {"second.txt", "a@x.com,Paris\r\n"}},
                     {"join", "first.txt", "second.txt", "--fields-second", "2", "-o", "joined.txt"},
                     {{"joined.txt", "a@x.com,Ann,Paris\r\n"}}},
        TCommandCase{"build",
                     {{"names.txt", "john\r\njane\r\n"}},
                     {"build", "names.txt", "--domain", "x.com", "--domain", "y.org", "-o", "built.txt"},
                     {{"built.txt", "john@x.com\r\njohn@y.org\r\njane@x.com\r\njane@y.org\r\n"}}},
        TCommandCase{
            "append_data",
            {{"in.csv", "a@x.com,Ann\r\nb@y.org,Bob\r\nc@z.net,Cy\r\n"},
             {"add.csv", "a@x.com,Paris\r\nb@y.org,Berlin\r\n"}},
            {"append-data", "in.csv", "add.csv", "--append-fields", "2", "--drop-unmatched", "-o", "out.csv"},
            {{"out.csv", "a@x.com,Ann,Paris\r\nb@y.org,Bob,Berlin\r\n"}}},
        TCommandCase{"correlated",
                     {{"people.csv", "jsmith@example.com,John,Smith\r\ninfo@shop.org,Ann,Lee\r\n"}},
                     {"correlated", "--input-field", "1", "--fields", "2,3", "--chars", "3", "--rows",
                      "remove", "people.csv", "-o", "rest.csv"},
                     {{"rest.csv", "info@shop.org,Ann,Lee\r\n"}}},
        TCommandCase{"misc",
                     {{"list.txt", kList}},
                     {"misc", "--utility", "domains", "list.txt", "-o", "domains.txt"},
                     {{"domains.txt", "x.com\r\ny.com\r\nz.org\r\n"}}}),
    [](const ::testing::TestParamInfo<TCommandCase>& info) { return std::string(info.param.Name); });

// The shuffled order is unknown, so the test only proves that randomize keeps the same lines: it
// compares both sides sorted.
TEST_F(CliCommandsTest, RandomizeKeepsEveryLine) {
  WriteFile(Path("list.txt"), kList);
  const TCliResult run = Cli({"randomize", "list.txt", "-o", "random.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(SortedLines(ReadFile(Path("random.txt"))), SortedLines(kList));
}

TEST_F(CliCommandsTest, SeparateWritesOneFilePerListedDomain) {
  WriteFile(Path("list.txt"), "a@x.com\r\nb@y.com\r\nc@x.com\r\nd@z.org\r\n");
  // The output folder is created before the run.
  std::filesystem::create_directory(Path("parts"));
  const TCliResult run = Cli({"separate", "list.txt", "--no-output-file", "--output-dir", "parts", "--domain",
                              "x.com", "--domain", "@z.org", "--misc", "misc.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFile(Path("parts/x.com.txt")), "a@x.com\r\nc@x.com\r\n");
  EXPECT_EQ(ReadFile(Path("parts/z.org.txt")), "d@z.org\r\n");
  EXPECT_EQ(ReadFile(Path("misc.txt")), "b@y.com\r\n");
}

// The second cp reads b.txt, which only the first command creates. c.txt holding the payload
// therefore shows that the arguments ran one after another, in order.
TEST_F(CliCommandsTest, SystemRunsEachArgumentAsOneCommand) {
  WriteFile(Path("a.txt"), "payload\r\n");
  const TCliResult run =
      Cli({"system", "cp " + P("a.txt") + " " + P("b.txt"), "cp " + P("b.txt") + " " + P("c.txt")});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFile(Path("c.txt")), "payload\r\n");
}

// A local nginx on its own loopback address answers /json, and call-api reaches it through the
// extension in BRENVIK_KARUE_DIR. The input lines end in LF only.
TEST_F(CliCommandsTest, CallApiRequestsOncePerLineThroughTheExtension) {
  test::TNginx server(Path("nginx"), "127.0.2.26");
  WriteFile(Path("in.txt"), "first,1\nsecond,2\n");
  const TCliResult run = Cli({"call-api", "-extdir=" BRENVIK_KARUE_DIR, "in.txt", "-o", "out.txt", "--url",
                              server.HttpURL("/json"), "--per-second", "0", "--columns", "1", "--method",
                              "get", "--extract-json", "data.id", "--extract-json", "data.items[1]"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  // Rows are compared sorted, so the order in which the two answers are written does not matter;
  // each row ends with the two values pulled from the JSON.
  EXPECT_EQ(SortedLines(ReadFile(Path("out.txt"))),
            (std::vector<std::string>{"first,42,two", "second,42,two"}));
  const std::vector<std::string> log = SortedLines(ReadFile(server.AccessLog()));
  // Exactly two requests in the access log, one per input line, each a GET of /json answered with
  // 200.
  ASSERT_EQ(log.size(), 2u) << ReadFile(server.AccessLog());
  for (const std::string& line : log) EXPECT_TRUE(Contains(line, " GET /json 200")) << line;
}

// dnsmasq gives good.test an MX record pointing at an address, and bad.test gets none.
TEST_F(CliCommandsTest, VerifyDomainsAsksTheGivenDnsServer) {
  test::TDnsmasq dns("127.0.26.53",
                     {"--mx-host=good.test,mx.good.test,10", "--address=/mx.good.test/127.0.26.54"});
  WriteFile(Path("list.txt"), "a@good.test\r\nb@bad.test\r\nc@good.test\r\n");
  const TCliResult run = Cli({"verify-domains", "--dns", dns.Address(), "--threads", "2", "--timeout", "5",
                              "list.txt", "-o", "valid.txt", "--good", "good.txt", "--bad", "bad.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  // valid.txt keeps the addresses of passing domains in input order. good.txt names good.test once
  // even though two addresses use it.
  EXPECT_EQ(ReadFile(Path("valid.txt")), "a@good.test\r\nc@good.test\r\n");
  EXPECT_EQ(ReadFile(Path("good.txt")), "good.test\r\n");
  EXPECT_EQ(ReadFile(Path("bad.txt")), "bad.test\r\n");
}

// dnsmasq gives a.test its MX; Postfix knows alice only and refuses other mailboxes of a.test.
TEST_F(CliCommandsTest, VerifyEmailsChecksMailboxesThroughTheGivenServers) {
  // Fails at once with a plain assertion when the extension library is absent, instead of through
  // a failed run.
  ASSERT_TRUE(std::filesystem::exists(BRENVIK_KARUE_DIR "/karue.so"));
  test::TDnsmasq dns("127.0.26.63", {"--mx-host=a.test,127.0.26.65,10"});
  test::TPostfix postfix("127.0.26.65", Path("postfix"), {"alice@a.test"});
  WriteFile(Path("list.txt"), "alice@a.test,Alice\r\nbob@a.test,Bob\r\n");
  // Generous time-outs: Postfix starts its processes slowly on a busy machine.
  const TCliResult run = Cli({"verify-emails",     "-extdir=" BRENVIK_KARUE_DIR,
                              "list.txt",          "-o",
                              "good.txt",          "--dns",
                              dns.Address(),       "--from",
                              "checker@from.test", "--failed",
                              "failed.txt",        "--fail-reason",
                              "--sessions",        "2",
                              "--connect-timeout", "20",
                              "--idle-timeout",    "20",
                              "--greeting",        "ehlo-custom",
                              "--greeting-domain", "greeter.test",
                              "--smtp-log"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  // Only alice is accepted, and her whole row, including the name field, is copied to good.txt.
  EXPECT_EQ(ReadFile(Path("good.txt")), "alice@a.test,Alice\r\n");
  // Because --fail-reason was given, bob's row in failed.txt gets an error code and the server's
  // full 550 reply appended as extra fields.
  EXPECT_EQ(
      ReadFile(Path("failed.txt")),
      "bob@a.test,Bob,ERROR-4,550 5.1.1 <bob@a.test>: Recipient address rejected: User unknown in relay "
      "recipient table\r\n");
  // --smtp-log copies the dialogue to standard error. The EHLO line shows the ehlo-custom greeting
  // used --greeting-domain, and the sender shows --from reached the server.
  EXPECT_TRUE(Contains(run.Err, ">> EHLO greeter.test")) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "checker@from.test")) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "Process completed.")) << run.Err;
}

// Without -o, count prints CSV with LF ends and a header row to standard output. With -o, the file
// gets CRLF ends.
TEST_F(CliCommandsTest, CountWritesCsvToStandardOutputOrFile) {
  WriteFile(Path("list.txt"), kList);
  TCliResult run = Cli({"count", "--by-number", "list.txt"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out,
            "domain,count,percentage\nx.com,3,50.00%\ny.com,2,33.33%\nz.org,1,16.67%\nTotal,6\nDomains,3\n");
  EXPECT_TRUE(Contains(run.Err, "Process completed.")) << run.Err;

  run = Cli({"count", "--count", "lines", "list.txt", "-o", "counts.csv"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  // --count lines counts lines per input file, named by its full path: 6 for list.txt, then a
  // Total row of 6.
  EXPECT_EQ(ReadFile(Path("counts.csv")), "file,lines\r\n" + P("list.txt") + ",6\r\nTotal,6\r\n");
  EXPECT_TRUE(Contains(run.Err, "Process completed.")) << run.Err;
}

// Each bad command line must exit with status 2 and put the expected message on standard error.
TEST_F(CliCommandsTest, UsageErrorsExitWithTwo) {
  WriteFile(Path("a.txt"), "a@x.com\r\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"sort", "--frobnicate", "a.txt"}, "unknown option --frobnicate"},
      {{"sort", "--no-output", "a.txt"}, "unknown option --no-output"},
      {{"sort", "--by-domain=yes", "a.txt"}, "takes no value"},
      {{"sample", "a.txt", "--every"}, "needs a value"},
      {{"misc", "--utility", "juggle", "a.txt"}, "takes one of usernames, domains"},
      {{"extract-clean", "--max-length", "long", "a.txt"}, "needs a whole number"},
      {{"sort", "--set", "chkNothing.Checked=True", "a.txt"}, "no control named chkNothing"},
      {{"sort", "--set", "chkSortByDomain", "a.txt"}, "CONTROL.KEY=VALUE"},
      {{"split", "a.txt", "b.txt"}, "too many arguments"},
      {{"sort", "-o", "out.txt"}, "cannot start"},  // the page's own check: no input
      {{"verify-emails", "a.txt", "-o", "out.txt", "--from", "x@from.test"},
       "cannot start"},  // no DNS server
      {{"frobnicate"}, "unknown command"},
      {{"completion", "fish"}, "bash or zsh"},
  };
  for (const auto& [args, message] : cases) {
    const TCliResult run = Cli(args);
    EXPECT_EQ(run.Status, 2) << args[0] << " " << message;
    EXPECT_TRUE(Contains(run.Err, message)) << run.Err;
  }
  // No case may create out.txt, including the two "cannot start" cases that name it with -o.
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

// A valid command line whose action then fails exits with 1, names the missing file and writes no
// output.
TEST_F(CliCommandsTest, FailedActionExitsWithOne) {
  const TCliResult run = Cli({"sort", "missing.txt", "-o", "out.txt"});
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  EXPECT_TRUE(Contains(run.Err, P("missing.txt"))) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

// The bar is drawn only on a terminal: the command runs under script(1), which gives it one.
TEST_F(CliCommandsTest, ProgressBarOnATerminalUnlessQuiet) {
  // 7919 shares no factor with 300000, so i*7919 % 300000 visits every number below 300000 exactly
  // once. The list therefore holds 300000 distinct addresses in scrambled order.
  std::string list;
  for (uint64_t i = 0; i < 300000; ++i)
    list += "user" + std::to_string(i * 7919 % 300000) + "@example.com\r\n";
  WriteFile(Path("list.txt"), list);
  const auto underTerminal = [&](const std::string& options) {
    // script -qec runs the sort under a pseudo-terminal and throws its own typescript into
    // /dev/null. The output the terminal saw is redirected into tty.txt, and cd lets list.txt
    // resolve in the test's folder.
    const std::string command = "cd " + P("") + " && script -qec '" + std::string(BRENVIK_CLI_PATH) +
                                " sort " + options + " list.txt -o sorted.txt' /dev/null < /dev/null > " +
                                P("tty.txt") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("tty.txt"));
    return ReadFile(Path("tty.txt"));
  };
  const std::string shown = underTerminal("");
  // The bar names its phase.
  const size_t bar = shown.find("\rsorting 1/2");
  ASSERT_NE(bar, std::string::npos) << shown;
  EXPECT_NE(shown.find("%", bar), std::string::npos) << shown;
  EXPECT_TRUE(Contains(shown, "Process completed.")) << shown;
  // With -q, the terminal output must be completely empty: no bar and no log lines.
  EXPECT_EQ(underTerminal("-q"), "") << "quiet: no bar, no log lines";
}

TEST_F(CliCommandsTest, HelpComesFromTheTableWithThePageDefaults) {
  TCliResult run = Cli({"sort", "--help"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The help text is built from the option table and shows each tick's default as the page has it.
  EXPECT_TRUE(Contains(run.Out, "Usage: brenvik-cli sort [options] FILE...")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "--[no-]remove-duplicates")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "remove duplicate lines (default: on)")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "sort by domain, then user name (default: off)")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "--set CONTROL.KEY=VALUE")) << run.Out;

  run = Cli({"merge", "-h"});
  EXPECT_TRUE(Contains(run.Out, "--duplicates emails|rows|join")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "(default: emails)")) << run.Out;
  run = Cli({"sample", "--help"});
  EXPECT_TRUE(Contains(run.Out, "every N-th line (default: 10)")) << run.Out;

  // The top-level help lists the subcommands, including run and completion.
  run = Cli({"--help"});
  ASSERT_EQ(run.Status, 0);
  for (const char* name :
       {"extract-clean", "count-into-file", "call-api", "system", "run FILE.aut", "completion"})
    EXPECT_TRUE(Contains(run.Out, name)) << name << "\n" << run.Out;
  run = Cli({"--version"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(Contains(run.Out, "Brenvik ")) << run.Out;
}

// --dry-run=state prints the page's section with every control the options set, and runs nothing.
TEST_F(CliCommandsTest, DryRunStatePrintsThePageStateAndRunsNothing) {
  WriteFile(Path("in.txt"), "b@y.com\r\n");
  const TCliResult run =
      Cli({"sort", "--dry-run=state", "--no-remove-duplicates", "--column", "2", "in.txt", "-o", "out.txt"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // --no-remove-duplicates gives False. -o clears chkSameAsInput, and --column 2 ticks
  // chkSortByColumn and fills its text; file paths appear absolute.
  for (const std::string& line :
       {std::string("[SortFrame]"), std::string("chkRemoveDuplicates.Checked=False"),
        std::string("chkSameAsInput.Checked=False"), std::string("chkSortByColumn.Checked=True"),
        std::string("txtSortColumn.Text='2'"), "lvInputFiles.Items[0]='" + P("in.txt") + "'",
        "txtOutputFileName.Text='" + P("out.txt") + "'"})
    EXPECT_TRUE(Contains(run.Out, line + "\n")) << line << "\n" << run.Out;
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

TEST_F(CliCommandsTest, InterruptStopsTheActionAndRestoresTheFile) {
  std::string big;
  constexpr uint64_t kLines = 1500000;
  // The longest line is "user" plus seven digits plus "@example.com\r\n": 4 + 7 + 12 + 2 = 25
  // bytes, so 26 per line is enough.
  big.reserve(kLines * 26);
  for (uint64_t i = 0; i < kLines; ++i)
    big += "user" + std::to_string(i * 7919 % kLines) + "@example.com\r\n";
  WriteFile(Path("big.txt"), big);
  const pid_t pid = Start({"sort", "--in-place", "big.txt"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits until the log on standard error names the action, or until 30 seconds pass; SIGINT is
  // sent either way.
  while (!Contains(SoFar("stderr.txt"), "Sort Lists") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, SIGINT);
  const TCliResult run = Finish(pid);
  // 130 is the exit status for an interrupt, and the in-place file must then match the original
  // byte for byte.
  EXPECT_EQ(run.Status, 130) << run.Out << run.Err;
  EXPECT_TRUE(Contains(run.Err, "Process terminated.")) << run.Err;
  EXPECT_EQ(ReadFile(Path("big.txt")), big);
}

// The bash script is loaded into a real bash and its function asked as bash would ask it.
TEST_F(CliCommandsTest, BashCompletionOffersCommandsOptionsAndChoices) {
  const TCliResult script = Cli({"completion", "bash"});
  ASSERT_EQ(script.Status, 0);
  WriteFile(Path("complete.bash"), script.Out);
  // show fills COMP_WORDS with its arguments and points COMP_CWORD at the last word, as bash does
  // while completing. It then calls _brenvik_cli and prints COMPREPLY on one line.
  const std::string probe = "source " + P("complete.bash") +
                            "\n"
                            "show() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                            "_brenvik_cli; echo \"${COMPREPLY[*]}\"; }\n"
                            "show brenvik-cli so\n"
                            "show brenvik-cli sort --by\n"
                            "show brenvik-cli misc --utility c\n"
                            "show brenvik-cli merge --duplicates ''\n"
                            "show brenvik-cli help extract-c\n"
                            "show brenvik-cli run --dr\n"
                            "show brenvik-cli sort --qu\n"
                            "complete -p brenvik-cli\n";
  WriteFile(Path("probe.bash"), probe);
  const std::string command = "bash " + P("probe.bash") + " > " + P("probe.out") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("probe.out"));
  // One output line per probe: the command, an option, the utility choices starting with c, all
  // three --duplicates choices, a subcommand after help, then --dry-run and --quiet. The last line
  // is the registration with -o filenames.
  EXPECT_EQ(ReadFile(Path("probe.out")),
            "sort\n--by-domain\ncrlf cr\nemails rows join\nextract-clean\n--dry-run\n--quiet\n"
            "complete -o filenames -F _brenvik_cli brenvik-cli\n");
}

TEST_F(CliCommandsTest, ZshCompletionScriptParses) {
  // The test is skipped rather than failed when zsh is absent.
  if (std::system("command -v zsh > /dev/null 2>&1") != 0) GTEST_SKIP() << "zsh is not installed";
  const TCliResult script = Cli({"completion", "zsh"});
  ASSERT_EQ(script.Status, 0);
  EXPECT_TRUE(Contains(script.Out, "#compdef brenvik-cli\n"));
  EXPECT_TRUE(Contains(script.Out, "'--by-domain[sort by domain, then user name]'")) << script.Out;
  WriteFile(Path("_brenvik-cli"), script.Out);
  // zsh -n only parses the script, so a syntax error fails the test without loading the
  // completion.
  const std::string command = "zsh -n " + P("_brenvik-cli") + " > " + P("zsh.out") + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("zsh.out"));
}

}  // namespace
}  // namespace brenvik
