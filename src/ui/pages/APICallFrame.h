// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class APICallFrame;
}

class QLineEdit;

namespace brenvik {

class TKaruExtHTTPRequest;
class TKaruExtHTTPResponse;

// The "Test API" page: one HTTP request per line of an input file (Call API), built from the
// method, URL, parameters, headers and body chosen here, with the response lines written to
// the output file.
class TAPICallFrame : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TAPICallFrame(QWidget* parent = nullptr);
  ~TAPICallFrame() override;

  std::string GetActionTitle() const override { return "Test API"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_CLOUD_CALL"; }
  QString GetDescription() const override;
  std::string ClassSectionName() const override { return "APICallFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;

  // The request and response templates of the page's controls.
  void FillRequest(TKaruExtHTTPRequest& request) const;
  void FillResponse(TKaruExtHTTPResponse& response) const;

 private:
  void WireEntryButtons();
  void UpdateStartEnabled();
  void BrowseOutputDir();

  std::unique_ptr<Ui::APICallFrame> ui_;
};

}  // namespace brenvik
