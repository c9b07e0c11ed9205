// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/ControlState.h"

namespace brenvik {

// The kinds of persisted controls and the Qt widgets that play them.
enum class TControlKind {
  Edit,         // QLineEdit
  Memo,         // QPlainTextEdit
  CheckBox,     // QCheckBox
  RadioButton,  // QRadioButton
  ComboBox,     // QComboBox
  UpDown,       // QSpinBox
  ListView,     // TListView
  PageControl,  // QTabWidget
  ActionBar,    // TVExBar
};

// One persisted control of a page: its object name and kind.
struct TPersistedControl {
  const char* Name;
  TControlKind Kind;
};

// Binds the persisted controls of a widget tree to the control-state format. A control that is
// missing or of another kind than listed is reported by Problems() (the page tests fail on it)
// and skipped.
class TQtStateControls {
 public:
  TQtStateControls(QWidget& root, const std::vector<TPersistedControl>& controls);
  ~TQtStateControls();
  TQtStateControls(const TQtStateControls&) = delete;
  TQtStateControls& operator=(const TQtStateControls&) = delete;

  TStateControlSet& Set() noexcept { return set_; }
  const std::vector<std::string>& Problems() const noexcept { return problems_; }
  // The adapter of the bound edit box or memo / check box or radio button `name`, for models
  // that work on the widget-free interfaces themselves; null when no such control was bound.
  ITextState* TextState(std::string_view name) const;
  ICheckState* CheckState(std::string_view name) const;

 private:
  struct TAdapterBase {
    virtual ~TAdapterBase() = default;
  };
  template <class TAdapter, class... TArgs>
  TAdapter& MakeAdapter(TArgs&&... args);

  std::vector<std::unique_ptr<TAdapterBase>> adapters_;
  std::vector<std::pair<std::string, ITextState*>> texts_;
  std::vector<std::pair<std::string, ICheckState*>> checks_;
  TStateControlSet set_;
  std::vector<std::string> problems_;
};

}  // namespace brenvik
