// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtControlState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ui/widgets/ActionBar.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {

namespace {

// The size is passed explicitly, so the whole byte string is converted, including any embedded NUL
// bytes.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

}  // namespace

// THolder derives from both TAdapterBase, which has a virtual destructor, and the adapter. That
// lets adapters_ own adapters of any type through one unique_ptr type. The adapter lives on the
// heap, and moving the unique_ptr does not move it, so the returned reference stays valid for this
// object's whole lifetime.
template <class TAdapter, class... TArgs>
TAdapter& TQtStateControls::MakeAdapter(TArgs&&... args) {
  struct THolder : TAdapterBase, TAdapter {
    explicit THolder(TArgs&&... a) : TAdapter(std::forward<TArgs>(a)...) {}
  };
  auto holder = std::make_unique<THolder>(std::forward<TArgs>(args)...);
  TAdapter& adapter = *holder;
  adapters_.push_back(std::move(holder));
  return adapter;
}

namespace {

class TLineEditText : public ITextState {
 public:
  explicit TLineEditText(QLineEdit* edit) : edit_(edit) {}
  std::string Text() const override { return ToUtf8(edit_->text()); }
  void SetText(const std::string& text) override { edit_->setText(FromUtf8(text)); }

 private:
  QLineEdit* edit_;
};

class TMemoText : public ITextState {
 public:
  explicit TMemoText(QPlainTextEdit* memo) : memo_(memo) {}
  std::string Text() const override {
    // The format stores a memo's lines joined by CR LF.
    return ToUtf8(memo_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
  }
  void SetText(const std::string& text) override {
    // This reverses the CR LF joining of Text(); a lone CR is left as it is.
    memo_->setPlainText(FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }

 private:
  QPlainTextEdit* memo_;
};

class TButtonCheck : public ICheckState {
 public:
  explicit TButtonCheck(QAbstractButton* button) : button_(button) {}
  bool Checked() const override { return button_->isChecked(); }
  void SetChecked(bool checked) override { button_->setChecked(checked); }

 private:
  QAbstractButton* button_;
};

class TComboItems : public IComboState {
 public:
  explicit TComboItems(QComboBox* combo) : combo_(combo) {}
  std::vector<std::string> Items() const override {
    std::vector<std::string> items;
    // Every item's text is read in list order.
    for (int i = 0; i < combo_->count(); ++i) items.push_back(ToUtf8(combo_->itemText(i)));
    return items;
  }
  void SetItems(const std::vector<std::string>& items) override {
    // The whole list is replaced, so any earlier selection is lost; set the index again afterwards
    // with SetItemIndex.
    combo_->clear();
    for (const auto& item : items) combo_->addItem(FromUtf8(item));
  }
  int ItemIndex() const override { return combo_->currentIndex(); }
  void SetItemIndex(int index) override { combo_->setCurrentIndex(index); }

 private:
  QComboBox* combo_;
};

class TSpinValue : public IIntegerState {
 public:
  explicit TSpinValue(QSpinBox* spin) : spin_(spin) {}
  int Value() const override { return spin_->value(); }
  void SetValue(int value) override { spin_->setValue(value); }

 private:
  QSpinBox* spin_;
};

class TTabValue : public IIntegerState {
 public:
  explicit TTabValue(QTabWidget* tabs) : tabs_(tabs) {}
  int Value() const override { return tabs_->currentIndex(); }
  void SetValue(int value) override {
    // An index outside the tabs is ignored and the current tab stays, e.g. 5 on a widget with 3
    // tabs does nothing.
    if (value >= 0 && value < tabs_->count()) tabs_->setCurrentIndex(value);
  }

 private:
  QTabWidget* tabs_;
};

class TBarValue : public IIntegerState {
 public:
  explicit TBarValue(TVExBar* bar) : bar_(bar) {}
  int Value() const override { return bar_->ActiveItemId(); }
  void SetValue(int value) override { bar_->SetActiveItemId(value); }

 private:
  TVExBar* bar_;
};

// The returned names appear in the Problems() messages; the final return covers a value outside
// the listed enumerators.
const char* KindName(TControlKind kind) {
  switch (kind) {
    case TControlKind::Edit:
      return "edit box";
    case TControlKind::Memo:
      return "memo";
    case TControlKind::CheckBox:
      return "check box";
    case TControlKind::RadioButton:
      return "radio button";
    case TControlKind::ComboBox:
      return "combo box";
    case TControlKind::UpDown:
      return "up-down";
    case TControlKind::ListView:
      return "list view";
    case TControlKind::PageControl:
      return "page control";
    case TControlKind::ActionBar:
      return "action bar";
  }
  return "control";
}

}  // namespace

TQtStateControls::TQtStateControls(QWidget& root, const std::vector<TPersistedControl>& controls) {
  for (const auto& control : controls) {
    const QString name = QString::fromLatin1(control.Name);
    // The root itself can be a persisted control when its object name matches. Otherwise findChild
    // searches all descendants and returns the first widget with that name.
    QWidget* widget = root.objectName() == name ? &root : root.findChild<QWidget*>(name);
    // The message depends on whether a widget was found, e.g. "Speed is not a combo box" when it
    // exists with another type, and "Speed is missing: expected a combo box" when it does not.
    const auto wrongKind = [&] {
      problems_.push_back(std::string(control.Name) + (widget ? " is not a " : " is missing: expected a ") +
                          KindName(control.Kind));
    };
    switch (control.Kind) {
      case TControlKind::Edit:
        // qobject_cast yields null for a null widget too, so a missing control and one of the
        // wrong type both reach wrongKind and are left out of set_.
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
          ITextState& text = MakeAdapter<TLineEditText>(edit);
          // Only edits and memos go into texts_, and only check boxes and radio buttons into
          // checks_; the other kinds are bound in set_ alone, so TextState and CheckState never
          // find them.
          texts_.emplace_back(control.Name, &text);
          set_.Emplace<TTextBinding>(control.Name, text);
        } else
          wrongKind();
        break;
      case TControlKind::Memo:
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
          ITextState& text = MakeAdapter<TMemoText>(memo);
          texts_.emplace_back(control.Name, &text);
          set_.Emplace<TTextBinding>(control.Name, text);
        } else
          wrongKind();
        break;
      case TControlKind::CheckBox:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
          ICheckState& check = MakeAdapter<TButtonCheck>(box);
          checks_.emplace_back(control.Name, &check);
          set_.Emplace<TCheckBinding>(control.Name, check);
        } else
          wrongKind();
        break;
      case TControlKind::RadioButton:
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
          // Radio buttons reuse the check box adapter, since both are QAbstractButton and keep
          // their state in isChecked.
          ICheckState& check = MakeAdapter<TButtonCheck>(radio);
          checks_.emplace_back(control.Name, &check);
          set_.Emplace<TCheckBinding>(control.Name, check);
        } else
          wrongKind();
        break;
      case TControlKind::ComboBox:
        if (auto* combo = qobject_cast<QComboBox*>(widget))
          set_.Emplace<TComboBinding>(control.Name, MakeAdapter<TComboItems>(combo));
        else
          wrongKind();
        break;
      case TControlKind::UpDown:
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
          set_.Add(MakeUpDownBinding(control.Name, MakeAdapter<TSpinValue>(spin)));
        else
          wrongKind();
        break;
      case TControlKind::ListView:
        if (auto* list = qobject_cast<TListView*>(widget))
          set_.Emplace<TListViewBinding>(control.Name, MakeAdapter<TListViewState>(*list));
        else
          wrongKind();
        break;
      case TControlKind::PageControl:
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
          set_.Add(MakePageControlBinding(control.Name, MakeAdapter<TTabValue>(tabs)));
        else
          wrongKind();
        break;
      case TControlKind::ActionBar:
        if (auto* bar = qobject_cast<TVExBar*>(widget))
          set_.Add(MakeActionBarBinding(control.Name, MakeAdapter<TBarValue>(bar)));
        else
          wrongKind();
        break;
    }
  }
}

// Members are destroyed in reverse order of declaration, so set_ and its bindings go before
// adapters_, which owns the adapters those bindings refer to.
TQtStateControls::~TQtStateControls() = default;

// This is a linear search. When a name is listed twice, the first binding wins; a control that was
// skipped as missing or of the wrong kind gives null.
ITextState* TQtStateControls::TextState(std::string_view name) const {
  for (const auto& [bound, state] : texts_)
    if (bound == name) return state;
  return nullptr;
}

ICheckState* TQtStateControls::CheckState(std::string_view name) const {
  for (const auto& [bound, state] : checks_)
    if (bound == name) return state;
  return nullptr;
}

}  // namespace brenvik
