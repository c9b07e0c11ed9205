// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/MasterListFrame.h"

namespace Ui {
class MergeFrame;
}

namespace brenvik {

// The Merge E-Mail Lists page: new list files merged into a master list, the lines new to the
// master written to an output file, duplicates removed by address or by row, or rows of one
// address joined.
class TMergeFrame : public TMasterListFrame {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TMergeFrame(QWidget* parent = nullptr);
  ~TMergeFrame() override;

  std::string GetActionTitle() const override { return "Merge E-Mail Lists"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_MERGE_LISTS"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage9.htm"; }
  std::string ClassSectionName() const override { return "MergeFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void UpdateStartEnabled();

  std::unique_ptr<Ui::MergeFrame> ui_;
};

}  // namespace brenvik
