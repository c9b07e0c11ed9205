// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class FilterFrame;
}

namespace brenvik {

class TFilterListBox;
class THelpTextWindow;

// The Filter Addresses page: keeps (or removes) the lines of one list that match domain files
// (the input list of the page), typed address endings, or search strings and expressions.
class TFilterFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();
  // Reference files a page without saved state starts with, in the program's directory.
  static constexpr const char* kDefaultEndingsName = "keeplst.txt";
  static constexpr const char* kDefaultDomainFiles[] = {"califisp.txt", "virgisp.txt", "washisp.txt"};

  explicit TFilterFrame(QWidget* parent = nullptr);
  ~TFilterFrame() override;

  std::string GetActionTitle() const override { return "Filter Addresses"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_FILTER_ADDR_BOOK"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage12.htm"; }
  std::string ClassSectionName() const override { return "FilterFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  TFilterListBox& Endings() const;
  TFilterListBox& Strings() const;
  // The pattern syntax help (created on first use).
  THelpTextWindow* SpecialCharacters();

 private:
  void UpdateControls();
  void UpdateStartEnabled();
  void LoadDefaults();
  // Copies the page's options into the engine; false (reported) when one is refused.
  bool CollectFilter(bool interactive);

  std::unique_ptr<Ui::FilterFrame> ui_;
  THelpTextWindow* specialCharacters_ = nullptr;
};

}  // namespace brenvik
