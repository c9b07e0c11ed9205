// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliPlan.h"

#include "engine/MailListUtils.h"
#include "settings/ControlState.h"

namespace brenvik {

namespace {

// Whether every tick the option sets when given holds that value: an option whose tick is off
// names no file the run uses.
bool Enabled(const TCliOption& option, const TCliPageState& state) {
  // Only "Checked" lines count, with the key and "True" compared exactly. Other implied keys are
  // ignored.
  for (const TCliImplied& line : option.Implies)
    if (line.Key == "Checked" && state.Checked(line.Control) != (line.Value == "True")) return false;
  return true;
}

// The names an option holds in the state: an edit box's text, a list's ticked items.
std::vector<std::string> Names(const TCliOption& option, const TCliPageState& state) {
  // An Items option gives its ticked captions. Any other kind gives its control's text as a single
  // name.
  if (!Enabled(option, state)) return {};
  if (option.Kind == TCliOptionKind::Items) return state.CheckedItems(option.Control);
  const std::string text = state.Text(option.Control);
  return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
}

// The input names the positional arguments fill.
std::vector<std::string> Inputs(const TCliCommand& command, const TCliPageState& state) {
  const TCliInputs& inputs = command.Inputs;
  // Without Paths the positionals are not file names, so none are listed. MemoLines inputs also
  // give none.
  if (!inputs.Paths) return {};
  if (inputs.Kind == TCliInputKind::ListItems) return state.CheckedItems(inputs.Controls.front());
  std::vector<std::string> names;
  if (inputs.Kind == TCliInputKind::Edits)
    for (const std::string_view control : inputs.Controls)
      if (std::string text = state.Text(control); !text.empty()) names.push_back(std::move(text));
  return names;
}

const TCliOption* OptionWithRole(const TCliCommand& command, TCliFileRole role) {
  for (const TCliOption& option : command.Options)
    if (option.Role == role) return &option;
  return nullptr;
}

bool InPlace(const TCliCommand& command, const TCliPageState& state) {
  // The option is found by its name "in-place", not by a role.
  const TCliOption* inPlace = FindCliOption(command, "in-place");
  return inPlace && state.Checked(inPlace->Control);
}

class TPlanWriter {
 public:
  // context_ is a reference, so the context must outlive the writer.
  TPlanWriter(const TCliPlanContext& context) : context_(context) {}

  void Add(const std::string& verb, const std::string& name, const std::string& note = {}) {
    lines_.push_back(verb + " " + Shown(name) + note);
  }
  void Reads(const std::string& name) { Add("reads", name); }
  // A result put in place of `name`: replaced (with its backup) when it exists, else created.
  void Writes(const std::string& name) {
    Add("writes", name);
    // FileExists is checked while planning. A name that already exists gets both a "writes" and a
    // "replaces" line.
    if (FileExists(name)) Replaces(name);
  }
  void Replaces(const std::string& name) {
    // The backup shown is the name with its extension changed to ".bak".
    Add("replaces", name,
        context_.RemoveBackupFiles ? std::string(" (no backup: Remove Backup Files is on)")
                                   : " (backup: " + Shown(ChangeExt(name, ".bak").string()) + ")");
  }
  // Callable only on an rvalue, as std::move(plan).Lines(), because it moves the lines out.
  std::vector<std::string> Lines() && { return std::move(lines_); }

 private:
  // Names as the run will take them: relative ones from the current folder (a task file's).
  std::string Shown(const std::string& name) const {
    // A Label that changes the name is shown as it is. Otherwise the name is shown absolute and
    // normalized.
    const std::string label = context_.Label ? context_.Label(name) : name;
    if (label != name) return label;
    return std::filesystem::absolute(TFileName(name)).lexically_normal().string();
  }

  const TCliPlanContext& context_;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> CliPlanLines(const TCliCommand& command, const TCliPageState& state,
                                      const TCliPlanContext& context) {
  // Lines come in this order: reads, sorts, in-place replaces, then writes and extra writes.
  TPlanWriter plan(context);
  const std::vector<std::string> inputs = Inputs(command, state);
  for (const std::string& name : inputs) plan.Reads(name);
  for (const TCliOption& option : command.Options)
    if (option.Role == TCliFileRole::Reads || option.Role == TCliFileRole::ReadsAndReplaces ||
        option.Role == TCliFileRole::ReadsOrReplaces)
      for (const std::string& name : Names(option, state)) plan.Reads(name);

  // A step runs only when its tick is on. It sorts the positional inputs, or the text of
  // step.Input when that is named.
  for (const TCliSortFirst& step : command.SortFirst) {
    if (!state.Checked(step.Tick)) continue;
    std::vector<std::string> sorted = inputs;
    if (!step.Input.empty()) {
      const std::string text = state.Text(step.Input);
      sorted = text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
    }
    for (const std::string& name : sorted) {
      if (context.SortInPlace)
        plan.Replaces(name);
      else
        plan.Add("sorts a copy of", name, " in the work folder " + context.WorkFolder.string());
    }
  }
  if (InPlace(command, state))
    for (const std::string& name : inputs) plan.Replaces(name);

  const TCliOption* output = FindCliOption(command, "output");
  // When -o names a file, a ReadsOrReplaces master is only read, not rewritten.
  const bool outputGiven = output && !Names(*output, state).empty();
  for (const TCliOption& option : command.Options) {
    for (const std::string& name : Names(option, state)) {
      switch (option.Role) {
        case TCliFileRole::Writes:
          plan.Writes(name);
          break;
        case TCliFileRole::WritesParts: {
          // Shows the first numbered part, built from the pieces CutSplitName returns.
          const TMailListUtils::TSplitName cut = TMailListUtils::CutSplitName(name);
          plan.Add("writes", (cut.Dir / (cut.Base + cut.Counter + cut.Ext)).string(),
                   ", ... (numbered parts)");
          break;
        }
        case TCliFileRole::WritesInDir:
          plan.Add("writes files in", name);
          break;
        case TCliFileRole::ReadsAndReplaces:
          plan.Writes(name);
          break;
        case TCliFileRole::ReadsOrReplaces:
          if (!outputGiven) plan.Writes(name);
          break;
        case TCliFileRole::None:
        case TCliFileRole::Reads:
          break;
      }
    }
  }
  for (const std::string& name : context.ExtraWrites) plan.Writes(name);
  return std::move(plan).Lines();
}

std::vector<std::string> CliMissingHints(const TCliCommand& command, const TCliPageState& state) {
  std::vector<std::string> hints;
  const TCliInputs& inputs = command.Inputs;
  const std::vector<std::string> given = Inputs(command, state);
  // Edits inputs need every edit filled; other kinds need at least one name.
  const bool allGiven =
      inputs.Kind == TCliInputKind::Edits ? given.size() == inputs.Controls.size() : !given.empty();
  if (inputs.Paths && inputs.Kind != TCliInputKind::None && !allGiven)
    hints.push_back("no input file: give " + std::string(inputs.Usage));
  if (const TCliOption* master = OptionWithRole(command, TCliFileRole::ReadsOrReplaces);
      master && Names(*master, state).empty())
    hints.push_back("no master list: give --" + std::string(master->Name) + " FILE");
  const TCliOption* output = FindCliOption(command, "output");
  // With a ReadsOrReplaces option the result can go back into the master, so a missing -o gets no
  // hint.
  const bool outputOptional = OptionWithRole(command, TCliFileRole::ReadsOrReplaces) != nullptr;
  if (output && !outputOptional && Enabled(*output, state) && state.Text(output->Control).empty() &&
      !InPlace(command, state)) {
    std::string hint = "no output file: give -o FILE";
    if (FindCliOption(command, "in-place")) hint += " or --in-place";
    hints.push_back(hint);
  }
  return hints;
}

}  // namespace brenvik
