// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "ui/pages/UtilityFrameTemplate.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace brenvik {

// Base of the pages that work on a master list (Merge E-Mail Lists, Remove Addresses): the
// utility page's input list and output name, without "Same As Input", with the page's own
// controls (master name and options) between them, and the list commands Select All,
// Unselect All, Remove All and View File. Move Up / Move Down are enabled only for a single
// selected item that can move that way.
class TMasterListFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  explicit TMasterListFrame(QWidget* parent = nullptr);

 protected:
  // Puts the page's controls below the input list and titles the input and output groups.
  void SetPageArea(QWidget* area, const QString& inputTitle, const QString& outputTitle);
  // Wires the master name box of the page.
  void SetMasterBox(QLineEdit* edit, QLabel* sizeLabel, QAbstractButton* browse);
  // The master name (pattern-expanded) as a file name.
  TFileName MasterFileName() const;

 private:
  void UpdateMoveButtons();
  void ViewSelectedFile();
};

}  // namespace brenvik
