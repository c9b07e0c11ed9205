// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/MiscUtilitiesFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "cleaning/ReplaceMacros.h"
#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/PackageTranslator.h"
#include "ui/QtText.h"
#include "ui_MiscUtilitiesFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

// A help dialog listing the special characters and macros. The dialog is made once by
// ShowSpecialChars and then reused.
TFrmSpecialChars::TFrmSpecialChars(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSpecialChars"));
  setWindowTitle(tr("Special Characters and Macros"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("lblSpecialChars"));
  text->setWordWrap(true);
  // Plain text keeps "<range>" from being read as markup.
  text->setTextFormat(Qt::PlainText);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Each line is translated on its own, with the class name as context. The empty entry keeps the
  // blank line between the two sections.
  text->setText(TranslateLines(
      staticMetaObject.className(),
      {"Special characters:", "^t - tab character", "^p - new line (CR LF)", "^r - carriage return (CR)",
       "^n - line feed (LF)", "^^ - the ^ character itself", "",
       "Macros:", "{%RND(<range>)%} - a random number from 0 to range - 1, new for every line.",
       "Example: {%RND(10)%}"}));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button emits rejected, which closes the dialog.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
}

// Registration record for the page; HelpPage here must match the help page the class reports.
TFrameClass TMiscUtilitiesFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Misc. Utilities";
  frameClass.Caption = [] { return T(cMiscUtilities); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_TOOLBOX";
  frameClass.Description = [] { return T(cMiscUtilitiesTooltip); };
  frameClass.HelpPage = "HTMLPage21.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TMiscUtilitiesFrame(owner); };
  return frameClass;
}

TMiscUtilitiesFrame::TMiscUtilitiesFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::MiscUtilitiesFrame>()) {
  setObjectName(QStringLiteral("MiscUtilitiesFrame"));
  // The options widget is built inside the template's options area and added to that area's
  // layout.
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);
  // Fills the combo with 1..kMaxFields, so index i means i + 1 fields. CopyIntoEngine relies on
  // this.
  for (int fields = 1; fields <= kMaxFields; ++fields) ui_->cmbMinFields->addItem(QString::number(fields));
  // Binds the other-lines name box to the MiscFile slot, with chkSaveOthers as its check box, so
  // GetMiscFileName reads it.
  Properties.MiscFile.Edit = ui_->txtOtherLinesFile;
  Properties.MiscFile.SizeLabel = ui_->lblOtherLinesFileSize;
  Properties.MiscFile.CheckBox = ui_->chkSaveOthers;
  Properties.MiscFile.DialogTitle = tr("Save Other Lines To File");
  WireNameBox(Properties.MiscFile, ui_->btnOtherLinesFile);

  // Only the button turning on calls ModeChosen, so a switch between modes runs it once, not again
  // for the button turned off.
  for (QRadioButton* mode : {ui_->rbExtractUsernames, ui_->rbExtractDomains, ui_->rbExtractFields,
                             ui_->rbCalculateHash, ui_->rbAddPrefix, ui_->rbAddExtension, ui_->rbReplace,
                             ui_->rbExtractLines, ui_->rbToCRLF, ui_->rbToCR, ui_->rbToLF})
    connect(mode, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ModeChosen();
    });
  // These boxes decide which dependent controls are enabled, so each toggle re-runs
  // UpdateControls.
  for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
           ui_->chkSort, ui_->chkSalt, ui_->chkSaveOthers, ui_->chkModifyFields, ui_->chkMultiColumnSupport})
    connect(box, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
  for (QLineEdit* edit :
       {ui_->txtExtractFields, ui_->txtPrefix, ui_->txtExtension, ui_->txtSearch, ui_->txtModifyFields})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // The replace kind decides whether the search edit is shown.
  connect(ui_->cmbReplaceKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  connect(ui_->btnSpecialChars, &QPushButton::clicked, this, [this] { ShowSpecialChars(); });
  connect(utilityUi_->chkSameAsInput, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  // Applies the starting mode's rules before any state is loaded.
  ModeChosen();
}

TMiscUtilitiesFrame::~TMiscUtilitiesFrame() = default;

QString TMiscUtilitiesFrame::GetCaption() const {
  return T(cMiscUtilities);
}
QString TMiscUtilitiesFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TMiscUtilitiesFrame::GetDescription() const {
  return T(cMiscUtilitiesTooltip);
}

// Groups the modes. The four extract buttons give Extract; the three line-break buttons give
// ConvertLineBreaks. Everything else, including Add Prefix, Add Extension, Replace, Extract Lines
// and no button checked, falls to Replace.
TMiscOperation TMiscUtilitiesFrame::Operation() const {
  if (ui_->rbExtractUsernames->isChecked() || ui_->rbExtractDomains->isChecked() ||
      ui_->rbExtractFields->isChecked() || ui_->rbCalculateHash->isChecked())
    return TMiscOperation::Extract;
  if (ui_->rbToCRLF->isChecked() || ui_->rbToCR->isChecked() || ui_->rbToLF->isChecked())
    return TMiscOperation::ConvertLineBreaks;
  return TMiscOperation::Replace;
}

// Maps the checked button to its mode constant, with usernames as the fallback. Replace adds the
// combo index to miscReplaceText, so the replace constants must run consecutively in the combo's
// order. Example: index 2 gives miscReplaceText + 2.
int TMiscUtilitiesFrame::Mode() const {
  const auto& ui = *ui_;
  if (ui.rbExtractDomains->isChecked()) return miscExtractDomains;
  if (ui.rbExtractFields->isChecked()) return miscExtractFields;
  if (ui.rbCalculateHash->isChecked()) return miscCalculateHash;
  if (ui.rbAddPrefix->isChecked()) return miscAddPrefix;
  if (ui.rbAddExtension->isChecked()) return miscAddExtension;
  if (ui.rbReplace->isChecked()) return miscReplaceText + ui.cmbReplaceKind->currentIndex();
  if (ui.rbExtractLines->isChecked()) return miscExtractLines;
  if (ui.rbToCRLF->isChecked()) return miscToCRLF;
  if (ui.rbToCR->isChecked()) return miscToCR;
  if (ui.rbToLF->isChecked()) return miscToLF;
  return miscExtractUsernames;
}

void TMiscUtilitiesFrame::ModeChosen() {
  // The extract modes need an output of their own; fields and line counting read records.
  if (Operation() == TMiscOperation::Extract) utilityUi_->chkSameAsInput->setChecked(false);
  // Fields and Extract Lines tick multi-column; UpdateControls then locks the box for these record
  // modes.
  if (ui_->rbExtractFields->isChecked() || ui_->rbExtractLines->isChecked())
    ui_->chkMultiColumnSupport->setChecked(true);
  UpdateControls();
}

void TMiscUtilitiesFrame::UpdateControls() {
  auto& ui = *ui_;
  const TMiscOperation operation = Operation();
  const int mode = Mode();
  const bool extract = operation == TMiscOperation::Extract;
  // replacing covers the Replace-group modes whose constant is at most miscReplaceRegex. Sorting
  // is offered for these and for every extract mode.
  const bool replacing = operation == TMiscOperation::Replace && mode <= miscReplaceRegex;
  const bool sortable = extract || replacing;
  const bool sort = sortable && ui.chkSort->isChecked();
  const bool hash = extract && mode == miscCalculateHash;
  // Extract Lines is in the Replace group, so it is told apart by its mode.
  const bool extractLines = operation == TMiscOperation::Replace && mode == miscExtractLines;

  // Extract modes always write a separate output: ModeChosen unticks Same As Input and the box is
  // locked here.
  utilityUi_->chkSameAsInput->setEnabled(!extract);
  ui.txtExtractFields->setEnabled(extract && mode == miscExtractFields);
  for (QWidget* widget : std::initializer_list<QWidget*>{ui.cmbHashType, ui.chk0xPrefix, ui.lblOutputFormat,
                                                         ui.cmbOutputFormat, ui.chkSalt})
    widget->setEnabled(hash);
  ui.txtSalt->setEnabled(hash && ui.chkSalt->isChecked());
  ui.txtPrefix->setEnabled(ui.rbAddPrefix->isChecked());
  ui.txtExtension->setEnabled(ui.rbAddExtension->isChecked());
  const bool replace = ui.rbReplace->isChecked();
  for (QWidget* widget :
       std::initializer_list<QWidget*>{ui.cmbReplaceKind, ui.txtSearch, ui.lblReplaceWith, ui.txtReplaceWith})
    widget->setEnabled(replace);
  // The search edit is hidden only for the Blanks kind. The combo index is compared with the
  // offset of miscReplaceBlanks from miscReplaceText, the same arithmetic Mode uses.
  ui.txtSearch->setVisible(ui.cmbReplaceKind->currentIndex() != miscReplaceBlanks - miscReplaceText);
  ui.cmbMinFields->setEnabled(extractLines);
  ui.lblOrMoreFields->setEnabled(extractLines);
  ui.chkSaveOthers->setEnabled(extractLines);
  ui.txtOtherLinesFile->setEnabled(extractLines && ui.chkSaveOthers->isChecked());
  // The browse button follows its edit's enabled state.
  ui.btnOtherLinesFile->setEnabled(ui.txtOtherLinesFile->isEnabled());

  ui.chkSort->setEnabled(sortable);
  // Removing duplicates and sorting by domain both need sorting. Domain sorting also needs
  // replacing or Extract Fields.
  ui.chkRemoveDuplicates->setEnabled(sort);
  ui.chkSortByDomain->setEnabled(sort && (replacing || mode == miscExtractFields));
  // Ticked and locked where the utility works on records.
  const bool records = (extract && mode == miscExtractFields) || extractLines;
  // Disabled for line-break conversion and for the record modes, where ModeChosen has already
  // ticked it.
  ui.chkMultiColumnSupport->setEnabled(operation != TMiscOperation::ConvertLineBreaks && !records);
  ui.chkModifyFields->setVisible(replacing);
  ui.txtModifyFields->setVisible(replacing);
  // Modify Fields is shown only when replacing and is usable only without sorting. Its edit also
  // needs the box ticked.
  ui.chkModifyFields->setEnabled(replacing && !sort);
  ui.txtModifyFields->setEnabled(ui.chkModifyFields->isEnabled() && ui.chkModifyFields->isChecked());
  CheckStartEnabled();
}

// Starts from the template's rule. Each chosen mode that needs text then blocks Start while its
// edit is empty. Unlike Join Lists, spaces count as text. Example: Add Prefix with an empty prefix
// is disabled.
void TMiscUtilitiesFrame::UpdateStartEnabled() {
  const auto& ui = *ui_;
  const auto empty = [](const QLineEdit* edit) { return edit->text().isEmpty(); };
  bool ready = UtilityStartEnabled();
  if (ui.rbExtractFields->isChecked() && empty(ui.txtExtractFields)) ready = false;
  if (ui.rbAddPrefix->isChecked() && empty(ui.txtPrefix)) ready = false;
  if (ui.rbAddExtension->isChecked() && empty(ui.txtExtension)) ready = false;
  // Blanks need no search text: its edit is hidden then.
  if (ui.rbReplace->isChecked() && Mode() != miscReplaceBlanks && empty(ui.txtSearch)) ready = false;
  // A modify-field list is required only while its box is usable, ticked and visible, the same
  // test CopyIntoEngine uses.
  if (ui.chkModifyFields->isEnabled() && ui.chkModifyFields->isChecked() && !ui.chkModifyFields->isHidden() &&
      empty(ui.txtModifyFields))
    ready = false;
  SetStartEnabled(ready);
}

void TMiscUtilitiesFrame::ShowSpecialChars() {
  // The dialog is created once, with the page as parent. The Qt::Window flag makes it a separate
  // top-level window, and show plus raise bring it forward on every click.
  if (!specialChars_) specialChars_ = new TFrmSpecialChars(this);
  specialChars_->setWindowFlag(Qt::Window);
  specialChars_->show();
  specialChars_->raise();
}

std::vector<TPersistedControl> TMiscUtilitiesFrame::PersistedControls() const {
  // The template's controls come first, then this page's.
  auto controls = TUtilityFrameTemplate::PersistedControls();
  // The mode buttons come last: choosing one may tick the boxes it needs.
  controls.insert(controls.end(), {{"txtExtractFields", TControlKind::Edit},
                                   {"cmbHashType", TControlKind::ComboBox},
                                   {"chk0xPrefix", TControlKind::CheckBox},
                                   {"cmbOutputFormat", TControlKind::ComboBox},
                                   {"chkSalt", TControlKind::CheckBox},
                                   {"txtSalt", TControlKind::Edit},
                                   {"txtPrefix", TControlKind::Edit},
                                   {"txtExtension", TControlKind::Edit},
                                   {"cmbReplaceKind", TControlKind::ComboBox},
                                   {"txtSearch", TControlKind::Edit},
                                   {"txtReplaceWith", TControlKind::Edit},
                                   {"cmbMinFields", TControlKind::ComboBox},
                                   {"chkSaveOthers", TControlKind::CheckBox},
                                   {"txtOtherLinesFile", TControlKind::Edit},
                                   {"chkSort", TControlKind::CheckBox},
                                   {"chkRemoveDuplicates", TControlKind::CheckBox},
                                   {"chkSortByDomain", TControlKind::CheckBox},
                                   {"chkMultiColumnSupport", TControlKind::CheckBox},
                                   {"chkModifyFields", TControlKind::CheckBox},
                                   {"txtModifyFields", TControlKind::Edit},
                                   {"rbExtractUsernames", TControlKind::RadioButton},
                                   {"rbExtractDomains", TControlKind::RadioButton},
                                   {"rbExtractFields", TControlKind::RadioButton},
                                   {"rbCalculateHash", TControlKind::RadioButton},
                                   {"rbAddPrefix", TControlKind::RadioButton},
                                   {"rbAddExtension", TControlKind::RadioButton},
                                   {"rbReplace", TControlKind::RadioButton},
                                   {"rbExtractLines", TControlKind::RadioButton},
                                   {"rbToCRLF", TControlKind::RadioButton},
                                   {"rbToCR", TControlKind::RadioButton},
                                   {"rbToLF", TControlKind::RadioButton}});
  return controls;
}

void TMiscUtilitiesFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  // When no saved section is found, the defaults are set. ModeChosen then applies the Extract
  // Usernames rules, unticking Same As Input.
  TUtilityFrameTemplate::LoadState(section, lines, found);
  if (!found) {
    ui_->rbExtractUsernames->setChecked(true);
    ui_->chkSort->setChecked(true);
    ui_->chkRemoveDuplicates->setChecked(true);
    ui_->chkSortByDomain->setChecked(false);
    ui_->chkMultiColumnSupport->setChecked(false);
    ui_->cmbHashType->setCurrentIndex(0);
    ui_->cmbOutputFormat->setCurrentIndex(0);
    ui_->cmbMinFields->setCurrentIndex(0);
    ModeChosen();
  }
  // Re-syncs all dependent controls whether state was loaded or defaulted.
  UpdateControls();
}

// Resets engine.Misc to a fresh TMiscSettings before filling it. The engine-wide DuplicateMode,
// SortByDomain, MultiColumn and SortByColumn are also overwritten. A box that is ticked but
// disabled by the current mode counts as off, because isEnabled is tested too.
void TMiscUtilitiesFrame::CopyIntoEngine(TMailListUtils& engine) const {
  const auto& ui = *ui_;
  TMiscSettings& misc = engine.Misc;
  misc = TMiscSettings();
  misc.Mode = Mode();
  misc.Sort = ui.chkSort->isEnabled() && ui.chkSort->isChecked();
  // DuplicateMode is 1 only when sorting is on and Remove Duplicates is ticked; otherwise 0.
  engine.DuplicateMode = misc.Sort && ui.chkRemoveDuplicates->isChecked() ? 1 : 0;
  engine.SortByDomain = ui.chkSortByDomain->isEnabled() && ui.chkSortByDomain->isChecked();
  // Multi-column never applies to line-break conversion, even if the box stays ticked.
  engine.MultiColumn =
      ui.chkMultiColumnSupport->isChecked() && Operation() != TMiscOperation::ConvertLineBreaks;
  engine.SortByColumn = 0;
  // The field list, hash kind, salt, hex prefix and output format are copied whatever the mode.
  misc.ExtractFieldList = U(ui.txtExtractFields->text());
  misc.HashKind = ui.cmbHashType->currentIndex();
  misc.Salt = ui.chkSalt->isChecked() ? U(ui.txtSalt->text()) : std::string();
  misc.HexPrefix = ui.chk0xPrefix->isChecked();
  misc.OutputFormat = ui.cmbOutputFormat->currentIndex();
  // Prefix, extension, replacement and search text pass through ExpandSpecialCharacters, so
  // sequences such as ^t become real characters. The search text is also kept unexpanded as
  // ReplacePattern.
  if (ui.rbAddPrefix->isChecked()) misc.ReplaceText = ExpandSpecialCharacters(U(ui.txtPrefix->text()));
  if (ui.rbAddExtension->isChecked()) misc.ReplaceText = ExpandSpecialCharacters(U(ui.txtExtension->text()));
  if (ui.rbReplace->isChecked()) {
    misc.ReplaceText = ExpandSpecialCharacters(U(ui.txtReplaceWith->text()));
    misc.SearchText = ExpandSpecialCharacters(U(ui.txtSearch->text()));
    misc.ReplacePattern = U(ui.txtSearch->text());
  }
  if (ui.chkModifyFields->isEnabled() && ui.chkModifyFields->isChecked() && !ui.chkModifyFields->isHidden())
    misc.ModifyFieldList = U(ui.txtModifyFields->text());
  // Combo index 0 means 1 field, matching the fill loop in the constructor.
  misc.MinFields = ui.cmbMinFields->currentIndex() + 1;
  // The other-lines name is always copied; its check box and enabled state are not tested here.
  misc.OtherLinesFile = PathOf(GetMiscFileName());
}

bool TMiscUtilitiesFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // A missing engine and a failed input collection are reported alike, as a missing input file.
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  // Settings must be in the engine before StartAction hands it to the worker.
  CopyIntoEngine(*engine);
  // Operation picks one of the three engine routines; each lambda captures the engine pointer.
  switch (Operation()) {
    case TMiscOperation::Extract:
      StartAction(thread, inThread,
                  [engine](TMLThread* worker, IProcessOwner* owner) { engine->MiscExtract(worker, owner); });
      break;
    case TMiscOperation::Replace:
      StartAction(thread, inThread,
                  [engine](TMLThread* worker, IProcessOwner* owner) { engine->MiscReplace(worker, owner); });
      break;
    case TMiscOperation::ConvertLineBreaks:
      StartAction(thread, inThread, [engine](TMLThread* worker, IProcessOwner* owner) {
        engine->MiscConvertLineBreaks(worker, owner);
      });
      break;
  }
  return true;
}

}  // namespace brenvik
