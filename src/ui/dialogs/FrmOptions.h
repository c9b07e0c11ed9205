// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "settings/OptionsState.h"
#include "ui/QtControlState.h"

namespace Ui {
class FrmOptions;
}

namespace brenvik {

// The modal "Options" dialog. It edits the program's one TOptionsState (the main window's, whose
// stored values the engine reads): the widgets show the stored values when the dialog is made
// and again after Cancel, so a cancelled edit is forgotten; OK takes the values over through
// TOptionsState::TakeValues (its checks, warnings and the Temp Directory question, answered
// through Prompter()) and, when they are taken, saves the section to the settings file.
//
// The state keeps its own widget-free controls; the dialog copies between them and its widgets
// (bound through TQtStateControls adapters), so every rule about the values stays in the state.
class TFrmOptions : public QDialog {
  Q_OBJECT
 public:
  // `state` must outlive the dialog; `settingsFile` is written on OK.
  TFrmOptions(TOptionsState& state, TFileName settingsFile, QWidget* parent = nullptr);
  ~TFrmOptions() override;

  // The 19 persisted controls (name and kind) in their saving order.
  static const std::vector<TPersistedControl>& PersistedControls();

  // The widgets show the stored values; the sort-limit boxes are enabled unless "Auto Detect"
  // is ticked.
  void ShowStored();
  // OK: takes the values over; when taken, saves the settings file and closes with Accepted.
  // A refused value leaves the dialog open with the box at fault focused and selected.
  void accept() override;
  // Cancel or Escape: closes and forgets the edits.
  void reject() override;

 private:
  void AutoDetectClicked(bool checked);
  void UpdateSortLimitBoxes();
  void BrowseTempDirectory();
  void OpenHelp();
  void FocusControl(const std::string& name);

  std::unique_ptr<Ui::FrmOptions> ui_;
  TOptionsState& state_;
  TFileName settingsFile_;
  std::unique_ptr<TQtStateControls> bound_;
  TOptionControls widgets_;
};

}  // namespace brenvik
