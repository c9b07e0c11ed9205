// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/pages/UtilityFrameTemplate.h"

class QCheckBox;

namespace brenvik {

class TMailListUtils;

// What the Extract Domains and Extract IPs pages share: an input list, one output file of its
// own (never the inputs in place), "Sort" and "Remove Duplicates" (enabled only with "Sort").
class TExtractItemsFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  explicit TExtractItemsFrame(QWidget* parent = nullptr);

  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

 protected:
  // The page's options widget (made from its form) goes below the output box; `sort` and
  // `removeDuplicates` are its two sort check boxes.
  void SetOptions(QWidget* options, QCheckBox* sort, QCheckBox* removeDuplicates);
  // The start checks and the shared fields: inputs, output, sort and DuplicateMode. Returns the
  // engine, or null when the page cannot start (the error was reported).
  TMailListUtils* PrepareStart(TMLThread* thread, bool inThread, bool interactive);

 private:
  void UpdateEnabling();

  QCheckBox* sort_ = nullptr;
  QCheckBox* removeDuplicates_ = nullptr;
};

}  // namespace brenvik
