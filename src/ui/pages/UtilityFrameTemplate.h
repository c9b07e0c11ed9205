// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/ActionFrameTemplate.h"

namespace Ui {
class UtilityFrameTemplate;
}

namespace brenvik {

// Template of the utility pages (Sort Lists, Randomize Lists, Misc. Utilities): one input list
// with check boxes, one output name with "Same As Input", and an options area for the page.
class TUtilityFrameTemplate : public TDwepActionFrameTemplate {
  Q_OBJECT
 public:
  explicit TUtilityFrameTemplate(QWidget* parent = nullptr);
  ~TUtilityFrameTemplate() override;

  // Empty while "Same As Input" is ticked: every input is then rewritten in place.
  QString GetOutputFileName(bool always = false) const override;
  std::vector<TPersistedControl> PersistedControls() const override;

 protected:
  // The area below the output box where the page puts its options.
  QWidget* OptionsArea() const;
  // The utility rule: at least one ticked item, and "Same As Input" or an output name.
  bool UtilityStartEnabled() const;
  // Copies the ticked inputs into the engine and the output name; false when none remains.
  bool CollectIntoEngine();
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  std::unique_ptr<Ui::UtilityFrameTemplate> utilityUi_;

 private:
  void AddFiles();
  void AddDirectory();
};

}  // namespace brenvik
