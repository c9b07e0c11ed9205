// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliArguments.h"

#include <optional>
#include <string_view>

namespace brenvik {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Walks the arguments once; each token is consumed by exactly one of the Take... methods.
class TArgumentReader {
 public:
  TArgumentReader(const TCliCommand& command, std::span<const std::string> args)
      : command_(command), args_(args) {}

  TCliArguments Read() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < args_.size();) {
      const std::string& token = args_[next_++];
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
    return std::move(result_);
  }

 private:
  void TakeLong(std::string_view body) {
    std::optional<std::string> inlineValue;
    if (const size_t equals = body.find('='); equals != std::string_view::npos) {
      inlineValue = std::string(body.substr(equals + 1));
      body = body.substr(0, equals);
    }
    if (TakeProgramOption(body, inlineValue)) return;
    if (const TCliOption* option = FindCliOption(command_, body); option && body.size() > 1) {
      TakeOption(*option, "--" + std::string(body), inlineValue);
      return;
    }
    if (StartsWith(body, "no-")) {
      const TCliOption* option = FindCliOption(command_, body.substr(3));
      if (option && option->Kind == TCliOptionKind::Tick) {
        if (inlineValue) throw ECliUsage("option --" + std::string(body) + " takes no value");
        result_.Given.push_back({option, "False"});
        return;
      }
    }
    throw ECliUsage("unknown option --" + std::string(body));
  }

  // The options every subcommand has; true when `name` was one of them.
  bool TakeProgramOption(std::string_view name, const std::optional<std::string>& inlineValue) {
    if (name == "help") return Flag(result_.Help, name, inlineValue);
    if (name == "dry-run") return Flag(result_.DryRun, name, inlineValue);
    if (name == "quiet") return Flag(result_.Quiet, name, inlineValue);
    if (name == "set") {
      const std::string assignment = inlineValue ? *inlineValue : Value("--set");
      const size_t equals = assignment.find('=');
      const size_t dot = assignment.find('.');
      if (equals == std::string::npos || dot == std::string::npos || dot == 0 || dot > equals)
        throw ECliUsage("--set needs CONTROL.KEY=VALUE, not \"" + assignment + "\"");
      result_.Sets.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
      return true;
    }
    if (name == "output" && command_.CountResultsCsv) {
      result_.CsvOutput = inlineValue ? *inlineValue : Value("--output");
      return true;
    }
    return false;
  }

  void TakeShort(char letter) {
    switch (letter) {
      case 'h':
        result_.Help = true;
        return;
      case 'q':
        result_.Quiet = true;
        return;
      case 'o':
        if (command_.CountResultsCsv) {
          result_.CsvOutput = Value("-o");
          return;
        }
        break;
      default:
        break;
    }
    const TCliOption* option = FindCliOption(command_, std::string_view(&letter, 1));
    if (!option) throw ECliUsage(std::string("unknown option -") + letter);
    TakeOption(*option, std::string("-") + letter, std::nullopt);
  }

  void TakeOption(const TCliOption& option, const std::string& spelled,
                  const std::optional<std::string>& inlineValue) {
    if (option.Kind == TCliOptionKind::Tick) {
      if (inlineValue) throw ECliUsage("option " + spelled + " takes no value");
      result_.Given.push_back({&option, "True"});
      return;
    }
    result_.Given.push_back({&option, inlineValue ? *inlineValue : Value(spelled)});
  }

  // "-extdir=DIR" and the like belong to the program, as in the desktop program; "-config"
  // takes the following argument.
  void TakeProgramSwitch(const std::string& token) {
    result_.ProgramSwitches.push_back(token);
    if (token == "-config" && next_ < args_.size()) result_.ProgramSwitches.push_back(args_[next_++]);
  }

  bool Flag(bool& flag, std::string_view name, const std::optional<std::string>& inlineValue) {
    if (inlineValue) throw ECliUsage("option --" + std::string(name) + " takes no value");
    flag = true;
    return true;
  }

  std::string Value(const std::string& spelled) {
    if (next_ >= args_.size()) throw ECliUsage("option " + spelled + " needs a value");
    return args_[next_++];
  }

  const TCliCommand& command_;
  std::span<const std::string> args_;
  size_t next_ = 0;
  TCliArguments result_;
};

}  // namespace

TCliArguments ParseCliArguments(const TCliCommand& command, std::span<const std::string> args) {
  return TArgumentReader(command, args).Read();
}

}  // namespace brenvik
