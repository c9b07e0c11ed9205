// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <memory>

#include "ui/pages/UtilityFrameTemplate.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace Ui {
class DomainVerifyFrame;
}

namespace brenvik {

struct TVerifyDomainsOptionValues;

// The Verify Domains page: addresses' domains or domain lists checked through DNS into good and
// bad domains, with same-MX groups, four removals and the additional options dialog.
class TDomainVerifyFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static constexpr int kMaxThreads = 1000;
  static constexpr int kMaxTimeOut = 300;
  static TFrameClass FrameClass();

  explicit TDomainVerifyFrame(QWidget* parent = nullptr);
  ~TDomainVerifyFrame() override;

  std::string GetActionTitle() const override { return "Verify Domains"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_EARTH_DOMAINS"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage28.htm"; }
  std::string ClassSectionName() const override { return "DomainVerifyFrame"; }

  // No e-mail output in domain-list mode.
  QString GetOutputFileName(bool always = false) const override;
  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  // The additional options as stored on the page.
  TVerifyDomainsOptionValues OptionValues() const;
  void SetOptionValues(const TVerifyDomainsOptionValues& values);
  // Opens the options dialog; its values are kept only when it is closed with OK.
  void ShowAdditionalOptions();

 private:
  struct TRemovalControls {
    QCheckBox* Check;
    QLineEdit* List;
    QLineEdit* Removed;
    QLineEdit* RemovedEmails;
  };
  std::vector<TRemovalControls> Removals() const;
  void WireRules();
  void WireBrowseButtons();
  void ModeChanged();
  void UpdateLabels();
  void UpdateStartEnabled();
  void ClampNumber(QLineEdit* edit, QSpinBox* upDown);
  bool ConfirmResultFiles();
  void CopyIntoEngine();

  std::unique_ptr<Ui::DomainVerifyFrame> ui_;
  QStringList confirmed_;
  bool loading_ = false;
};

}  // namespace brenvik
