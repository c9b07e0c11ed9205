// SPDX-License-Identifier: GPL-3.0-or-later
// --help, the completion scripts and the manual page, all made from the command tables.
#include "ui/cli/CliHelp.h"

#include <algorithm>

#include "ui/cli/CliPageState.h"

namespace brenvik {

namespace {

constexpr std::string_view kProgram = "brenvik-cli";

std::string Str(std::string_view text) {
  return std::string(text);
}

// Pads `text` with spaces to `width` so the meanings line up in one column. Text that already
// fills the width gets two spaces instead, so the columns stay apart: "-q, --quiet" (11
// characters) padded to 36 gains 25 spaces, while a 40-character spelling gains only "  ".
std::string Padded(std::string text, size_t width) {
  if (text.size() < width)
    text.append(width - text.size(), ' ');
  else
    text += "  ";
  return text;
}

// Puts the separator before every word except the first one appended. An empty list gives an empty
// string.
std::string Joined(const std::vector<std::string_view>& words, std::string_view separator) {
  std::string text;
  for (const std::string_view word : words) text += (text.empty() ? "" : Str(separator)) + Str(word);
  return text;
}

// Joins the command-line word of each choice, in table order, with `separator`.
std::string Choices(const TCliOption& option, std::string_view separator) {
  std::vector<std::string_view> words;
  for (const TCliChoice& choice : option.Choices) words.push_back(choice.Word);
  return Joined(words, separator);
}

// "-o, --output FILE", "--[no-]sort", "--mode extract|clean".
std::string Spelling(const TCliOption& option) {
  // A short letter gives "-o, " and no letter gives four spaces; both are four characters, so long
  // names start in the same column.
  std::string text = option.Short ? std::string("-") + option.Short + ", " : std::string("    ");
  // A Tick option is spelled with both its positive and "no-" forms in one entry.
  text += option.Kind == TCliOptionKind::Tick ? "--[no-]" + Str(option.Name) : "--" + Str(option.Name);
  // Radio and Combo options show their choices instead of ArgName, even when an ArgName is set.
  if (option.Kind == TCliOptionKind::Radio || option.Kind == TCliOptionKind::Combo)
    text += " " + Choices(option, "|");
  else if (!option.ArgName.empty())
    text += " " + Str(option.ArgName);
  return text;
}

// "-q, --quiet", "--line-ends auto|lf|crlf", "--dry-run[=state]".
std::string Spelling(const TCliCommonOption& option) {
  // Uses the same four-character short-letter prefix as the command-option spelling, so both kinds
  // align in one list.
  std::string text = option.Short ? std::string("-") + option.Short + ", " : std::string("    ");
  text += "--" + Str(option.Name);
  // An optional value takes precedence over a choice list and over ArgName, giving
  // "--dry-run[=state]" rather than a spaced argument.
  if (option.ValueOptional)
    text += "[=" + Str(option.ArgName) + "]";
  else if (!option.Choices.empty())
    text += " " + Joined(option.Choices, "|");
  else if (!option.ArgName.empty())
    text += " " + Str(option.ArgName);
  return text;
}

// Column at which each meaning starts, counted after the two-space indent of every option line.
constexpr size_t kWidth = 36;

// The common options `command` takes (null: those of run), one help line each.
std::string CommonOptionsText(const TCliCommand* command) {
  std::string text;
  // With a command given, CommandTakes decides whether the option is listed; with null, only
  // options flagged InRun are listed.
  for (const TCliCommonOption& option : CliCommonOptions())
    if (command ? CommandTakes(*command, option) : option.InRun)
      text += "  " + Padded(Spelling(option), kWidth) + Str(option.Meaning) + "\n";
  return text;
}

// Every common option, with the commands it is limited to.
std::string AllCommonOptionsText() {
  std::string text;
  for (const TCliCommonOption& option : CliCommonOptions()) {
    std::string meaning = Str(option.Meaning);
    // Options limited to the sorting-first commands have those command names put before their
    // meaning.
    if (option.SortFirstOnly) meaning = "merge, remove, append-data: " + meaning;
    text += "  " + Padded(Spelling(option), kWidth) + meaning + "\n";
  }
  return text;
}

// Shared by the program help, the command help and the man page; the man page passes it through
// Roff first.
constexpr std::string_view kStreams =
    "\"-\" as an input file reads standard input; \"-o -\" writes the result to standard output.\n"
    "Log lines, the progress bar and the closing summary line go to standard error.\n";

// Shared by the program help, the run help and the man page.
constexpr std::string_view kExitStatus =
    "Exit status: 0 done, 1 the action failed, 2 a usage error or a start the page refused,\n"
    "130 stopped by Ctrl+C (the files the action was replacing are restored).\n";

// --- bash

std::vector<std::string> CommonWords(const TCliCommand* command) {
  // Gives the long and then the short spelling of each common option, chosen by the same filter as
  // CommonOptionsText, for use as completion words.
  std::vector<std::string> words;
  for (const TCliCommonOption& option : CliCommonOptions()) {
    if (command ? !CommandTakes(*command, option) : !option.InRun) continue;
    words.push_back("--" + Str(option.Name));
    if (option.Short) words.push_back(std::string("-") + option.Short);
  }
  return words;
}

std::string BashWords(const TCliCommand& command) {
  std::string words;
  // A Tick option also offers its "--no-" form. CountResultsCsv adds "-o --output" even though
  // that option is not in the command's Options, followed by the command's common options.
  for (const TCliOption& option : command.Options) {
    words += " --" + Str(option.Name);
    if (option.Kind == TCliOptionKind::Tick) words += " --no-" + Str(option.Name);
    if (option.Short) words += std::string(" -") + option.Short;
  }
  if (command.CountResultsCsv) words += " -o --output";
  for (const std::string& word : CommonWords(&command)) words += " " + word;
  return words;
}

std::string BashScript() {
  // Starts with the three built-in commands; the table's commands are appended after "help".
  std::string commands = "run completion help";
  std::string optionCases, valueCases;
  std::string runWords;
  for (const std::string& word : CommonWords(nullptr)) runWords += " " + word;
  // Common options with choices match the pattern `*" --name"`, so they complete under any
  // command. They are added before the per-command cases, and bash runs the first pattern that
  // matches.
  for (const TCliCommonOption& option : CliCommonOptions())
    if (!option.Choices.empty())
      valueCases += "    *\" --" + Str(option.Name) + "\") COMPREPLY=($(compgen -W \"" +
                    Joined(option.Choices, " ") + "\" -- \"$cur\")); return ;;\n";
  for (const TCliCommand& command : CliCommands()) {
    commands += " " + Str(command.Name);
    optionCases += "    " + Str(command.Name) + ") opts=\"" + BashWords(command) + "\" ;;\n";
    for (const TCliOption& option : command.Options) {
      // Key matched against "${COMP_WORDS[1]} $prev", for example "sort --mode" when the cursor
      // follows "--mode" on the sort command line.
      const std::string key = Str(command.Name) + " --" + Str(option.Name);
      if (!option.Choices.empty())
        valueCases += "    \"" + key + "\") COMPREPLY=($(compgen -W \"" + Choices(option, " ") +
                      "\" -- \"$cur\")); return ;;\n";
      else if (!option.ArgName.empty() && option.Kind != TCliOptionKind::Path)
        valueCases += "    \"" + key + "\") COMPREPLY=(); return ;;\n";
    }
  }
  // The first word completes to a command or to --help/--version/-V. After "help", only the
  // table's commands are offered: the text after "help " in "run completion help sort remove" is
  // "sort remove". A word starting with "-" completes from the command's option list; any other
  // word completes to a file name.
  return "# bash completion for " + Str(kProgram) +
         "\n"
         "_brenvik_cli() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\" opts=\"\"\n"
         "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
         "    COMPREPLY=($(compgen -W \"" +
         commands +
         " --help --version -V\" -- \"$cur\")); return\n"
         "  fi\n"
         "  case \"${COMP_WORDS[1]} $prev\" in\n" +
         valueCases +
         "    \"completion \"*) COMPREPLY=($(compgen -W \"bash zsh\" -- \"$cur\")); return ;;\n"
         "    \"help \"*) COMPREPLY=($(compgen -W \"" +
         commands.substr(commands.find("help ") + 5) +
         "\" -- \"$cur\")); return ;;\n"
         "  esac\n"
         "  case \"${COMP_WORDS[1]}\" in\n"
         "    run) opts=\"" +
         runWords.substr(1) + "\" ;;\n" + optionCases +
         "  esac\n"
         "  if [[ \"$cur\" == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _brenvik_cli " +
         Str(kProgram) + "\n";
}

// --- zsh

// A description inside '...[...]': no quotes, no brackets.
std::string ZshText(std::string_view text) {
  std::string out;
  // Quotes are dropped, brackets become parentheses and colons become spaces: "keep [a]: b's"
  // becomes "keep (a)  bs".
  for (const char c : text) {
    if (c == '\'' || c == '"') continue;
    out += c == '[' ? '(' : c == ']' ? ')' : c == ':' ? ' ' : c;
  }
  return out;
}

std::string ZshOptionLine(const TCliOption& option) {
  std::string action;
  // Builds the part of an _arguments spec after the description. Choices give ":ARG:(a b)", a Path
  // option gives ":ARG:_files", and any other argument gives ":ARG: " (a value with no
  // completion). An option with no argument gets no action at all, so it is completed as a flag.
  if (!option.Choices.empty())
    action = ":" + ZshText(option.ArgName) + ":(" + Choices(option, " ") + ")";
  else if (option.Kind == TCliOptionKind::Path)
    action = ":" + ZshText(option.ArgName) + ":_files";
  else if (!option.ArgName.empty())
    action = ":" + ZshText(option.ArgName) + ": ";
  const std::string meaning = "[" + ZshText(option.Meaning) + "]";
  std::string line = "      '--" + Str(option.Name) + meaning + action + "'";
  // The short form repeats the long form's description and action. The "--no-" form of a Tick
  // never takes a value.
  if (option.Short) line += " '-" + std::string(1, option.Short) + meaning + action + "'";
  if (option.Kind == TCliOptionKind::Tick)
    line += " '--no-" + Str(option.Name) + "[not " + ZshText(option.Meaning) + "]'";
  // The trailing backslash continues the one _arguments command onto the next spec line.
  return line + " \\\n";
}

std::string ZshCommonLines(const TCliCommand* command) {
  // Five spaces, plus the space before each spec, indent all the specs on one continuation line.
  std::string lines = "     ";
  for (const TCliCommonOption& option : CliCommonOptions()) {
    if (command ? !CommandTakes(*command, option) : !option.InRun) continue;
    const std::string meaning = "[" + ZshText(option.Meaning) + "]";
    std::string action;
    if (!option.Choices.empty())
      action = ":" + ZshText(option.ArgName) + ":(" + Joined(option.Choices, " ") + ")";
    else if (!option.ArgName.empty() && !option.ValueOptional)
      action = ":" + ZshText(option.ArgName) + ": ";
    // The "*" prefix lets zsh offer "--set" again after it has already been given once.
    const std::string repeat = option.Name == "set" ? "*" : "";
    lines +=
        " '" + repeat + "--" + Str(option.Name) + (option.ValueOptional ? "=-" : "") + meaning + action + "'";
    if (option.Short) lines += " '-" + std::string(1, option.Short) + meaning + "'";
  }
  return lines;
}

std::string ZshScript() {
  // Each command becomes a description entry, a name for "help", and a case whose _arguments lists
  // its own options, its "-o" option if it has one, its common options, and files for the
  // remaining words.
  std::string commands, cases, names;
  for (const TCliCommand& command : CliCommands()) {
    commands += "    '" + Str(command.Name) + ":" + ZshText(command.Summary) + "'\n";
    names += " " + Str(command.Name);
    cases += "    " + Str(command.Name) + ")\n      _arguments \\\n";
    for (const TCliOption& option : command.Options) cases += ZshOptionLine(option);
    if (command.CountResultsCsv)
      cases += "      '--output[CSV results to FILE]:FILE:_files' '-o[CSV results to FILE]:FILE:_files' \\\n";
    cases += ZshCommonLines(&command) + " '*:argument:_files' ;;\n";
  }
  // Position 2 is completed from the command list; later words dispatch on $words[2] to the
  // matching _arguments case.
  return "#compdef " + Str(kProgram) +
         "\n"
         "# zsh completion for " +
         Str(kProgram) +
         "\n"
         "_brenvik_cli() {\n"
         "  local -a commands\n"
         "  commands=(\n"
         "    'run:run the ticked tasks of a task file'\n"
         "    'completion:print a shell completion script'\n"
         "    'help:the help of the program or of a command'\n" +
         commands +
         "  )\n"
         "  if (( CURRENT == 2 )); then\n"
         "    _describe 'command' commands\n"
         "    return\n"
         "  fi\n"
         "  case $words[2] in\n"
         "    run)\n      _arguments \\\n" +
         ZshCommonLines(nullptr) +
         " '*:task file:_files' ;;\n"
         "    completion) _values 'shell' bash zsh ;;\n"
         "    help) _values 'command'" +
         names + " ;;\n" + cases +
         "  esac\n"
         "}\n"
         "_brenvik_cli \"$@\"\n";
}

// --- manual page

// Text for roff: a leading dot or quote would start a request; backslashes and hyphens are
// escaped so that option names copy as typed.
std::string Roff(std::string_view text) {
  std::string out;
  // "--dry-run" becomes "\-\-dry\-run"; a backslash becomes roff's printable escape "\e".
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // The first character is never changed by the loop above, so checking out[0] checks the original
  // first character. The zero-width "\&" keeps a leading dot or quote from being read as a
  // request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string ManOption(const std::string& spelling, std::string_view meaning) {
  // Drops the four-space alignment prefix that Spelling adds for options without a short letter.
  std::string spelled = Roff(spelling.substr(spelling.find_first_not_of(' ')));
  // A long list of choices may break after any "|".
  for (size_t at = spelled.find('|'); at != std::string::npos; at = spelled.find('|', at + 3))
    spelled.insert(at + 1, "\\:");
  // Each option becomes a tagged paragraph: its spelling in bold, then its meaning indented below.
  return ".TP\n.B " + spelled + "\n" + Roff(meaning) + "\n";
}

}  // namespace

std::string CliProgramHelp(std::string_view version) {
  std::string text = "Brenvik " + Str(version) +
                     " - e-mail list tools from the command line\n\n"
                     "Usage: " +
                     Str(kProgram) + " COMMAND [options] [arguments]\n       " + Str(kProgram) +
                     " run [options] FILE.aut\n       " + Str(kProgram) + " help [COMMAND]\n\nCommands:\n";
  // Command names use an 18-character column, narrower than the option column kWidth.
  for (const TCliCommand& command : CliCommands())
    text += "  " + Padded(Str(command.Name), 18) + Str(command.Summary) + "\n";
  text += "  " + Padded("run FILE.aut", 18) + "run the ticked tasks of a task file\n";
  text += "  " + Padded("completion SHELL", 18) + "print a completion script for bash or zsh\n";
  text += "  " + Padded("help [COMMAND]", 18) + "this text, or a command's options with their defaults\n\n";
  text += "Every command also takes:\n" + AllCommonOptionsText();
  // The version flag is written here by hand after the common options.
  text += "  " + Padded("-V, --version", kWidth) + "print the version\n\n";
  text += Str(kProgram) + " help COMMAND lists a command's options with their defaults.\n";
  text += Str(kStreams) + Str(kExitStatus);
  return text;
}

// The defaults come from the caller's page state. An option whose CliDefaultText is empty gets no
// "(default: …)" note.
std::string CliCommandHelp(const TCliCommand& command, const TCliPageState& defaults) {
  std::string text = "Usage: " + Str(kProgram) + " " + Str(command.Name) + " [options]";
  if (command.Inputs.Kind != TCliInputKind::None) text += " " + Str(command.Inputs.Usage);
  text += "\n" + Str(command.ActionTitle) + ": " + Str(command.Summary) + "\n\nOptions:\n";
  // The -o line is written first, before the table options, and only for commands that produce CSV
  // results.
  if (command.CountResultsCsv)
    text += "  " + Padded("-o, --output FILE", kWidth) +
            "write the CSV results to FILE (default: standard output)\n";
  for (const TCliOption& option : command.Options) {
    text += "  " + Padded(Spelling(option), kWidth) + Str(option.Meaning);
    const std::string shown = CliDefaultText(option, defaults);
    if (!shown.empty()) text += " (default: " + shown + ")";
    text += "\n";
  }
  if (command.CountResultsCsv)
    text +=
        "\nThe results are CSV rows domain,count,percentage (file,lines when counting lines), then the "
        "totals.\n";
  // Only the common options this command takes are listed, using the same filter as its completion
  // words.
  return text + "\nEvery command also takes:\n" + CommonOptionsText(&command) + "\n" + Str(kStreams);
}

std::string CliRunHelp() {
  return "Usage: " + Str(kProgram) +
         " run [options] FILE.aut\n"
         "Runs the ticked tasks of a task file (made on the Automation page) one after another.\n"
         "Names in the task file that are not absolute are taken from the task file's folder.\n\n"
         "Options:\n" +
         CommonOptionsText(nullptr) + "\n" + Str(kExitStatus);
}

// Any shell other than "bash" or "zsh" yields an empty string, leaving the caller to detect the
// empty result.
std::string CliCompletionScript(std::string_view shell) {
  if (shell == "bash") return BashScript();
  if (shell == "zsh") return ZshScript();
  return {};
}

std::string CliManPage(std::string_view version,
                       const std::function<TCliPageState(const TCliCommand&)>& defaultsOf) {
  // Literal man-page text is escaped by hand, with "\-" for each hyphen, because it does not pass
  // through Roff. Only the version and the stream notes are run through Roff.
  std::string page =
      ".TH BRENVIK\\-CLI 1 \"\" \"Brenvik " + Roff(version) +
      "\" \"User Commands\"\n"
      ".SH NAME\n"
      "brenvik\\-cli \\- e\\-mail list tools from the command line\n"
      ".SH SYNOPSIS\n"
      ".B brenvik\\-cli\n.I COMMAND\n[\\fIoptions\\fR] [\\fIarguments\\fR]\n.br\n"
      ".B brenvik\\-cli run\n[\\fIoptions\\fR] \\fIFILE.aut\\fR\n.br\n"
      ".B brenvik\\-cli help\n[\\fICOMMAND\\fR]\n"
      ".SH DESCRIPTION\n"
      "Each command runs one action page of the desktop program Brenvik without a display; its options "
      "set the page's controls, so the page's defaults and checks apply as on screen.\n"
      ".PP\n" +
      Roff(kStreams) + ".SH COMMANDS\n";
  for (const TCliCommand& command : CliCommands()) {
    page += ".SS \"" + Roff(command.Name) + " [options]";
    if (command.Inputs.Kind != TCliInputKind::None) page += " " + Roff(command.Inputs.Usage);
    page += "\"\n" + Roff(command.ActionTitle) + ": " + Roff(command.Summary) + ".\n.RS\n";
    if (command.CountResultsCsv)
      page += ManOption("-o, --output FILE", "write the CSV results to FILE (default: standard output)");
    // defaultsOf is called once per command, in table order, to supply the defaults shown in that
    // command's entries.
    const TCliPageState defaults = defaultsOf(command);
    for (const TCliOption& option : command.Options) {
      std::string meaning = Str(option.Meaning);
      if (const std::string shown = CliDefaultText(option, defaults); !shown.empty())
        meaning += " (default: " + shown + ")";
      page += ManOption(Spelling(option), meaning);
    }
    page += ".RE\n";
  }
  // The run and completion commands are not in the command table, so their entries are written out
  // directly.
  page +=
      ".SS \"run [options] FILE.aut\"\nRuns the ticked tasks of a task file one after another. Names in "
      "the task file that are not absolute are taken from the task file's folder.\n"
      ".SS \"completion bash|zsh\"\nPrints a completion script, e.g. \\fBsource <(brenvik\\-cli completion "
      "bash)\\fR.\n"
      ".SH COMMON OPTIONS\n";
  for (const TCliCommonOption& option : CliCommonOptions()) {
    std::string meaning = Str(option.Meaning);
    // The man page lists every common option together, so options not taken by run are marked here
    // instead of being filtered out.
    if (!option.InRun) meaning += " (not for run)";
    if (option.SortFirstOnly) meaning += " (merge, remove, append\\-data)";
    page += ManOption(Spelling(option), meaning);
  }
  page += ManOption("-V, --version", "print the version");
  // The exit status reuses the shared text. The files and examples sections are literal roff, with
  // ".nf" keeping each example on its own unfilled line.
  page +=
      ".SH EXIT STATUS\n" + Roff(kExitStatus) +
      ".SH FILES\n"
      ".TP\n.I ~/.config/Brenvik/settings.txt\nthe options of the desktop program's Options dialog, which "
      "every command applies\n"
      ".SH EXAMPLES\n"
      ".nf\n"
      "brenvik\\-cli sort \\-\\-remove\\-duplicates \\-\\-by\\-domain big.txt \\-o sorted.txt\n"
      "brenvik\\-cli remove \\-\\-master list.txt unsubscribed.txt \\-o mailable.txt\n"
      "cut \\-d, \\-f1 people.csv | brenvik\\-cli sort \\-\\-remove\\-duplicates \\- \\-o \\- | comm \\-23 "
      "\\- "
      "sent.txt\n"
      "brenvik\\-cli run nightly.aut \\-\\-dry\\-run\n"
      ".fi\n";
  return page;
}

}  // namespace brenvik
