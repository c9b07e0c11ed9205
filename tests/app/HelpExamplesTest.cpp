// SPDX-License-Identifier: GPL-3.0-or-later
// The worked examples of the help pages run through the real brenvik-cli: every example's input
// files are written, its command is run, and the files (or standard output) it shows must be
// exactly what the program produced, so the help cannot go stale.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/TestDir.h"

namespace brenvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// Folder of the help pages, set by the build.
const std::filesystem::path kHelpDir = BRENVIK_HELP_DIR;

// A file an example names: the name from data-file and the decoded text of its block.
struct TExampleFile {
  std::string Name;
  std::string Text;
};

// HasStdout tells an example without a stdout block apart from one that shows empty output.
struct TExample {
  std::string Page;
  int Number = 0;
  std::vector<TExampleFile> Inputs;
  std::string Command;
  std::vector<TExampleFile> Outputs;
  bool HasStdout = false;
  std::string Stdout;
};

// Failure messages name the example, not its bytes.
void PrintTo(const TExample& example, std::ostream* out) {
  *out << example.Page << " example " << example.Number;
}

// "&amp;" is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<"; each search goes on
// one character past the last replacement.
std::string DecodeEntities(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities)
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::char_traits<char>::length(entity), plain);
  return text;
}

// The examples of one page: <div class="example"> blocks holding <pre> elements of the classes
// example-input / example-output (with data-file), example-command and example-stdout.
std::vector<TExample> ExamplesOf(const std::filesystem::path& page) {
  // The lazy [\s\S]*? ends a block at the first </div> after it, so an example block must not hold
  // another div.
  static const std::regex kBlock(R"(<div class="example">([\s\S]*?)</div>)");
  // Group 1 is the class, group 2 the optional data-file name, and group 3 the text of the block.
  static const std::regex kPre(
      R"re(<pre class="(example-[a-z]+)"(?: data-file="([^"]+)")?>([\s\S]*?)</pre>)re");
  std::vector<TExample> examples;
  const std::string html = ReadFile(page);
  for (std::sregex_iterator block(html.begin(), html.end(), kBlock), end; block != end; ++block) {
    TExample example;
    example.Page = page.filename().string();
    // Examples are numbered from 1 in their order on the page.
    example.Number = static_cast<int>(examples.size()) + 1;
    const std::string body = (*block)[1];
    // end is the default sregex_iterator from the outer loop, which also ends this inner loop.
    for (std::sregex_iterator pre(body.begin(), body.end(), kPre); pre != end; ++pre) {
      const std::string kind = (*pre)[1];
      const std::string text = DecodeEntities((*pre)[3]);
      // A block with no data-file gets an empty name, since an unmatched group reads as an empty
      // string.
      if (kind == "example-input") example.Inputs.push_back({(*pre)[2], text});
      if (kind == "example-output") example.Outputs.push_back({(*pre)[2], text});
      if (kind == "example-command") example.Command = text;
      // The comma operator runs both assignments under the one if.
      if (kind == "example-stdout") example.HasStdout = true, example.Stdout = text;
    }
    examples.push_back(example);
  }
  return examples;
}

// Pages are sorted by path, so examples and their test names come in the same order on every run.
std::vector<TExample> AllExamples() {
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(kHelpDir))
    if (entry.path().extension() == ".htm" || entry.path().extension() == ".html")
      pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  std::vector<TExample> examples;
  for (const auto& page : pages)
    for (auto& example : ExamplesOf(page)) examples.push_back(std::move(example));
  return examples;
}

// Splits a command line at blanks; double quotes group words.
std::vector<std::string> Words(const std::string& command) {
  // Example: `brenvik-cli sort "my list.txt" -o out.txt` gives five words with "my list.txt" as
  // one word; quotes are dropped, and "" alone still makes an empty word because a quote sets
  // inWord.
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\n' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Line ends as the help shows them: the program writes CR LF, the page shows lines.
std::string WithLf(std::string text) {
  // Removes every CR, so CR LF compares equal to the LF lines of the page.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

class HelpExamplesTest : public test::TTempDirTest, public ::testing::WithParamInterface<TExample> {
 protected:
  // Runs the words in the test's folder; standard output goes to "stdout.txt". Returns the exit status.
  int Run(std::vector<std::string> words) {
    // The first word is always "brenvik-cli", checked by the test; it is replaced by the path of
    // the built binary.
    words[0] = BRENVIK_CLI_PATH;
    const std::string out = Path("stdout.txt").string();
    const std::string folder = Path("").string();
    // The child drops DISPLAY and WAYLAND_DISPLAY, moves into the test's folder so the example's
    // relative names find the written inputs, and sends its standard output to stdout.txt; it
    // exits with 127 if any of this or execv fails.
    const pid_t pid = fork();
    if (pid == 0) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (chdir(folder.c_str()) != 0 || !freopen(out.c_str(), "w", stdout)) _exit(127);
      std::vector<char*> argv;
      for (auto& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 1000 plus its number, which cannot be mistaken for an exit
    // status from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
};

TEST_P(HelpExamplesTest, RunsAndGivesWhatThePageShows) {
  const TExample& example = GetParam();
  const std::vector<std::string> words = Words(example.Command);
  ASSERT_FALSE(words.empty()) << "an example without a command";
  ASSERT_EQ(words[0], "brenvik-cli");
  // An example has to show at least one output file or standard output, or there would be nothing
  // to compare.
  ASSERT_TRUE(!example.Outputs.empty() || example.HasStdout) << "an example that shows no result";
  for (const auto& input : example.Inputs) WriteFile(Path(input.Name), input.Text);
  const int status = Run(words);
  // stdout.txt is missing if the child failed before freopen.
  const std::string out = std::filesystem::exists(Path("stdout.txt")) ? ReadFile(Path("stdout.txt")) : "";
  ASSERT_EQ(status, 0) << example.Command << "\n" << out;
  for (const auto& output : example.Outputs) {
    ASSERT_TRUE(std::filesystem::exists(Path(output.Name))) << output.Name;
    // The output file is compared whole after CRs are removed, so any extra or missing line fails.
    EXPECT_EQ(WithLf(ReadFile(Path(output.Name))), output.Text) << output.Name;
  }
  if (example.HasStdout) {
    EXPECT_EQ(WithLf(out), example.Stdout);
  }
}

// The page name up to its first dot and the example number, with every other non-alphanumeric
// character turned into "_"; HTMLPage20.htm example 1 gives "HTMLPage20_1".
std::string ExampleName(const ::testing::TestParamInfo<TExample>& info) {
  std::string name =
      info.param.Page.substr(0, info.param.Page.find('.')) + "_" + std::to_string(info.param.Number);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

// AllExamples reads the help folder when the suite is registered, and each example becomes its own
// test.
INSTANTIATE_TEST_SUITE_P(HelpPages, HelpExamplesTest, ::testing::ValuesIn(AllExamples()), ExampleName);

TEST(HelpExamplesParseTest, ExamplesAreFoundWithTheirFilesAndCommand) {
  const std::vector<TExample> examples = AllExamples();
  ASSERT_FALSE(examples.empty());
  // find_if takes the first example of HTMLPage20.htm, which must have one input and one output
  // file.
  const auto sort = std::find_if(examples.begin(), examples.end(),
                                 [](const TExample& e) { return e.Page == "HTMLPage20.htm"; });
  ASSERT_NE(sort, examples.end());
  EXPECT_EQ(sort->Inputs.size(), 1u);
  EXPECT_EQ(sort->Outputs.size(), 1u);
  EXPECT_EQ(Words("brenvik-cli sort \"my list.txt\" -o out.txt"),
            (std::vector<std::string>{"brenvik-cli", "sort", "my list.txt", "-o", "out.txt"}));
}

}  // namespace
}  // namespace brenvik
