// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliArguments.h"

#include <optional>
#include <string_view>

namespace brenvik {

namespace {

// substr with position 0 clamps to the text, so a text shorter than the prefix compares unequal
// instead of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// For example, {"auto", "lf"} gives "auto, lf", and no words give an empty string.
std::string Joined(const std::vector<std::string_view>& words) {
  std::string text;
  for (const std::string_view word : words) text += (text.empty() ? "" : ", ") + std::string(word);
  return text;
}

// "unknown option --x", with the nearest known spelling when one is close.
std::string UnknownOption(std::string_view spelled, const std::vector<std::string>& known) {
  // The views point into `known`, which outlives `nearest` within this call.
  const std::vector<std::string_view> names(known.begin(), known.end());
  const std::string_view nearest = NearestName(spelled, names);
  std::string text = "unknown option " + std::string(spelled);
  // For example, "--quite" gives "unknown option --quite; did you mean --quiet?".
  if (!nearest.empty()) text += "; did you mean " + std::string(nearest) + "?";
  return text;
}

// What the reader of one command line needs to know about the options besides a command's own.
class TCommonOptionReader {
 public:
  // `command` null: the options of `run`.
  explicit TCommonOptionReader(const TCliCommand* command) : command_(command) {}

  // A common option is found only if this command takes it, so an option the command does not take
  // reads as unknown.
  const TCliCommonOption* Find(std::string_view name) const {
    for (const TCliCommonOption& option : CliCommonOptions())
      if (option.Name == name && Takes(option)) return &option;
    return nullptr;
  }
  const TCliCommonOption* FindShort(char letter) const {
    for (const TCliCommonOption& option : CliCommonOptions())
      if (option.Short == letter && Takes(option)) return &option;
    return nullptr;
  }
  // Every spelling a user may type, for the nearest-name hint.
  std::vector<std::string> Spellings() const {
    // Only long spellings are collected, so a mistyped short letter is compared against long names
    // alone.
    std::vector<std::string> names;
    for (const TCliCommonOption& option : CliCommonOptions())
      if (Takes(option)) names.push_back("--" + std::string(option.Name));
    if (command_)
      for (const TCliOption& option : command_->Options) {
        names.push_back("--" + std::string(option.Name));
        if (option.Kind == TCliOptionKind::Tick) names.push_back("--no-" + std::string(option.Name));
      }
    return names;
  }
  // A value checked against the option's choices.
  static void CheckChoice(const TCliCommonOption& option, const std::string& value) {
    // An option without choices accepts any value.
    if (option.Choices.empty()) return;
    for (const std::string_view choice : option.Choices)
      if (choice == value) return;
    throw ECliUsage("--" + std::string(option.Name) + " takes one of " + Joined(option.Choices) + ", not \"" +
                    value + "\"");
  }

 private:
  bool Takes(const TCliCommonOption& option) const {
    // A null command stands for `run`, which takes only the options marked InRun.
    return command_ ? CommandTakes(*command_, option) : option.InRun;
  }
  const TCliCommand* command_;
};

// Walks the arguments once; each token is consumed by exactly one of the Take... methods.
class TArgumentReader {
 public:
  TArgumentReader(const TCliCommand* command, std::span<const std::string> args)
      : command_(command), common_(command), args_(args) {}

  TCliArguments Read() {
    bool optionsEnded = false;
    // next_ is a member, so a Take method that consumes a following value advances this same loop
    // and the value is never read as a token.
    for (next_ = 0; next_ < args_.size();) {
      const std::string& token = args_[next_++];
      // The order of the tests matters. After "--" everything is positional; "-" and the empty
      // string are positional; "--x" is long; a two-character "-q" is short; a longer single-dash
      // word such as "-extdir=D" is a program switch.
      if (optionsEnded || token == "-" || token.empty() || token[0] != '-')
        result_.Positionals.push_back(token);
      else if (token == "--")
        optionsEnded = true;
      else if (StartsWith(token, "--"))
        TakeLong(std::string_view(token).substr(2));
      else if (token.size() == 2)
        TakeShort(token[1]);
      else
        TakeProgramSwitch(token);
    }
    // result_ is moved out, so each reader is good for one Read.
    return std::move(result_);
  }

 private:
  void TakeLong(std::string_view body) {
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so "--set=a.b=c" gives the body "set" and the inline value
    // "a.b=c".
    if (const size_t equals = body.find('='); equals != std::string_view::npos) {
      inlineValue = std::string(body.substr(equals + 1));
      body = body.substr(0, equals);
    }
    // Common options are tried before the command's own, so a common name shadows a command option
    // of the same name.
    if (const TCliCommonOption* option = common_.Find(body)) {
      TakeCommon(*option, inlineValue);
      return;
    }
    if (command_) {
      // --output is special only for a command that writes CSV itself; otherwise it falls through
      // to the command's own options.
      if (body == "output" && command_->CountResultsCsv) {
        result_.CsvOutput = inlineValue ? *inlineValue : Value("--output");
        return;
      }
      // The size test matters because FindCliOption also matches a one-letter name against an
      // option's short letter; without it "--o" would act like "-o".
      if (const TCliOption* option = FindCliOption(*command_, body); option && body.size() > 1) {
        TakeOption(*option, "--" + std::string(body), inlineValue);
        return;
      }
      // "--no-x" exists only for ticks and records "False"; for any other kind of x it falls
      // through to the unknown-option error.
      if (StartsWith(body, "no-")) {
        const TCliOption* option = FindCliOption(*command_, body.substr(3));
        if (option && option->Kind == TCliOptionKind::Tick) {
          if (inlineValue) throw ECliUsage("option --" + std::string(body) + " takes no value");
          result_.Given.push_back({option, "False"});
          return;
        }
      }
    }
    throw ECliUsage(UnknownOption("--" + std::string(body), common_.Spellings()));
  }

  void TakeCommon(const TCliCommonOption& option, const std::optional<std::string>& inlineValue) {
    const std::string spelled = "--" + std::string(option.Name);
    std::string value;
    // An optional value can only be given inline, and only as ArgName: "--dry-run" gives "" and
    // "--dry-run=state" gives "state". A following argument is never taken as its value.
    if (option.ValueOptional) {
      value = inlineValue.value_or("");
      if (!value.empty() && value != option.ArgName)
        throw ECliUsage(spelled + " takes no value but \"" + std::string(option.ArgName) + "\", not \"" +
                        value + "\"");
    } else if (option.ArgName.empty()) {
      if (inlineValue) throw ECliUsage("option " + spelled + " takes no value");
    } else {
      // A required value comes inline or from the next argument, and only then is it checked
      // against the choices.
      value = inlineValue ? *inlineValue : Value(spelled);
      TCommonOptionReader::CheckChoice(option, value);
    }
    const std::string_view name = option.Name;
    if (name == "help") result_.Help = true;
    if (name == "quiet") result_.Quiet = true;
    if (name == "sort-in-place") result_.SortInPlace = true;
    if (name == "line-ends") result_.LineEnds = value;
    if (name == "dry-run") {
      result_.DryRun = true;
      // DryRunState is set only by the exact inline value "state".
      result_.DryRunState = value == "state";
    }
    if (name == "set") {
      const size_t equals = value.find('=');
      const size_t dot = value.find('.');
      // The dot must come after the first character and before the first '='. "Name.Text=a=b" has
      // the dot at 4 and '=' at 9, so it is accepted as ("Name.Text", "a=b"). "Text=a.b" is
      // refused because its dot lies after the '='.
      if (equals == std::string::npos || dot == std::string::npos || dot == 0 || dot > equals)
        throw ECliUsage("--set needs CONTROL.KEY=VALUE, not \"" + value + "\"");
      result_.Sets.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    }
  }

  // Short options never carry an inline value. Common letters come first, then -o for a command
  // writing CSV, then the command's own short letters.
  void TakeShort(char letter) {
    if (const TCliCommonOption* option = common_.FindShort(letter)) {
      TakeCommon(*option, std::nullopt);
      return;
    }
    if (command_ && letter == 'o' && command_->CountResultsCsv) {
      result_.CsvOutput = Value("-o");
      return;
    }
    // The view points at the local `letter` and is used only within this call.
    const TCliOption* option = command_ ? FindCliOption(*command_, std::string_view(&letter, 1)) : nullptr;
    if (!option) throw ECliUsage(UnknownOption(std::string("-") + letter, common_.Spellings()));
    TakeOption(*option, std::string("-") + letter, std::nullopt);
  }

  void TakeOption(const TCliOption& option, const std::string& spelled,
                  const std::optional<std::string>& inlineValue) {
    if (option.Kind == TCliOptionKind::Tick) {
      if (inlineValue) throw ECliUsage("option " + spelled + " takes no value");
      result_.Given.push_back({&option, "True"});
      return;
    }
    // A value is taken from the next argument even when it begins with '-', e.g. "--name -x" gives
    // "-x".
    result_.Given.push_back({&option, inlineValue ? *inlineValue : Value(spelled)});
  }

  // "-extdir=DIR" and the like belong to the program, as in the desktop program; "-config"
  // takes the following argument.
  void TakeProgramSwitch(const std::string& token) {
    result_.ProgramSwitches.push_back(token);
    // -config consumes the next argument whatever it looks like. As the last argument it is stored
    // alone.
    if (token == "-config" && next_ < args_.size()) result_.ProgramSwitches.push_back(args_[next_++]);
  }

  std::string Value(const std::string& spelled) {
    // Reaching the end of the arguments is the only way a required value is missing.
    if (next_ >= args_.size()) throw ECliUsage("option " + spelled + " needs a value");
    return args_[next_++];
  }

  const TCliCommand* command_;
  TCommonOptionReader common_;
  std::span<const std::string> args_;
  size_t next_ = 0;
  TCliArguments result_;
};

}  // namespace

TCliArguments ParseCliArguments(const TCliCommand& command, std::span<const std::string> args) {
  return TArgumentReader(&command, args).Read();
}

TRunArguments ParseRunArguments(std::span<const std::string> args) {
  // A null command gives the `run` reading: only InRun common options are recognised and no
  // command options exist.
  TCliArguments parsed = TArgumentReader(nullptr, args).Read();
  TRunArguments run;
  run.Help = parsed.Help;
  run.DryRun = parsed.DryRun;
  run.Quiet = parsed.Quiet;
  run.LineEnds = parsed.LineEnds;
  run.ProgramSwitches = std::move(parsed.ProgramSwitches);
  // This is checked before Help, so "--help --dry-run=state" still fails.
  if (parsed.DryRunState) throw ECliUsage("--dry-run=state is for commands; run takes --dry-run");
  // With --help no task file is needed.
  if (run.Help) return run;
  if (parsed.Positionals.empty()) throw ECliUsage("run needs a task file");
  // For example, "run a.task b.task" fails with a message naming "b.task".
  if (parsed.Positionals.size() > 1)
    throw ECliUsage("run takes one task file, not also \"" + parsed.Positionals[1] + "\"");
  run.TaskFile = parsed.Positionals.front();
  return run;
}

}  // namespace brenvik
