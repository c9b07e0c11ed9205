// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "engine/io/FileOps.h"
#include "ui/pages/ActionFrameTemplate.h"

class QCheckBox;
class QLineEdit;

namespace Ui {
class SeparateFrame;
}

namespace brenvik {

class TFilterListBox;
class TFrmFileList;

// The Separate Emails page: one list separated into a file per domain, listed domain, country
// code or field value, optionally with the whole list sorted or randomized within each domain in
// one output file; or the whole file randomized.
class TSeparateFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();
  // The domain list a page without saved state starts with, in the program's directory.
  static constexpr const char* kDefaultListName = "separlst.txt";
  static constexpr int kMaxField = 40;

  explicit TSeparateFrame(QWidget* parent = nullptr);
  ~TSeparateFrame() override;

  std::string GetActionTitle() const override { return "Separate Emails"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_SEPARATE_LISTS"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage14.htm"; }
  std::string ClassSectionName() const override { return "SeparateFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  TFilterListBox& Domains() const;
  // The files the last run created (the output file first, then the group files).
  const std::vector<TFileName>& ResultFiles() const noexcept { return resultFiles_; }
  // Opens the "Result File(s)" window over ResultFiles().
  void ShowResultFiles();
  // The window ShowResultFiles() opened last, while it is open.
  TFrmFileList* ResultWindow() const;

 private:
  // 0 by domain/sort, 1 by domain/randomize, 2 by field, 3 randomize the whole file.
  int Mode() const;
  // Whether the options ask for any group file (the output directory is then needed).
  bool GroupsRequested() const;
  void UpdateControls();
  void UpdateStartEnabled();
  void BrowseOutputDir();
  void CollectResults();
  // A number box that is ticked: its value, or a refusal (false) when it is not a number >= 1.
  bool TickedNumber(const QCheckBox* tick, const QLineEdit* box, uint64_t& value, bool interactive);

  std::unique_ptr<Ui::SeparateFrame> ui_;
  std::vector<TFileName> resultFiles_;
  QPointer<TFrmFileList> resultWindow_;
  int startedMode_ = 0;
};

}  // namespace brenvik
