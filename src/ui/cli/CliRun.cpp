// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliRun.h"

#include <QApplication>
#include <cstdio>
#include <exception>

#include "engine/Errors.h"
#include "engine/MailListUtils.h"
#include "engine/OutFile.h"
#include "engine/TaskFile.h"
#include "engine/WorkFiles.h"
#include "netverify/ExtensionHost.h"
#include "ui/ActionFrameTemplate.h"
#include "ui/HeadlessRun.h"
#include "ui/PageCatalogue.h"
#include "ui/ProgramLanguage.h"
#include "ui/QtText.h"
#include "ui/cli/CliArguments.h"
#include "ui/cli/CliHelp.h"
#include "ui/cli/CliPage.h"
#include "ui/cli/CliPageState.h"

namespace brenvik {

namespace {

constexpr std::string_view kProgram = "brenvik-cli";

int UsageError(const TCliCommand& command, const std::string& message) {
  std::fprintf(stderr, "%s %s: %s\nTry '%s %s --help'.\n", kProgram.data(), std::string(command.Name).c_str(),
               message.c_str(), kProgram.data(), std::string(command.Name).c_str());
  return kRunUsage;
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The page state of the command line, over the page's defaults.
struct TPreparedTask {
  TTaskFile File;
  std::string SectionHeader;  // how the page's section is named in a settings file
};

TPreparedTask PrepareTask(TActionFrameTemplate& page, const TCliCommand& command,
                          const TCliPageState& state) {
  TPreparedTask task;
  const int index = task.File.AddTask(std::string(command.ActionTitle), qtext::U(page.GetCaption()),
                                      std::string(kProgram) + " " + std::string(command.Name));
  task.File.Lines.push_back("");
  task.File.Lines.push_back("[" + task.File.Tasks[index].SectionId + "]");
  task.File.Lines.insert(task.File.Lines.end(), state.Lines().begin(), state.Lines().end());
  task.SectionHeader = "[" + page.ClassSectionName() + "]";
  return task;
}

void WriteLines(const std::vector<std::string>& lines, const std::string& fileName, bool removeBackup) {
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
  target.Commit();
}

}  // namespace

std::vector<std::string> CountCsvLines(const TCountResults& results, const std::vector<TInputFile>& inputs) {
  std::vector<std::string> lines;
  if (!results.AddressMode) {
    lines.emplace_back("file,lines");
    for (size_t i = 0; i < inputs.size() && i < results.FileLines.size(); ++i)
      if (results.FileLines[i] >= 0)
        lines.push_back(CsvField(inputs[i].Name.string()) + "," + std::to_string(results.FileLines[i]));
    lines.push_back("Total," + std::to_string(results.Total));
    return lines;
  }
  lines.emplace_back("domain,count,percentage");
  for (size_t i = 0; i < results.Rows.size() && i < results.Counts.size(); ++i) {
    const std::string& row = results.Rows[i];
    const std::string_view domain = std::string_view(row).substr(0, row.find('\t'));
    const std::string_view percent = std::string_view(row).substr(row.rfind('\t') + 1);
    lines.push_back(CsvField(domain) + "," + std::to_string(results.Counts[i]) + "," + std::string(percent));
  }
  lines.push_back("Total," + std::to_string(results.Total));
  lines.push_back("Domains," + std::to_string(results.DomainCount));
  if (results.NoAt > 0) lines.push_back("Without @," + std::to_string(results.NoAt));
  if (results.TooLong > 0) lines.push_back("Too long," + std::to_string(results.TooLong));
  return lines;
}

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
  TCliPageState state = CliStartState(command, PageDefaultLines(*page));
  if (arguments.Help) {
    std::fputs(CliCommandHelp(command, state).c_str(), stdout);
    return kRunCompleted;
  }
  try {
    ApplyCliArguments(command, arguments, state,
                      [&page](std::string_view control) { return PageHasControl(*page, control); });
  } catch (const ECliUsage& error) {
    return UsageError(command, error.what());
  }
  const TPreparedTask task = PrepareTask(*page, command, state);
  page.reset();
  if (arguments.DryRun) {
    std::printf("%s\n", task.SectionHeader.c_str());
    for (const std::string& line : state.Lines()) std::printf("%s\n", line.c_str());
    return kRunCompleted;
  }

  // Results printed as CSV own standard output; the log moves to standard error then.
  const bool csvToStdout = command.CountResultsCsv && arguments.CsvOutput.empty();
  THeadlessOutput output;
  output.Log = csvToStdout ? stderr : stdout;
  output.ProgressBar = !arguments.Quiet;
  output.RefusedStatus = kRunUsage;
  ExtensionHost().LoadFromArguments(arguments.ProgramSwitches);
  THeadlessSession session(arguments.ProgramSwitches, output);
  const int status = session.Run(task.File);
  if (status == kRunUsage)
    std::fprintf(stderr, "%s %s: the page cannot start with these options; try '%s %s --help'.\n",
                 kProgram.data(), std::string(command.Name).c_str(), kProgram.data(),
                 std::string(command.Name).c_str());
  if (status != kRunCompleted || !command.CountResultsCsv) return status;
  TMailListUtils& engine = session.Engine();
  try {
    WriteLines(CountCsvLines(engine.CountResults, engine.InputFiles),
               arguments.CsvOutput.empty() ? std::string() : TFileName(arguments.CsvOutput).string(),
               engine.RemoveBackupFiles);
  } catch (const std::exception& error) {
    session.Log(ExceptionText(error));
    return kRunFailed;
  }
  return kRunCompleted;
}

}  // namespace brenvik
