// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class SortFrame;
}

namespace brenvik {

// The Sort Lists page: sorts each input in place or merges the sorted inputs into one output,
// optionally removing duplicates, by domain or by a column, and counting duplicates.
class TSortFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static constexpr int kMaxColumn = 40;
  static TFrameClass FrameClass();

  explicit TSortFrame(QWidget* parent = nullptr);
  ~TSortFrame() override;

  std::string GetActionTitle() const override { return "Sort Lists"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_SORT_LIST"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage20.htm"; }
  std::string ClassSectionName() const override { return "SortFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void SortByColumnToggled(bool on);
  void UpdateStartEnabled();

  std::unique_ptr<Ui::SortFrame> ui_;
};

}  // namespace brenvik
