// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/MasterListFrame.h"

namespace Ui {
class RemoveFrame;
}

namespace brenvik {

class TFilterListBox;

// The Remove Addresses page: a master list minus the addresses of suppression files (plain or
// hashed) and of listed domains, written to a new master; removed lines optionally kept.
class TRemoveFrame : public TMasterListFrame {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();
  // The domain list a page without saved state starts with, in the program's directory.
  static constexpr const char* kDefaultListName = "removelst.txt";

  explicit TRemoveFrame(QWidget* parent = nullptr);
  ~TRemoveFrame() override;

  std::string GetActionTitle() const override { return "Remove Addresses"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_DEL_ADDR_BOOK"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage10.htm"; }
  std::string ClassSectionName() const override { return "RemoveFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  TFilterListBox& Filters() const;

 private:
  // The digest type of the first ticked digest box (keyNone without one).
  int DigestType() const;
  void DigestToggled(QAbstractButton* box, bool on);
  void UpdateStartEnabled();

  std::unique_ptr<Ui::RemoveFrame> ui_;
};

}  // namespace brenvik
