// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "ui/QtControlState.h"

namespace Ui {
class CleanOptionsFrame;
}

namespace brenvik {

class TListView;
struct TRecordOptions;

// The record options of "Clean Mail Lists": "Multi Column Support", "Break line after:" and the
// tabs "General", "Format" and "Reorder/Remove Fields". The Extract And Clean page shows one and
// the "Clean Options" dialog another; both carry the same control names, which is how their
// states are copied and persisted.
class TCleanOptionsFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TCleanOptionsFrame(QWidget* parent = nullptr);
  ~TCleanOptionsFrame() override;

  // The persisted controls of the frame.
  static std::vector<TPersistedControl> Controls();

  // Record options are edited only in clean mode, and all but "Multi Column Support" and
  // "Break line after:" only with multi-column support ticked.
  void SetCleanMode(bool clean);
  bool CleanMode() const noexcept { return clean_; }
  bool MultiColumn() const;
  void SetMultiColumn(bool multiColumn);

  // Puts the default values in (no stored state).
  void SetDefaults();
  // Copies the state of every control of `source` into the controls of the same names here.
  void CopyFrom(TCleanOptionsFrame& source);
  // The option interplay is suspended while states are applied (stored states are consistent;
  // applying them control by control would otherwise let one undo another).
  void SuspendInterplay(bool suspend) noexcept { interplaySuspended_ = suspend; }
  // Repairs a reorder list read from the settings (missing rows, numbers out of order).
  void NormalizeReorderList();

  // The record options as the controls set them (whether enabled or not). MultiColumn and the
  // file-name column are the page's business and are left alone.
  void ReadOptions(TRecordOptions& options) const;

  TListView* ReorderList() const;
  // Opens "Move field" for a row of the reorder list and applies the choice.
  void EditReorderRow(int row);
  // Removes a row of the reorder list (its "To" becomes "Remove").
  void RemoveReorderRow(int row);

 signals:
  // "Multi Column Support" was ticked or unticked (the page reacts to it).
  void MultiColumnToggled();

 private:
  void WireInterplay();
  void UpdateEnabling();
  void ShowReorderMenu(const QPoint& position);
  std::vector<int> ReorderPositions() const;
  void SetReorderPositions(const std::vector<int>& positions);
  void ApplyReorderPosition(int row, int target);

  std::unique_ptr<Ui::CleanOptionsFrame> ui_;
  bool clean_ = false;
  bool interplaySuspended_ = false;
};

}  // namespace brenvik
