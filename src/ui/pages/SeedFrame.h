// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class SeedFrame;
}

namespace brenvik {

// The Seed Addresses page: copies a list and inserts the user's seed addresses by one of five
// criteria.
class TSeedFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TSeedFrame(QWidget* parent = nullptr);
  ~TSeedFrame() override;

  std::string GetActionTitle() const override { return "Seed Addresses"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_SYRINGE_ADDR_BOOK"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage15.htm"; }
  std::string ClassSectionName() const override { return "SeedFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void UpdateStartEnabled();

  std::unique_ptr<Ui::SeedFrame> ui_;
};

}  // namespace brenvik
