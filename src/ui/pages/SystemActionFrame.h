// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class SystemActionFrame;
}

namespace brenvik {

// The System Actions page: runs the lines of its "Commands" box one after the other as
// operating-system commands; an interactive run shows their output in "Console Output".
class TSystemActionFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TSystemActionFrame(QWidget* parent = nullptr);
  ~TSystemActionFrame() override;

  std::string GetActionTitle() const override { return "System Actions"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_CONTROL_PANEL"; }
  QString GetDescription() const override;
  std::string ClassSectionName() const override { return "SystemActionFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;

  // The text the console box shows.
  QString ConsoleText() const;

 private:
  void UpdateStartEnabled();

  std::unique_ptr<Ui::SystemActionFrame> ui_;
};

}  // namespace brenvik
