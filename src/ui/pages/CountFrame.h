// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "listops/CountResults.h"
#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class CountOptions;
}

namespace brenvik {

class TCountResultsFrame;
class TMailListUtils;

// What both counting pages share: the input list with its "Number Of Lines" column, the count
// mode, the domain list with its commands, "Multi Column Support" and "Sort By Number Of
// Addresses", and the copy of those into the engine.
class TCountFrameBase : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  explicit TCountFrameBase(QWidget* parent = nullptr);
  ~TCountFrameBase() override;

  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 protected:
  // Copies the ticked inputs and the count options into the engine; false when no input remains.
  bool CollectCountSettings(TMailListUtils& engine);
  // Start is enabled with at least one ticked input (and whatever the page adds).
  bool CountStartEnabled() const;
  void UpdateEnabling();

  std::unique_ptr<Ui::CountOptions> countUi_;
};

// The Count Addresses page: counts into a table on the page ("View Results" shows it in a
// window with a chart; "Save" writes it as .csv or .tdf).
class TCountFrame : public TCountFrameBase {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TCountFrame(QWidget* parent = nullptr);
  ~TCountFrame() override;

  std::string GetActionTitle() const override { return "Count Addresses"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_CALCULATOR"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage17.htm"; }
  // Counting is interactive work: neither count page is offered as an automation task.
  bool CanBeTask() const override { return false; }
  std::string ClassSectionName() const override { return "CountFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;

  TCountResultsFrame* ResultsFrame() const noexcept { return results_; }
  // Opens the modal "Count Results" window.
  void ViewResults();

 private:
  // End of the process: takes the engine's results and fills the table and the line counts.
  void ShowResults();

  TCountResultsFrame* results_;
};

}  // namespace brenvik
