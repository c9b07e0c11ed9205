// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class JoinListsFrame;
}

namespace brenvik {

// The Join Lists page: joins two lists line by line into one output, optionally picking fields
// of each side and keeping the lines one list has beyond the other.
class TJoinListsFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static constexpr int kMaxFields = 40;
  static TFrameClass FrameClass();

  explicit TJoinListsFrame(QWidget* parent = nullptr);
  ~TJoinListsFrame() override;

  std::string GetActionTitle() const override { return "Join Lists"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_JOIN_LISTS"; }
  QString GetDescription() const override;
  std::string ClassSectionName() const override { return "JoinListsFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void UpdateControls();
  void UpdateStartEnabled();
  char Delimiter() const;

  std::unique_ptr<Ui::JoinListsFrame> ui_;
};

}  // namespace brenvik
