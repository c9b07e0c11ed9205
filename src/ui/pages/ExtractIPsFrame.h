// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ExtractItemsFrame.h"

namespace Ui {
class ExtractIPsFrame;
}

namespace brenvik {

// The Extract IPs page: dotted IPv4 addresses found in the inputs.
class TExtractIPsFrame : public TExtractItemsFrame {
  Q_OBJECT
 public:
  // This returns the page's registration data (title, icon, text lambdas and a factory), so the
  // page can be described without building it.
  static TFrameClass FrameClass();

  explicit TExtractIPsFrame(QWidget* parent = nullptr);
  ~TExtractIPsFrame() override;

  std::string GetActionTitle() const override { return "Extract IPs"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_IP_SEARCH"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return {}; }
  std::string ClassSectionName() const override { return "ExtractIPsFrame"; }

  // Returns false when the shared start checks refuse the run.
  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;

 private:
  // Owns the generated form object, which holds the option check boxes read at start.
  std::unique_ptr<Ui::ExtractIPsFrame> ui_;
};

}  // namespace brenvik
