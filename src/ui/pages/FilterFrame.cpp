// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/FilterFrame.h"

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "engine/io/NamePattern.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "listops/FilterPatterns.h"
#include "ui/NumberText.h"
#include "ui/PackageTranslator.h"
#include "ui/QtText.h"
#include "ui/dialogs/HelpTextWindow.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"
#include "ui_FilterFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

namespace {

// The second filter list's children get their own names, so that both lists can be found and
// persisted by name.
void RenameChildren(TFilterListBox& box, const QString& suffix) {
  // Names that are not found are skipped. Each one that is found gets the suffix, so lvFilters
  // becomes lvFilters2, matching the name in PersistedControls.
  for (const char* name : {"txtAddFilter", "btnAddFilter", "lvFilters", "btnLoadFilters", "btnSaveFilters",
                           "btnRemoveAllFilters"}) {
    if (QObject* child = box.findChild<QObject*>(QString::fromLatin1(name)))
      child->setObjectName(QString::fromLatin1(name) + suffix);
  }
}

QString PatternSyntaxText() {
  // The help lines are translated under the frame's class name as context; the empty strings keep
  // blank lines between the sections.
  return TranslateLines(
      TFilterFrame::staticMetaObject.className(),
      {"Each entry is a search string or a regular expression, tested without regard to case "
       "(expressions: as their flags say).",
       "", "^text - the tested text starts with \"text\"", "text$ - the tested text ends with \"text\"",
       "^text$ - the tested text is \"text\"", "text - \"text\" anywhere in the tested text",
       "//text - the string \"/text\" (an entry starting with one slash is an expression)",
       "/pattern/flags - a Perl-compatible regular expression between the first and the last slash; "
       "flags: i - ignore case, s - dot matches line breaks, m - multi-line",
       "",
       "An entry that starts with a slash needs a second slash. An expression that does not compile "
       "is skipped and its error written to the log."});
}

}  // namespace

TFrameClass TFilterFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Filter Addresses";
  frameClass.Caption = [] { return T(cFilterAddresses); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_FILTER_ADDR_BOOK";
  frameClass.Description = [] { return T(cFilterAddressesTooltip); };
  // Unlike the extract pages, this page names a help page in its registration.
  frameClass.HelpPage = "HTMLPage12.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TFilterFrame(owner); };
  return frameClass;
}

TFilterFrame::TFilterFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::FilterFrame>()) {
  setObjectName(QStringLiteral("FilterFrame"));
  // The options widget is parented to OptionsArea and then added to its layout, below the shared
  // input and output boxes.
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);
  // Only the second box is renamed, and before anything looks children up by name; the first box
  // keeps the plain names.
  RenameChildren(Strings(), QStringLiteral("2"));
  WireListView(Endings().List());
  WireListView(Strings().List());

  auto& base = *utilityUi_;
  // The page's input list holds the domain files; there is no in-place filtering.
  base.chkSameAsInput->setChecked(false);
  base.chkSameAsInput->hide();
  base.lblOutputFile->setText(tr("Output File Containing Specified Addresses Only:"));
  Properties.AddInputFilesTitle = tr("Add Domain File(s)");
  // These Properties entries tie the page's own edits and size labels to the base's file handling.
  // WireNameBox then connects each edit to its browse button.
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  Properties.InputFile2.Edit = ui_->txtStringsFileName;
  Properties.InputFile2.CheckBox = ui_->chkStringsFileName;
  Properties.InputFile2.DialogTitle = tr("Open Filter Strings File");
  Properties.RemovedFile.Edit = ui_->txtRejectFileName;
  Properties.RemovedFile.SizeLabel = ui_->lblRejectFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  WireNameBox(Properties.InputFile2, ui_->btnStringsFileName);
  WireNameBox(Properties.RemovedFile, ui_->btnRejectFile);
  // The "%d" in the label's text is replaced by the field limit, so the label and the check in
  // CollectFilter use the same number.
  ui_->lblFilterInFields->setText(ui_->lblFilterInFields->text().replace(
      QStringLiteral("%d"), QString::number(TFilterSettings::kMaxFields)));

  // Toggling rbKeepAddresses also covers the Remove choice, since switching between the two radio
  // buttons toggles both.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui_->rbKeepAddresses),
                                  static_cast<QAbstractButton*>(ui_->chkMultiColumnSupport),
                                  static_cast<QAbstractButton*>(ui_->chkStringsFileName)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
  // "In Whole Lines" and "In These Fields" exclude each other.
  connect(ui_->chkFilterInWholeLines, &QCheckBox::toggled, this, [this](bool on) {
    if (on) ui_->chkFilterInFields->setChecked(false);
  });
  connect(ui_->chkFilterInFields, &QCheckBox::toggled, this, [this](bool on) {
    if (on) ui_->chkFilterInWholeLines->setChecked(false);
  });
  // Every edit that the start rule reads re-runs the start check as the user types.
  for (QLineEdit* edit :
       {ui_->txtInputFileName, ui_->txtStringsFileName, ui_->txtFilterThreads, base.txtOutputFileName})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // Changes to either filter list can make or break the need for at least one criterion.
  for (TFilterListBox* box : {&Endings(), &Strings()})
    connect(box, &TFilterListBox::Changed, this, [this] { CheckStartEnabled(); });
  // The help window is built on the first click and reused after that.
  connect(ui_->btnSpecialCharacters, &QPushButton::clicked, this, [this] { SpecialCharacters()->show(); });
  // This replaces the base start rule with the page's own rule in UpdateStartEnabled.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  // Sets the initial titles, enabling and start state from the form's defaults.
  UpdateControls();
}

TFilterFrame::~TFilterFrame() = default;

QString TFilterFrame::GetCaption() const {
  return T(cFilterAddresses);
}
QString TFilterFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TFilterFrame::GetDescription() const {
  return T(cFilterAddressesTooltip);
}

TFilterListBox& TFilterFrame::Endings() const {
  return *ui_->boxFilters;
}
TFilterListBox& TFilterFrame::Strings() const {
  return *ui_->boxFilters2;
}

THelpTextWindow* TFilterFrame::SpecialCharacters() {
  // The window is created on the first request only; later calls return the same window.
  if (!specialCharacters_)
    specialCharacters_ = new THelpTextWindow(this, tr("Special Characters"), PatternSyntaxText(),
                                             QStringLiteral("lblPatternSyntax"));
  return specialCharacters_;
}

void TFilterFrame::UpdateControls() {
  const bool keep = ui_->rbKeepAddresses->isChecked();
  // With Keep chosen, the three group titles start with the Keep text; otherwise they start with
  // the Remove text.
  const QString verb = keep ? T(cKeep) : T(cRemove);
  utilityUi_->grpInput->setTitle(verb + " " + tr("Addresses From These Domains Only"));
  ui_->grpFilters->setTitle(verb + " " + tr("Addresses With These Endings"));
  ui_->grpFilters2->setTitle(verb + " " + tr("Addresses Containing These Strings"));
  const bool multiColumn = ui_->chkMultiColumnSupport->isChecked();
  // These field options are greyed out without multi-column support. CollectFilter also ignores
  // their ticks in that case.
  for (QWidget* control :
       {static_cast<QWidget*>(ui_->chkFilterInWholeLines), static_cast<QWidget*>(ui_->chkFilterInFields),
        static_cast<QWidget*>(ui_->lblFilterInFields), static_cast<QWidget*>(ui_->txtFilterInFields),
        static_cast<QWidget*>(ui_->chkAppendDomainColumns)})
    control->setEnabled(multiColumn);
  // Appending domain columns is offered only in keep mode; CollectFilter drops it in remove mode.
  ui_->chkAppendDomainColumns->setVisible(keep);
  CheckStartEnabled();
}

void TFilterFrame::UpdateStartEnabled() {
  const auto filled = [](const QLineEdit* edit) { return !edit->text().trimmed().isEmpty(); };
  const bool stringsFile = ui_->chkStringsFileName->isChecked();
  // At least one criterion is needed: a ticked domain file, ending or string, or the strings-file
  // option. With only an input and an output filled and nothing else, Start stays disabled.
  const bool anyCriterion = !utilityUi_->lvInputFiles->TakingPart().isEmpty() ||
                            !Endings().List().TakingPart().isEmpty() ||
                            !Strings().List().TakingPart().isEmpty() || stringsFile;
  SetStartEnabled(filled(ui_->txtInputFileName) && filled(utilityUi_->txtOutputFileName) && anyCriterion &&
                  (!stringsFile || filled(ui_->txtStringsFileName)) &&
                  !ui_->txtFilterThreads->text().isEmpty());
}

// These are object names found at runtime. lvFilters2 exists only because of RenameChildren.
std::vector<TPersistedControl> TFilterFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},
          {"lvInputFiles", TControlKind::ListView},
          {"chkAddAtPrefix", TControlKind::CheckBox},
          {"chkAddDotPrefix", TControlKind::CheckBox},
          {"lvFilters", TControlKind::ListView},
          {"lvFilters2", TControlKind::ListView},
          {"txtOutputFileName", TControlKind::Edit},
          {"chkAppendDomainColumns", TControlKind::CheckBox},
          {"chkMultiColumnSupport", TControlKind::CheckBox},
          {"chkFilterInWholeLines", TControlKind::CheckBox},
          {"chkFilterInFields", TControlKind::CheckBox},
          {"txtFilterInFields", TControlKind::Edit},
          {"txtRejectFileName", TControlKind::Edit},
          {"rbKeepAddresses", TControlKind::RadioButton},
          {"rbFilterAddresses", TControlKind::RadioButton},
          {"chkStringsFileName", TControlKind::CheckBox},
          {"txtStringsFileName", TControlKind::Edit},
          {"txtFilterThreads", TControlKind::Edit}};
}

void TFilterFrame::LoadDefaults() {
  TListView& domainFiles = *utilityUi_->lvInputFiles;
  // The domain-file list is emptied before the defaults are added, so defaults never pile onto old
  // entries.
  ClearList(domainFiles);
  // Only reference files that are there: a missing one would refuse every start.
  for (const char* name : kDefaultDomainFiles) {
    const TFileName file = ProgramDir() / name;
    if (FileExists(file)) AddListItem(domainFiles, Q(file.string()), true);
  }
  // The endings list is cleared and refilled from the default endings file when that file exists;
  // otherwise it stays empty.
  Endings().RemoveAll();
  const TFileName endings = ProgramDir() / kDefaultEndingsName;
  if (FileExists(endings)) {
    QStringList entries;
    for (const auto& entry : LoadListFile(endings.string())) entries << Q(entry);
    Endings().AddMissing(entries);
  }
}

void TFilterFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TUtilityFrameTemplate::LoadState(section, lines, found);
  utilityUi_->chkSameAsInput->setChecked(false);
  // Defaults are loaded only when no saved section was found, so saved empty lists stay empty.
  if (!found) LoadDefaults();
  UpdateControls();
}

bool TFilterFrame::CollectFilter(bool interactive) {
  TMailListUtils* engine = EngineObject();
  const QString threadsText = ui_->txtFilterThreads->text();
  const std::optional<int64_t> threads = ToInteger(threadsText);
  // Text that is not an integer refuses the start with its own message.
  if (!threads) {
    ReportStartError({}, NotANumberText(threadsText), interactive);
    return false;
  }
  // Each check before the assignment to engine->Filter returns early, so a refused start leaves
  // the engine's filter settings as they were.
  TFilterSettings settings;
  settings.Patterns = Strings().CheckedEntries();
  try {
    // ClassifyFilterEntries may throw EBrenvikError for the string entries; its text becomes the
    // start error.
    ClassifyFilterEntries(settings.Patterns);
  } catch (const EBrenvikError& error) {
    ReportStartError({}, Q(error.what()), interactive);
    return false;
  }
  // Domain files are optional; ticked ones that expand to no file refuse the start.
  std::vector<TInputFile> domainFiles;
  TListView& domainList = *utilityUi_->lvInputFiles;
  // The domain list is expanded only when something in it is ticked, so an empty list is allowed.
  if (!domainList.TakingPart().isEmpty() && !CollectInputFiles(domainList, domainFiles)) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return false;
  }
  for (const TInputFile& file : domainFiles) settings.DomainFiles.push_back(file.Name);
  settings.RemoveMode = ui_->rbFilterAddresses->isChecked();
  settings.MultiColumn = ui_->chkMultiColumnSupport->isChecked();
  // Both field modes need multi-column support; their ticks are ignored without it.
  settings.InWholeLines = settings.MultiColumn && ui_->chkFilterInWholeLines->isChecked();
  settings.InFields = settings.MultiColumn && ui_->chkFilterInFields->isChecked();
  // Field numbers equal to or above kMaxFields are dropped without a message.
  for (int field : TMailListUtils::ParseFieldListText(U(ui_->txtFilterInFields->text())).Fields)
    if (field < TFilterSettings::kMaxFields) settings.Fields.set(static_cast<size_t>(field));
  settings.Endings = Endings().CheckedEntries();
  settings.AtBoundary = ui_->chkAddAtPrefix->isChecked();
  settings.DotBoundary = ui_->chkAddDotPrefix->isChecked();
  settings.AppendDomainColumns = !settings.RemoveMode && ui_->chkAppendDomainColumns->isChecked();
  // The thread count is clamped: -5 becomes 0, and a count above kMaxThreads becomes kMaxThreads.
  settings.Threads = static_cast<int>(std::clamp<int64_t>(*threads, 0, TFilterSettings::kMaxThreads));
  engine->Filter = std::move(settings);
  // The strings file is used only when its box is ticked; otherwise an empty TFileName is stored.
  engine->FilterStringsFile =
      ui_->chkStringsFileName->isChecked() ? PathOf(ui_->txtStringsFileName->text().trimmed()) : TFileName();
  engine->InputFile = PathOf(GetInputFileName());
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->RemovedFile = PathOf(GetRemovedFileName());
  return true;
}

bool TFilterFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // A null engine returns false with no message of its own, while a CollectFilter failure has
  // already reported its error.
  if (!engine || !CollectFilter(interactive)) return false;
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->FilterAddresses(worker, owner); });
  return true;
}

}  // namespace brenvik
