// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class RandomizeFrame;
}

namespace brenvik {

// The Randomize Lists page: puts the lines of each input (in place) or of all inputs (into one
// output) into random order, optionally taking out lines whose address is in a suppression file.
class TRandomizeFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TRandomizeFrame(QWidget* parent = nullptr);
  ~TRandomizeFrame() override;

  std::string GetActionTitle() const override { return "Randomize Lists"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_DICE"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage19.htm"; }
  std::string ClassSectionName() const override { return "RandomizeFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void SuppressToggled(bool on);
  void UpdateStartEnabled();

  std::unique_ptr<Ui::RandomizeFrame> ui_;
};

}  // namespace brenvik
