// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ExtractItemsFrame.h"

namespace Ui {
class ExtractDomainsFrame;
}

namespace brenvik {

// The Extract Domains page: domain names found in the inputs by their top-level domain, with
// the editors of the top-level-domain and domain-suffix lists.
class TExtractDomainsFrame : public TExtractItemsFrame {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TExtractDomainsFrame(QWidget* parent = nullptr);
  ~TExtractDomainsFrame() override;

  std::string GetActionTitle() const override { return "Extract Domains"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_DOMAIN_SEARCH"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return {}; }
  std::string ClassSectionName() const override { return "ExtractDomainsFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;

 private:
  // Opens the editor of `kind` on the current list (the user copy is read again first).
  void EditList(int kind);

  std::unique_ptr<Ui::ExtractDomainsFrame> ui_;
};

}  // namespace brenvik
