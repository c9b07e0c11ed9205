// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class SplitFrame;
}

namespace brenvik {

// The Split File page: cuts one file into numbered parts, by lines per part (fixed or random)
// or into a number of equally sized parts, and lists the parts made with their sizes.
class TSplitFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TSplitFrame(QWidget* parent = nullptr);
  ~TSplitFrame() override;

  std::string GetActionTitle() const override { return "Split File"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_SPLIT_DOCUMENT"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage16.htm"; }
  std::string ClassSectionName() const override { return "SplitFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  // The output name as directory + base + counter + extension: the trailing digits of the base
  // are the counter, "0001" when there are none (out.txt gives out0001.txt).
  static QString CounterName(const QString& name);

 private:
  void UpdateModeControls();
  void UpdateStartEnabled();
  void ShowResults();

  std::unique_ptr<Ui::SplitFrame> ui_;
  TNameBox outputBox_;
};

}  // namespace brenvik
