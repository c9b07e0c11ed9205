// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class DataAppendFrame;
}

namespace brenvik {

// The Append Data page: appends to each row of an input list the row of an append list whose
// field equals the row's field, or whose IP range holds the row's IP address. The page only
// prepares the join; the Join Lists operation does the work (sorting first, header skipping,
// output fields per side, unmatched lines).
class TDataAppendFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static constexpr int kMaxFields = 40;
  // Items of the criterion box, in order; the join mode is the index + 1.
  enum TCriterion { crMatchesText = 0, crMatchesIPRange = 1 };
  static TFrameClass FrameClass();

  explicit TDataAppendFrame(QWidget* parent = nullptr);
  ~TDataAppendFrame() override;

  std::string GetActionTitle() const override { return "Append Data"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_DATA_APPEND"; }
  QString GetDescription() const override;
  std::string ClassSectionName() const override { return "DataAppendFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void UpdateControls();
  void UpdateStartEnabled();

  std::unique_ptr<Ui::DataAppendFrame> ui_;
};

}  // namespace brenvik
