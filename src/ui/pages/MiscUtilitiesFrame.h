// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

#include "cleaning/MiscSettings.h"
#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class MiscUtilitiesFrame;
}

class QAbstractButton;

namespace brenvik {

// The "Special Characters and Macros" help: what the replacement texts of the Misc. Utilities
// page understand. Not modal, so it can stay open beside the page.
class TFrmSpecialChars : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSpecialChars(QWidget* parent = nullptr);
};

// The Misc. Utilities page: thirteen line utilities in three engine operations (extract,
// replace, convert line breaks), one chosen by its radio button, with the options each uses.
class TMiscUtilitiesFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static constexpr int kMaxFields = 40;
  static TFrameClass FrameClass();

  explicit TMiscUtilitiesFrame(QWidget* parent = nullptr);
  ~TMiscUtilitiesFrame() override;

  std::string GetActionTitle() const override { return "Misc. Utilities"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_TOOLBOX"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage21.htm"; }
  std::string ClassSectionName() const override { return "MiscUtilitiesFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  // The chosen utility: its operation and its mode value within it.
  TMiscOperation Operation() const;
  int Mode() const;
  // Opens the help on special characters and macros (or brings it to the front).
  void ShowSpecialChars();

 private:
  // A mode was chosen: forced ticks first (they only change on a choice, so a state read back
  // stays as it was saved), then the enabling rules.
  void ModeChosen();
  void UpdateControls();
  void UpdateStartEnabled();
  void CopyIntoEngine(TMailListUtils& engine) const;

  std::unique_ptr<Ui::MiscUtilitiesFrame> ui_;
  QPointer<TFrmSpecialChars> specialChars_;
};

}  // namespace brenvik
