// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class BuildListFrame;
}

namespace brenvik {

// The Build E-Mail List page: addresses generated from one to three username files and the
// ticked domains, with optional name columns, a range of the generated lines and numbered
// output files.
class TListBuildFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TListBuildFrame(QWidget* parent = nullptr);
  ~TListBuildFrame() override;

  std::string GetActionTitle() const override { return "Build E-Mail List"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_PENKNIFE"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage18.htm"; }
  std::string ClassSectionName() const override { return "ListBuildFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 private:
  void UpdateControls();
  void UpdateDomainsTitle();
  void UpdateStartEnabled();
  // The number of a box: nullopt after the refusal was reported (not a number, or negative;
  // zero too unless `allowZero`).
  std::optional<uint64_t> NumberOf(const QLineEdit* box, bool allowZero, bool interactive);

  std::unique_ptr<Ui::BuildListFrame> ui_;
};

}  // namespace brenvik
