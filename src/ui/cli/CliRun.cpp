// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliRun.h"

#include <QApplication>
#include <cstdio>
#include <exception>

#include "engine/MailListUtils.h"
#include "engine/io/OutFile.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "netverify/ExtensionHost.h"
#include "settings/StringStore.h"
#include "settings/TaskFile.h"
#include "ui/ProgramLanguage.h"
#include "ui/QtText.h"
#include "ui/cli/CliArguments.h"
#include "ui/cli/CliHelp.h"
#include "ui/cli/CliPage.h"
#include "ui/cli/CliPageState.h"
#include "ui/cli/CliPlan.h"
#include "ui/cli/CliStreams.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/run/HeadlessRun.h"

namespace brenvik {

namespace {

constexpr std::string_view kProgram = "brenvik-cli";

// Prints one line "brenvik-cli NAME: message" and the pointer to that command's --help on standard
// error, and returns kRunUsage so the exit status marks a usage error.
int UsageError(const TCliCommand& command, const std::string& message) {
  // The message and the hint where to look, never the whole help: it would bury the message.
  std::fprintf(stderr, "%s %s: %s\nTry '%s %s --help'.\n", kProgram.data(), std::string(command.Name).c_str(),
               message.c_str(), kProgram.data(), std::string(command.Name).c_str());
  return kRunUsage;
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text) {
  // A field with no comma, quote, CR or LF goes out unchanged, so plain file names and domains
  // stay unquoted.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // Each quote is doubled inside the surrounding quotes: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The page state of the command line, over the page's defaults.
struct TPreparedTask {
  // A task file holding one task; the task's section carries the command-line state.
  TTaskFile File;
  std::string SectionHeader;  // how the page's section is named in a settings file
};

// Builds the task file as a saved one would look. AddTask registers the task under the action
// title and the page caption, with "brenvik-cli NAME" as its description. Then a blank line, the
// task's own section header and the state lines are appended.
TPreparedTask PrepareTask(TActionFrameTemplate& page, const TCliCommand& command,
                          const TCliPageState& state) {
  TPreparedTask task;
  const int index = task.File.AddTask(std::string(command.ActionTitle), qtext::U(page.GetCaption()),
                                      std::string(kProgram) + " " + std::string(command.Name));
  task.File.Lines.push_back("");
  task.File.Lines.push_back("[" + task.File.Tasks[index].SectionId + "]");
  task.File.Lines.insert(task.File.Lines.end(), state.Lines().begin(), state.Lines().end());
  // Used only by the state dry run, which prints the state under the page's class section rather
  // than under the task's section id.
  task.SectionHeader = "[" + page.ClassSectionName() + "]";
  return task;
}

void WriteLines(const std::vector<std::string>& lines, const TFileName& fileName, bool removeBackup) {
  // An empty name means standard output; it is flushed so these lines come before whatever is
  // written next.
  if (fileName.empty()) {
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return;
  }
  // A previous file of that name becomes its ".bak" only once the new one is complete.
  TOutputTarget target = TOutputTarget::WithBackup(fileName, removeBackup);
  TOutFile writer;
  writer.Open(target.WorkName());
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
  // Commit comes after Close, so the name only ever points at a complete file, and the older file
  // becomes the backup only then.
  target.Commit();
}

}  // namespace

// Two layouts, chosen by AddressMode: per-file line counts, or per-domain rows with counts and
// percentages.
std::vector<std::string> CountCsvLines(const TCountResults& results, const std::vector<TInputFile>& inputs) {
  std::vector<std::string> lines;
  if (!results.AddressMode) {
    lines.emplace_back("file,lines");
    // Bounded by both vectors, so a shorter FileLines never reads past its end. Entries below zero
    // are left out. Inputs a.txt and b.txt with FileLines {10, -1} give "file,lines", "a.txt,10",
    // "Total,10".
    for (size_t i = 0; i < inputs.size() && i < results.FileLines.size(); ++i)
      if (results.FileLines[i] >= 0)
        lines.push_back(CsvField(inputs[i].Name.string()) + "," + std::to_string(results.FileLines[i]));
    lines.push_back("Total," + std::to_string(results.Total));
    return lines;
  }
  lines.emplace_back("domain,count,percentage");
  for (size_t i = 0; i < results.Rows.size() && i < results.Counts.size(); ++i) {
    const std::string& row = results.Rows[i];
    // The domain is the text before the first tab, and the percentage is the text after the last
    // tab; the count comes from Counts. Row "a.org\t…\t25%" with Counts[i] = 3 gives
    // "a.org,3,25%". A row without a tab yields the whole row for both fields, since npos + 1
    // wraps to 0.
    const std::string_view domain = std::string_view(row).substr(0, row.find('\t'));
    const std::string_view percent = std::string_view(row).substr(row.rfind('\t') + 1);
    lines.push_back(CsvField(domain) + "," + std::to_string(results.Counts[i]) + "," + std::string(percent));
  }
  lines.push_back("Total," + std::to_string(results.Total));
  lines.push_back("Domains," + std::to_string(results.DomainCount));
  // These two counters get a line only when they are above zero.
  if (results.NoAt > 0) lines.push_back("Without @," + std::to_string(results.NoAt));
  if (results.TooLong > 0) lines.push_back("Too long," + std::to_string(results.TooLong));
  return lines;
}

namespace {

// The stored options' say over what a plan shows.
TCliPlanContext PlanContext(THeadlessSession& session, bool sortInPlace) {
  TCliPlanContext context;
  context.RemoveBackupFiles = session.Options().RemoveBackupFiles;
  context.SortInPlace = sortInPlace;
  context.WorkFolder = session.WorkFolder();
  return context;
}

void PrintIndented(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
}

// The last line of a plan: the refusal a real run would give, or that it would start.
int PrintVerdict(const std::string& refusal) {
  if (refusal.empty()) {
    std::printf("It would start.\n");
    return kRunCompleted;
  }
  std::printf("It would be refused:\n");
  std::string line;
  // The appended "\n" flushes the last line. A trailing "\r" is dropped so "\r\n"-separated
  // messages print cleanly, and blank lines are skipped.
  for (const char c : refusal + "\n") {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) std::printf("  %s\n", line.c_str());
      line.clear();
    } else {
      line += c;
    }
  }
  return kRunUsage;
}

}  // namespace

int RunCliCommand(const TCliCommand& command, std::span<const std::string> args) {
  TCliArguments arguments;
  try {
    arguments = ParseCliArguments(command, args);
  } catch (const ECliUsage& error) {
    return UsageError(command, error.what());
  }
  // Pages read their texts when created: the language comes first, as in the desktop program.
  const TProgramLanguage language(arguments.ProgramSwitches, *qApp, std::string(kProgram));
  RegisterPages();
  std::unique_ptr<TActionFrameTemplate> page = CreateCliPage(command, nullptr);
  if (!page) {
    std::fprintf(stderr, "%s: this build has no \"%s\" page\n", kProgram.data(),
                 std::string(command.ActionTitle).c_str());
    return kRunFailed;
  }
  // A table that names controls the page lacks would silently do nothing: refuse instead.
  if (const auto problems = CliTableProblems(command, *page); !problems.empty()) {
    for (const auto& problem : problems) std::fprintf(stderr, "%s: %s\n", kProgram.data(), problem.c_str());
    return kRunFailed;
  }
  // The start state is built before the help check, so --help can show each option with the page's
  // own default.
  TCliPageState state = CliStartState(command, PageDefaultLines(*page));
  // Help returns before the session, the extension library and the work folder are touched.
  if (arguments.Help) {
    std::fputs(CliCommandHelp(command, state).c_str(), stdout);
    return kRunCompleted;
  }

  THeadlessOutput output;
  output.Quiet = arguments.Quiet;
  output.ProgressBar = !arguments.Quiet;
  // A page that refuses the given options exits with the usage status (2), not with a general
  // failure.
  output.RefusedStatus = kRunUsage;
  ExtensionHost().LoadFromArguments(arguments.ProgramSwitches);
  THeadlessSession session(arguments.ProgramSwitches, output);
  TCliStreams streams;
  try {
    // "-" is swapped for work-file names before the arguments reach the state, so the page only
    // ever sees real files. A dry run passes readInput false and leaves standard input unread.
    streams.Substitute(command, arguments, session.WorkFolder(), !arguments.DryRun);
    ApplyCliArguments(command, arguments, state,
                      [&page](std::string_view control) { return PageHasControl(*page, control); });
  } catch (const ECliUsage& error) {
    return UsageError(command, error.what());
  } catch (const std::exception& error) {
    session.Error(ExceptionText(error));
    return kRunFailed;
  }
  const TPreparedTask task = PrepareTask(*page, command, state);
  // From here on only the task file and the state are used.
  page.reset();
  if (arguments.DryRunState) {
    std::printf("%s\n", task.SectionHeader.c_str());
    for (const std::string& line : state.Lines()) std::printf("%s\n", line.c_str());
    return kRunCompleted;
  }
  // Empty when no CSV name was given or when it was "-" (cleared by Substitute); either way the
  // CSV then goes to standard output.
  const TFileName csvFile =
      arguments.CsvOutput.empty() ? TFileName() : std::filesystem::absolute(TFileName(arguments.CsvOutput));
  if (arguments.DryRun) {
    TCliPlanContext context = PlanContext(session, true);
    context.Label = [&streams](const std::string& name) { return streams.Label(name); };
    // Count's CSV is not in the command table, so it is listed as an extra write.
    if (command.CountResultsCsv)
      context.ExtraWrites.push_back(csvFile.empty() ? "standard output" : csvFile.string());
    std::printf("%s %s (%s) would:\n", kProgram.data(), std::string(command.Name).c_str(),
                std::string(command.ActionTitle).c_str());
    PrintIndented(CliPlanLines(command, state, context));
    // Hints are added only to an actual refusal, so a command that would start never shows them.
    std::string refusal = session.Check(task.File);
    if (!refusal.empty())
      for (const std::string& hint : CliMissingHints(command, state)) refusal += "\n" + hint;
    return PrintVerdict(refusal);
  }

  const int status = session.Run(task.File);
  // A stopped run (kRunStopped) skips the hints and is returned unchanged below.
  if (status != kRunCompleted && status != kRunStopped) {
    const std::vector<std::string> hints = CliMissingHints(command, state);
    for (const std::string& hint : hints)
      std::fprintf(stderr, "%s %s: %s\n", kProgram.data(), std::string(command.Name).c_str(), hint.c_str());
    // A refusal, or any hint about a missing file, turns the status into kRunUsage, whatever
    // failure code the run returned.
    if (status == kRunUsage || !hints.empty()) {
      std::fprintf(stderr, "%s %s: the page cannot start with these options; try '%s %s --help'.\n",
                   kProgram.data(), std::string(command.Name).c_str(), kProgram.data(),
                   std::string(command.Name).c_str());
      return kRunUsage;
    }
  }
  // Only a completed run goes on to write the CSV and copy the result to standard output.
  if (status != kRunCompleted) return status;
  if (command.CountResultsCsv) {
    TMailListUtils& engine = session.Engine();
    try {
      // With csvFile empty the CSV is printed first, so standard output carries the CSV before the
      // result copied below.
      WriteLines(CountCsvLines(engine.CountResults, engine.InputFiles), csvFile, engine.RemoveBackupFiles);
    } catch (const std::exception& error) {
      session.Error(ExceptionText(error));
      return kRunFailed;
    }
  }
  // A failed copy to standard output makes the whole run fail, even though the action itself
  // completed.
  return streams.WriteOutput() ? kRunCompleted : kRunFailed;
}

std::string CliManPageWithDefaults(std::string_view version) {
  RegisterPages();
  return CliManPage(version, [](const TCliCommand& command) {
    // A command whose page cannot be created still gets a man page entry, with empty defaults.
    const std::unique_ptr<TActionFrameTemplate> page = CreateCliPage(command, nullptr);
    return CliStartState(command, page ? PageDefaultLines(*page) : TLines());
  });
}

int RunTaskFileCommand(std::span<const std::string> args) {
  TRunArguments arguments;
  try {
    arguments = ParseRunArguments(args);
  } catch (const ECliUsage& error) {
    std::fprintf(stderr, "%s run: %s\nTry '%s run --help'.\n", kProgram.data(), error.what(),
                 kProgram.data());
    return kRunUsage;
  }
  if (arguments.Help) {
    std::fputs(CliRunHelp().c_str(), stdout);
    return kRunCompleted;
  }
  // As in the desktop program: the texts in the chosen language, and the extension library
  // for the network actions; both may name folders relative to where the user is.
  const TProgramLanguage language(arguments.ProgramSwitches, *qApp, std::string(kProgram));
  ExtensionHost().LoadFromArguments(arguments.ProgramSwitches);
  THeadlessOutput output;
  output.Quiet = arguments.Quiet;
  output.ProgressBar = !arguments.Quiet;
  THeadlessSession session(arguments.ProgramSwitches, output);
  // Made absolute before the working folder changes below, so a relative name is taken from where
  // the program was started.
  const TFileName fileName = std::filesystem::absolute(TFileName(arguments.TaskFile));
  TTaskFile file;
  try {
    // A false result means "not found"; exceptions while reading are reported the same way but
    // with their own text.
    if (!file.Load(fileName)) {
      session.Error(Text(cFile) + " " + Text(cNotFound) + ": " + arguments.TaskFile);
      return kRunFailed;
    }
  } catch (const std::exception& error) {
    session.Error(ExceptionText(error));
    return kRunFailed;
  }
  if (file.CheckedCount() == 0) {
    session.Error("The task file has no ticked tasks: " + arguments.TaskFile);
    return kRunFailed;
  }
  // Names in a task file that are not absolute are taken from the task file's folder, wherever
  // the run was started from.
  std::error_code moved;
  // The error_code overload reports a folder that cannot be entered as a failed run instead of
  // throwing.
  std::filesystem::current_path(fileName.parent_path(), moved);
  if (moved) {
    session.Error(OSErrorText(moved.value()) + "\r\n" + fileName.parent_path().string());
    return kRunFailed;
  }
  if (!arguments.DryRun) return session.Run(file);

  const TCliPlanContext context = PlanContext(session, true);
  // The position counts unticked tasks too, so the numbers match the order in the file: an
  // unticked task followed by a ticked one prints "Task 2".
  int position = 0;
  for (const TAutoTask& task : file.Tasks) {
    ++position;
    if (!task.Checked) continue;
    std::printf("Task %d: %s%s\n", position, task.ActionTitle.c_str(),
                task.Description.empty() ? "" : (" (" + task.Description + ")").c_str());
    const TCliCommand* command = FindCliCommandOfAction(task.ActionTitle);
    // A task whose action has no CLI command prints only its title line, with no plan.
    if (!command) continue;
    TLines section;
    // The section runs from the line after its header up to SectionEnd. A missing section leaves
    // the state empty.
    if (const auto at = TStringStore::FindSection(file.Lines, task.SectionId))
      section.assign(
          file.Lines.begin() + static_cast<std::ptrdiff_t>(*at) + 1,
          file.Lines.begin() + static_cast<std::ptrdiff_t>(TStringStore::SectionEnd(file.Lines, *at + 1)));
    PrintIndented(CliPlanLines(*command, TCliPageState(std::move(section)), context));
  }
  // A single verdict covers the whole file.
  return PrintVerdict(session.Check(file));
}

}  // namespace brenvik
