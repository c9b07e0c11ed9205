// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class SampleFrame;
}

namespace brenvik {

// The Make Sample page: every N-th line, a random sample or a consecutive block of a list, from
// a start line number or a start address.
class TSampleFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TSampleFrame(QWidget* parent = nullptr);
  ~TSampleFrame() override;

  std::string GetActionTitle() const override { return "Make Sample"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_COMPOSE_MAIL"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage13.htm"; }
  std::string ClassSectionName() const override { return "SampleFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  // The selected mode: 0 every N-th, 1 random, 2 block.
  int Mode() const;
  void UpdateModeControls();
  void UpdateStartEnabled();

  std::unique_ptr<Ui::SampleFrame> ui_;
};

}  // namespace brenvik
