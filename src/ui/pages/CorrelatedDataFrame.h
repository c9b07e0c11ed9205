// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class CorrelatedDataFrame;
}

namespace brenvik {

// The Correlated Data page: keeps or removes the rows of a multi-column list whose chosen field
// shares a run of N characters with one of several other fields of the row.
class TCorrelatedDataFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static constexpr int kMaxFields = 40;
  static TFrameClass FrameClass();

  explicit TCorrelatedDataFrame(QWidget* parent = nullptr);
  ~TCorrelatedDataFrame() override;

  std::string GetActionTitle() const override { return "Correlated Data"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_CORRELATED_DATA"; }
  QString GetDescription() const override;
  std::string ClassSectionName() const override { return "CorrelatedDataFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void UpdateStartEnabled();

  std::unique_ptr<Ui::CorrelatedDataFrame> ui_;
};

}  // namespace brenvik
