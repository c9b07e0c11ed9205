// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/pages/CountFrame.h"

namespace brenvik {

// The Count Addresses (Into File) page: the same counting for lists of any size, written to an
// output file of domain,count,percent rows through the external sort.
class TNewCountFrame : public TCountFrameBase {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TNewCountFrame(QWidget* parent = nullptr);
  ~TNewCountFrame() override;

  std::string GetActionTitle() const override { return "New Count Addresses"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_CALCULATOR"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage17.htm"; }
  // Counting is interactive work: neither count page is offered as an automation task.
  bool CanBeTask() const override { return false; }
  std::string ClassSectionName() const override { return "NewCountFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
};

}  // namespace brenvik
