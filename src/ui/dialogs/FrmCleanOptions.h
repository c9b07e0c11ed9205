// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace brenvik {

class TCleanOptionsFrame;

// "Clean Options": the record options of the page in a larger window. It starts with a copy of
// the page's options; "OK" copies them back, "Cnacel" or Escape leaves the page as it was.
class TFrmCleanOptions : public QDialog {
  Q_OBJECT
 public:
  TFrmCleanOptions(TCleanOptionsFrame& pageOptions, QWidget* parent = nullptr);

  TCleanOptionsFrame& Options() const noexcept { return *options_; }

 private:
  TCleanOptionsFrame& pageOptions_;
  TCleanOptionsFrame* options_;
};

}  // namespace brenvik
