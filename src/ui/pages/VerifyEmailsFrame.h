// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class VerifyEmailsFrame;
}

namespace brenvik {

struct TVerifyEmailsSettings;

// The Verify Emails page: checks through SMTP whether the addresses of the input files have a
// mailbox, with the DNS servers, sender addresses, greeting, proxies and time limits chosen
// here; lines that pass go to the output file, the others optionally to a file of their own.
class TVerifyEmailsFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TVerifyEmailsFrame(QWidget* parent = nullptr);
  ~TVerifyEmailsFrame() override;

  std::string GetActionTitle() const override { return "Verify Emails"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_EMAIL_CHECK"; }
  QString GetDescription() const override;
  std::string ClassSectionName() const override { return "VerifyEmailsFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  // The page's options as the engine takes them (the file names excepted).
  void FillSettings(TVerifyEmailsSettings& settings) const;

 private:
  void UpdateStartEnabled();
  // Enables the large-list options that belong to a ticked switch.
  void UpdateLargeListControls();
  // The numbers of the ticked large-list switches are whole numbers in range.
  bool LargeListNumbersValid() const;

  std::unique_ptr<Ui::VerifyEmailsFrame> ui_;
};

}  // namespace brenvik
