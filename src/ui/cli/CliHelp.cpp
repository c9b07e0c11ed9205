// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliHelp.h"

#include "ui/cli/CliPageState.h"

namespace brenvik {

namespace {

constexpr std::string_view kProgram = "brenvik-cli";

std::string Str(std::string_view text) {
  return std::string(text);
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width)
    text.append(width - text.size(), ' ');
  else
    text += "  ";
  return text;
}

std::string Choices(const TCliOption& option, std::string_view separator) {
  std::string words;
  for (const TCliChoice& choice : option.Choices)
    words += (words.empty() ? "" : Str(separator)) + Str(choice.Word);
  return words;
}

// "-o, --output FILE", "--[no-]sort", "--mode extract|clean".
std::string Spelling(const TCliOption& option) {
  std::string text = option.Short ? std::string("-") + option.Short + ", " : std::string("    ");
  text += option.Kind == TCliOptionKind::Tick ? "--[no-]" + Str(option.Name) : "--" + Str(option.Name);
  if (option.Kind == TCliOptionKind::Radio || option.Kind == TCliOptionKind::Combo)
    text += " " + Choices(option, "|");
  else if (!option.ArgName.empty())
    text += " " + Str(option.ArgName);
  return text;
}

constexpr std::string_view kCommonOptions =
    "Every command also takes:\n"
    "      --set CONTROL.KEY=VALUE  set any control of the page (texts are quoted for you)\n"
    "      --dry-run                print the page state it would run, run nothing\n"
    "  -q, --quiet                  no progress bar\n"
    "  -h, --help                   this text\n";

// --- bash

std::string BashWords(const TCliCommand& command) {
  std::string words;
  for (const TCliOption& option : command.Options) {
    words += " --" + Str(option.Name);
    if (option.Kind == TCliOptionKind::Tick) words += " --no-" + Str(option.Name);
    if (option.Short) words += std::string(" -") + option.Short;
  }
  if (command.CountResultsCsv) words += " -o --output";
  return words + " --set --dry-run --quiet --help";
}

std::string BashScript() {
  std::string commands = "run completion";
  std::string optionCases, valueCases;
  for (const TCliCommand& command : CliCommands()) {
    commands += " " + Str(command.Name);
    optionCases += "    " + Str(command.Name) + ") opts=\"" + BashWords(command) + "\" ;;\n";
    for (const TCliOption& option : command.Options) {
      const std::string key = Str(command.Name) + " --" + Str(option.Name);
      if (!option.Choices.empty())
        valueCases += "    \"" + key + "\") COMPREPLY=($(compgen -W \"" + Choices(option, " ") +
                      "\" -- \"$cur\")); return ;;\n";
      else if (!option.ArgName.empty() && option.Kind != TCliOptionKind::Path)
        valueCases += "    \"" + key + "\") COMPREPLY=(); return ;;\n";
    }
  }
  return "# bash completion for " + Str(kProgram) +
         "\n"
         "_brenvik_cli() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\" opts=\"\"\n"
         "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
         "    COMPREPLY=($(compgen -W \"" +
         commands +
         " --help --version\" -- \"$cur\")); return\n"
         "  fi\n"
         "  case \"${COMP_WORDS[1]} $prev\" in\n" +
         valueCases +
         "    \"completion \"*) COMPREPLY=($(compgen -W \"bash zsh\" -- \"$cur\")); return ;;\n"
         "  esac\n"
         "  case \"${COMP_WORDS[1]}\" in\n" +
         optionCases +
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
  for (const char c : text) {
    if (c == '\'' || c == '"') continue;
    out += c == '[' ? '(' : c == ']' ? ')' : c == ':' ? ' ' : c;
  }
  return out;
}

std::string ZshOptionLine(const TCliOption& option) {
  std::string action;
  if (!option.Choices.empty())
    action = ":" + ZshText(option.ArgName) + ":(" + Choices(option, " ") + ")";
  else if (option.Kind == TCliOptionKind::Path)
    action = ":" + ZshText(option.ArgName) + ":_files";
  else if (!option.ArgName.empty())
    action = ":" + ZshText(option.ArgName) + ": ";
  const std::string meaning = "[" + ZshText(option.Meaning) + "]";
  std::string line = "      '--" + Str(option.Name) + meaning + action + "'";
  if (option.Short) line += " '-" + std::string(1, option.Short) + meaning + action + "'";
  if (option.Kind == TCliOptionKind::Tick)
    line += " '--no-" + Str(option.Name) + "[not " + ZshText(option.Meaning) + "]'";
  return line + " \\\n";
}

std::string ZshScript() {
  std::string commands, cases;
  for (const TCliCommand& command : CliCommands()) {
    commands += "    '" + Str(command.Name) + ":" + ZshText(command.Summary) + "'\n";
    cases += "    " + Str(command.Name) + ")\n      _arguments \\\n";
    for (const TCliOption& option : command.Options) cases += ZshOptionLine(option);
    if (command.CountResultsCsv)
      cases += "      '--output[CSV results to FILE]:FILE:_files' '-o[CSV results to FILE]:FILE:_files' \\\n";
    cases +=
        "      '*--set[set any control]:CONTROL.KEY=VALUE: ' '--dry-run[print the page state]' "
        "'--quiet[no progress bar]' '--help[help]' '*:argument:_files' ;;\n";
  }
  return "#compdef " + Str(kProgram) +
         "\n"
         "# zsh completion for " +
         Str(kProgram) +
         "\n"
         "_brenvik_cli() {\n"
         "  local -a commands\n"
         "  commands=(\n"
         "    'run:run the ticked tasks of a task file'\n"
         "    'completion:print a shell completion script'\n" +
         commands +
         "  )\n"
         "  if (( CURRENT == 2 )); then\n"
         "    _describe 'command' commands\n"
         "    return\n"
         "  fi\n"
         "  case $words[2] in\n"
         "    run) _files ;;\n"
         "    completion) _values 'shell' bash zsh ;;\n" +
         cases +
         "  esac\n"
         "}\n"
         "_brenvik_cli \"$@\"\n";
}

}  // namespace

std::string CliProgramHelp(std::string_view version) {
  std::string text = "Brenvik " + Str(version) +
                     " - e-mail list tools from the command line\n\n"
                     "Usage: " +
                     Str(kProgram) + " COMMAND [options] [arguments]\n\nCommands:\n";
  for (const TCliCommand& command : CliCommands())
    text += "  " + Padded(Str(command.Name), 18) + Str(command.Summary) + "\n";
  text += "  " + Padded("run FILE.aut", 18) + "run the ticked tasks of a task file\n";
  text += "  " + Padded("completion SHELL", 18) + "print a completion script for bash or zsh\n";
  text += "  " + Padded("--version", 18) + "print the version\n\n";
  text += Str(kCommonOptions);
  text += "\n" + Str(kProgram) +
          " COMMAND --help lists a command's options with their defaults.\n"
          "Results go to files, log lines to standard output, a progress bar to standard error when\n"
          "it is a terminal. Exit status: 0 done, 1 the action failed, 2 a usage error, 130 stopped\n"
          "by Ctrl+C (the files the action was replacing are restored).\n";
  return text;
}

std::string CliCommandHelp(const TCliCommand& command, const TCliPageState& defaults) {
  std::string text = "Usage: " + Str(kProgram) + " " + Str(command.Name) + " [options]";
  if (command.Inputs.Kind != TCliInputKind::None) text += " " + Str(command.Inputs.Usage);
  text += "\n" + Str(command.ActionTitle) + ": " + Str(command.Summary) + "\n\nOptions:\n";
  constexpr size_t kWidth = 36;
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
  return text + "\n" + Str(kCommonOptions);
}

std::string CliCompletionScript(std::string_view shell) {
  if (shell == "bash") return BashScript();
  if (shell == "zsh") return ZshScript();
  return {};
}

}  // namespace brenvik
