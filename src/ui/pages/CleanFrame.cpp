// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/CleanFrame.h"

#include <QDate>
#include <QLocale>
#include <QSignalBlocker>
#include <QTime>
#include <algorithm>
#include <cstring>

#include "cleaning/DomainTables.h"
#include "cleaning/actions/OdbcSource.h"
#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmCleanOptions.h"
#include "ui/dialogs/FrmCountryDomains.h"
#include "ui/dialogs/FrmQueryResult.h"
#include "ui/pages/CleanOptionsFrame.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/InputListView.h"
#include "ui_CleanFrame.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

namespace {

// Converted dates are written in the system's short date format, with the time of day when it
// is not midnight.
std::string SystemDateText(const TDateTime& date) {
  // A date of 14:05:00 gives the short date followed by " 14:05:00"; at midnight only the short
  // date is written.
  const QLocale locale = QLocale::system();
  QString text = locale.toString(QDate(date.Year, date.Month, date.Day), QLocale::ShortFormat);
  if (!date.IsMidnight())
    text +=
        QLatin1Char(' ') + QTime(date.Hour, date.Minute, date.Second).toString(QStringLiteral("hh:mm:ss"));
  return U(text);
}

}  // namespace

// The caption, group and description are lambdas so each is looked up in the current language when
// asked for; the titles and icon must match this page's overrides.
TFrameClass TCleanFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Extract And Clean";
  frameClass.Caption = [] { return T(cExtractAndClean); };
  frameClass.GroupName = [] { return T(cCoreTools); };
  frameClass.IconName = "IDI_FIND_IN_BOOK";
  frameClass.Description = [] { return T(cExtractAndCleanTooltip); };
  frameClass.HelpPage = "HTMLPage8.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TCleanFrame(owner); };
  return frameClass;
}

// The cleaning controls are built into a child widget placed inside the template's options area,
// and the record-options frame is put first in the Records tab.
TCleanFrame::TCleanFrame(QWidget* parent)
    : TUtilityFrameTemplate(parent), ui_(std::make_unique<Ui::CleanFrame>()) {
  setObjectName(QStringLiteral("CleanFrame"));
  auto* options = new QWidget(OptionsArea());
  ui_->setupUi(options);
  OptionsArea()->layout()->addWidget(options);
  recordOptions_ = new TCleanOptionsFrame(ui_->tsRecords);
  ui_->layRecords->insertWidget(0, recordOptions_);
  // Switching multi-column mode in the record options changes which controls are enabled, so it
  // re-runs UpdateEnabling.
  connect(recordOptions_, &TCleanOptionsFrame::MultiColumnToggled, this, [this] { UpdateEnabling(); });
  connect(ui_->btnCleanOptions, &QPushButton::clicked, this, [this] { OpenCleanOptions(); });
  // The output is always a file of its own: the inputs are never rewritten in place.
  utilityUi_->chkSameAsInput->setChecked(false);
  utilityUi_->chkSameAsInput->setVisible(false);

  // The rejected and removed output files each have a tick box, name edit, size label and browse
  // button, handled through the template's file slots.
  Properties.RejectedFile.Edit = ui_->txtRejectedFileName;
  Properties.RejectedFile.CheckBox = ui_->chkSaveRejected;
  Properties.RejectedFile.SizeLabel = ui_->lblRejectedFileSize;
  Properties.RemovedFile.Edit = ui_->txtRemovedFileName;
  Properties.RemovedFile.CheckBox = ui_->chkSaveRemoved;
  Properties.RemovedFile.SizeLabel = ui_->lblRemovedFileSize;
  WireNameBox(Properties.RejectedFile, ui_->btnRejectedFile);
  WireNameBox(Properties.RemovedFile, ui_->btnRemovedFile);

  // Each of these toggles gates other controls, so every one re-runs UpdateEnabling, which also
  // re-checks the Start button.
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(ui_->rbExtractMode), static_cast<QAbstractButton*>(ui_->rbCleanMode),
        static_cast<QAbstractButton*>(ui_->chkSort), static_cast<QAbstractButton*>(ui_->chkSortByDomain),
        static_cast<QAbstractButton*>(ui_->chkRemoveSmallDomains),
        static_cast<QAbstractButton*>(ui_->chkSaveRemoved),
        static_cast<QAbstractButton*>(ui_->chkSaveRejected), static_cast<QAbstractButton*>(ui_->chkMaxLength),
        static_cast<QAbstractButton*>(ui_->chkRejectRegexp), static_cast<QAbstractButton*>(ui_->chkSkipChars),
        static_cast<QAbstractButton*>(ui_->chkAppendFilename)})
    connect(button, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
  // The source tab, connection string and SQL text all take part in the ODBC start rule, so a
  // change to any of them re-checks Start.
  connect(ui_->pgSource, &QTabWidget::currentChanged, this, [this] { CheckStartEnabled(); });
  connect(ui_->txtConnectionString, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  connect(ui_->memSQL, &QPlainTextEdit::textChanged, this, [this] { CheckStartEnabled(); });
  // Choosing a table rewrites the table name and the SQL text through TableChosen.
  connect(ui_->cbTable, &QComboBox::currentTextChanged, this, [this] { TableChosen(); });
  connect(ui_->btnBrowseConnection, &QPushButton::clicked, this, [this] { BrowseDatabase(); });
  connect(ui_->btnExecuteSQL, &QPushButton::clicked, this, [this] { ExecuteSql(); });
  connect(ui_->btnEditCountryDomains, &QPushButton::clicked, this, [this] { EditCountryDomains(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
  UpdateEnabling();
}

TCleanFrame::~TCleanFrame() = default;

QString TCleanFrame::GetCaption() const {
  return T(cExtractAndClean);
}
QString TCleanFrame::GetGroupName() const {
  return T(cCoreTools);
}
QString TCleanFrame::GetDescription() const {
  return T(cExtractAndCleanTooltip);
}

// The ODBC source counts only in extract mode with the ODBC tab current; in clean mode the tab is
// hidden, so this is false.
bool TCleanFrame::OdbcSourceShown() const {
  return ui_->rbExtractMode->isChecked() && ui_->pgSource->currentWidget() == ui_->tsOdbc;
}

// In clean mode the current tab is moved off ODBC before that tab is hidden, so a hidden page
// never stays current.
void TCleanFrame::UpdateEnabling() {
  auto& ui = *ui_;
  const bool clean = ui.rbCleanMode->isChecked();
  // The ODBC source exists only in extract mode; clean mode reads files.
  const int odbcIndex = ui.pgSource->indexOf(ui.tsOdbc);
  if (clean && ui.pgSource->currentIndex() == odbcIndex) ui.pgSource->setCurrentWidget(ui.tsFiles);
  ui.pgSource->setTabVisible(odbcIndex, !clean);
  ui.pgSource->setTabEnabled(odbcIndex, !clean);

  recordOptions_->SetCleanMode(clean);
  ui.btnCleanOptions->setEnabled(clean);

  // The sort options form a chain: duplicates and sort-by-domain need Sort; removing small domains
  // needs sort-by-domain; the count, mode and removed-file tick need that; the removed-file name
  // needs all of them.
  const bool sort = ui.chkSort->isChecked();
  ui.chkRemoveDuplicates->setEnabled(sort);
  ui.chkSortByDomain->setEnabled(sort);
  const bool small = sort && ui.chkSortByDomain->isChecked();
  ui.chkRemoveSmallDomains->setEnabled(small);
  const bool thinning = small && ui.chkRemoveSmallDomains->isChecked();
  ui.txtSmallDomainCount->setEnabled(thinning);
  ui.cbSmallDomainMode->setEnabled(thinning);
  ui.chkSaveRemoved->setEnabled(thinning);
  const bool removed = thinning && ui.chkSaveRemoved->isChecked();
  ui.txtRemovedFileName->setEnabled(removed);
  ui.btnRemovedFile->setEnabled(removed);
  ui.txtRejectedFileName->setEnabled(ui.chkSaveRejected->isChecked());
  ui.btnRejectedFile->setEnabled(ui.chkSaveRejected->isChecked());
  ui.txtRejectRegexp->setEnabled(ui.chkRejectRegexp->isChecked());
  ui.txtSkipChars->setEnabled(ui.chkSkipChars->isChecked());
  ui.udMaxLength->setEnabled(ui.chkMaxLength->isChecked());
  ui.rbDelimiterTab->setEnabled(ui.chkAppendFilename->isChecked());
  ui.rbDelimiterComma->setEnabled(ui.chkAppendFilename->isChecked());
  CheckStartEnabled();
}

// With the ODBC source, Start needs an output name, a connection string, a table and SQL text,
// none of them blank. For the file source the template's rule decides.
void TCleanFrame::UpdateStartEnabled() {
  const bool output = !utilityUi_->txtOutputFileName->text().trimmed().isEmpty();
  if (OdbcSourceShown()) {
    SetStartEnabled(output && !ui_->txtConnectionString->text().trimmed().isEmpty() &&
                    !ui_->cbTable->currentText().isEmpty() &&
                    !ui_->memSQL->toPlainText().trimmed().isEmpty());
  } else {
    SetStartEnabled(UtilityStartEnabled());
  }
}

// Only the value after the first key found (Dbq=, then Data Source=, then Database=, matched
// case-insensitively) is replaced, up to the next ';' or the end. For example,
// "Driver=X;Database=old.db;Mode=1" with new.db becomes "Driver=X;Database=new.db;Mode=1".
void TCleanFrame::UseDatabaseFile(const QString& file) {
  QString connection = ui_->txtConnectionString->text();
  QString result;
  for (const char* key : {"Dbq=", "Data Source=", "Database="}) {
    const int at = connection.indexOf(QLatin1String(key), 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    const int valueStart = at + static_cast<int>(std::strlen(key));
    int valueEnd = connection.indexOf(';', valueStart);
    if (valueEnd < 0) valueEnd = static_cast<int>(connection.size());
    result = connection.left(valueStart) + file + connection.mid(valueEnd);
    break;
  }
  // When none of the keys is present, result stays empty and a new SQLite3 connection string is
  // built for the file.
  if (result.isEmpty()) result = QStringLiteral("Driver=SQLite3;Database=") + file;
  ui_->txtConnectionString->setText(result);
  QStringList tables;
  // If listing the tables fails, the error is shown and the table box ends up empty, which clears
  // the SQL through TableChosen.
  try {
    for (const auto& name : OdbcTableNames(U(result))) tables << QString::fromStdString(name);
  } catch (const std::exception& ex) {
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(),
                       QString::fromStdString(ExceptionText(ex)));
  }
  ui_->cbTable->clear();
  ui_->cbTable->addItems(tables);
  // The first non-empty table name is chosen; TableChosen is called directly so the SQL follows
  // even when the current text did not change.
  QString first;
  for (const QString& table : tables)
    if (!table.isEmpty()) {
      first = table;
      break;
    }
  ui_->cbTable->setCurrentText(first);
  TableChosen();
}

void TCleanFrame::BrowseDatabase() {
  const QString file =
      Prompter().OpenFileName(this, tr("Open Database File"), QString(),
                              tr("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)"));
  // A cancelled file dialog returns an empty name, and the connection string is then left as it
  // was.
  if (!file.isEmpty()) UseDatabaseFile(file);
}

// Choosing "users" sets the SQL to "select * from users", replacing any hand-written query; an
// empty table clears the SQL.
void TCleanFrame::TableChosen() {
  const QString table = ui_->cbTable->currentText();
  ui_->txtTableName->setText(table);
  ui_->memSQL->setPlainText(table.isEmpty() ? QString() : QStringLiteral("select * from ") + table);
  CheckStartEnabled();
}

void TCleanFrame::EditCountryDomains() {
  // The user copy is read again: it may have been changed outside the program.
  std::vector<std::string> list;
  // If the list cannot be read, the error is shown and the dialog is not opened.
  try {
    list = LoadReferenceList(TReferenceList::CountryDomains, ProgramDir());
  } catch (const std::exception& ex) {
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(),
                       QString::fromStdString(ExceptionText(ex)));
    return;
  }
  TFrmCountryDomains dialog(list, ReferenceListPath(TReferenceList::CountryDomains, ProgramDir()), this);
  dialog.exec();
}

void TCleanFrame::OpenCleanOptions() {
  // Parented to the window, not the page, so the page's controls stay the only ones of their names
  // below it.
  TFrmCleanOptions dialog(*recordOptions_, window());
  dialog.exec();
  // The dialog edits the record options directly, so the enabling is rebuilt afterwards.
  UpdateEnabling();
}

TCleanOptionsFrame& TCleanFrame::RecordOptions() const {
  return *recordOptions_;
}

void TCleanFrame::ExecuteSql() {
  // The query runs with the connection string and SQL as they stand now, even if they are unsaved.
  TFrmQueryResult dialog(ui_->txtConnectionString->text(), ui_->memSQL->toPlainText(), this);
  dialog.exec();
}

std::vector<TPersistedControl> TCleanFrame::PersistedControls() const {
  std::vector<TPersistedControl> controls = {{"lvInputFiles", TControlKind::ListView},
                                             {"txtOutputFileName", TControlKind::Edit},
                                             {"rbExtractMode", TControlKind::RadioButton},
                                             {"rbCleanMode", TControlKind::RadioButton},
                                             {"pgSource", TControlKind::PageControl},
                                             {"chkAppendFilename", TControlKind::CheckBox},
                                             {"rbDelimiterTab", TControlKind::RadioButton},
                                             {"rbDelimiterComma", TControlKind::RadioButton},
                                             {"txtConnectionString", TControlKind::Edit},
                                             {"txtTableName", TControlKind::Edit},
                                             {"memSQL", TControlKind::Memo},
                                             {"rbExtractAllEmails", TControlKind::RadioButton},
                                             {"rbExtractRecords", TControlKind::RadioButton},
                                             {"chkSaveRejected", TControlKind::CheckBox},
                                             {"txtRejectedFileName", TControlKind::Edit},
                                             {"chkSort", TControlKind::CheckBox},
                                             {"chkRemoveDuplicates", TControlKind::CheckBox},
                                             {"chkSortByDomain", TControlKind::CheckBox},
                                             {"chkRemoveSmallDomains", TControlKind::CheckBox},
                                             {"txtSmallDomainCount", TControlKind::Edit},
                                             {"cbSmallDomainMode", TControlKind::ComboBox},
                                             {"chkSaveRemoved", TControlKind::CheckBox},
                                             {"txtRemovedFileName", TControlKind::Edit},
                                             {"pgOptions", TControlKind::PageControl},
                                             {"chkMaxLength", TControlKind::CheckBox},
                                             {"udMaxLength", TControlKind::UpDown},
                                             {"chkRejectDots", TControlKind::CheckBox},
                                             {"chkRejectNumericDomains", TControlKind::CheckBox},
                                             {"chkRejectInvalidTld", TControlKind::CheckBox},
                                             {"chkRejectNumbersOnly", TControlKind::CheckBox},
                                             {"chkAllowAolSpaces", TControlKind::CheckBox},
                                             {"chkRejectRegexp", TControlKind::CheckBox},
                                             {"txtRejectRegexp", TControlKind::Edit},
                                             {"chkNoDuplicateDomains", TControlKind::CheckBox},
                                             {"chkConvertOem", TControlKind::CheckBox},
                                             {"chkSkipChars", TControlKind::CheckBox},
                                             {"txtSkipChars", TControlKind::Edit}};
  // The record-options frame's own controls are persisted in this page's section after the page's
  // own controls.
  for (const TPersistedControl& control : TCleanOptionsFrame::Controls()) controls.push_back(control);
  return controls;
}

void TCleanFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  // Interplay between the record options is suspended while their controls are loaded one by one,
  // and the reorder list is normalized once loading is done.
  recordOptions_->SuspendInterplay(true);
  TUtilityFrameTemplate::LoadState(section, lines, found);
  recordOptions_->SuspendInterplay(false);
  recordOptions_->NormalizeReorderList();
  // The defaults are applied only when the section was not found; stored pages keep their loaded
  // values.
  if (!found) {
    recordOptions_->SetDefaults();
    auto& ui = *ui_;
    ui.rbExtractMode->setChecked(true);
    ui.pgSource->setCurrentWidget(ui.tsFiles);
    ui.chkAppendFilename->setChecked(false);
    ui.rbDelimiterTab->setChecked(true);
    ui.rbExtractAllEmails->setChecked(true);
    ui.chkSort->setChecked(true);
    ui.chkRemoveDuplicates->setChecked(true);
    ui.chkSortByDomain->setChecked(false);
    ui.chkRemoveSmallDomains->setChecked(false);
    ui.txtSmallDomainCount->setText(QStringLiteral("10"));
    ui.cbSmallDomainMode->setCurrentIndex(0);
    ui.chkMaxLength->setChecked(false);
    ui.udMaxLength->setValue(45);
  }
  // The hidden same-as-input tick is cleared again, because loaded state could have ticked it.
  utilityUi_->chkSameAsInput->setChecked(false);
  // The table list is not stored (it comes from the database); the chosen name is.
  const QString table = ui_->txtTableName->text();
  // A stored table name missing from the list is added with signals blocked, so TableChosen does
  // not replace the stored SQL with "select * from" that table.
  if (ui_->cbTable->findText(table) < 0 && !table.isEmpty()) {
    const QSignalBlocker blocker(ui_->cbTable);
    ui_->cbTable->addItem(table);
    ui_->cbTable->setCurrentText(table);
  }
  UpdateEnabling();
}

// Copies the page into the engine. It returns false after reporting when the engine is missing, no
// input file can be collected, or the country domains cannot be read.
bool TCleanFrame::CopyIntoEngine(bool interactive) {
  auto& ui = *ui_;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  const bool clean = ui.rbCleanMode->isChecked();
  const bool odbc = OdbcSourceShown();
  TCleanSettings& settings = engine->Clean;
  // The ODBC source clears the engine's input files and takes the output name directly. The file
  // source collects the inputs and output through CollectIntoEngine.
  if (odbc) {
    settings.CleanMode =
        ui.rbExtractRecords->isChecked() ? TCleanMode::OdbcRecords : TCleanMode::OdbcAddresses;
    settings.ConnectionString = U(ui.txtConnectionString->text().trimmed());
    settings.SqlText = U(ui.memSQL->toPlainText());
    engine->InputFiles.clear();
    engine->OutputFile = std::filesystem::path(U(GetOutputFileName()));
  } else {
    settings.CleanMode = clean ? TCleanMode::CleanLists : TCleanMode::ExtractFromFiles;
    if (!CollectIntoEngine()) {
      ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
      return false;
    }
  }
  settings.RejectedFile = std::filesystem::path(U(GetRejectedFileName()));
  settings.Sort = ui.chkSort->isChecked();
  // Duplicates are removed (mode 1) only when Sort and remove-duplicates are both ticked;
  // sort-by-domain also needs Sort.
  engine->DuplicateMode = settings.Sort && ui.chkRemoveDuplicates->isChecked() ? 1 : 0;
  engine->SortByDomain = settings.Sort && ui.chkSortByDomain->isChecked();
  const bool thinning = engine->SortByDomain && ui.chkRemoveSmallDomains->isChecked();
  // With thinning on, "10" gives a limit of 10, while "-3" or text that is not a number gives 0.
  // With thinning off the limit is always 0.
  settings.SmallDomainLimit = thinning ? std::max(0, ui.txtSmallDomainCount->text().trimmed().toInt()) : 0;
  settings.SmallDomainExact = ui.cbSmallDomainMode->currentIndex() == 1;
  settings.RemovedFile = thinning && ui.chkSaveRemoved->isChecked()
                             ? std::filesystem::path(U(GetRemovedFileName()))
                             : TFileName();

  TAddressRules& rules = engine->Recognition.AddressRules;
  // A max length of 0 means no limit; an unticked box gives 0 whatever the up-down shows.
  rules.MaxAddressLength = ui.chkMaxLength->isChecked() ? ui.udMaxLength->value() : 0;
  rules.RejectDomainDots = ui.chkRejectDots->isChecked() ? 1 : 0;
  rules.RejectNumericDomains = ui.chkRejectNumericDomains->isChecked();
  rules.RejectInvalidTld = ui.chkRejectInvalidTld->isChecked();
  rules.RejectNumbersOnly = ui.chkRejectNumbersOnly->isChecked();
  rules.RejectPattern = ui.chkRejectRegexp->isChecked() ? U(ui.txtRejectRegexp->text()) : std::string();
  rules.AllowAolSpaces = ui.chkAllowAolSpaces->isChecked();
  rules.NoDuplicateDomains = ui.chkNoDuplicateDomains->isChecked();
  rules.ConvertOemToAnsi = ui.chkConvertOem->isChecked();
  engine->SetSkipCharacters(ui.chkSkipChars->isChecked() ? U(ui.txtSkipChars->text()) : std::string());

  // Record options act in clean mode only; the file-name column in both file modes.
  TRecordOptions& records = engine->Recognition.RecordOptions;
  // The record options are reset to defaults on every start, so nothing from an earlier run
  // carries over into this one.
  records = TRecordOptions();
  const bool filenameColumn = !odbc && ui.chkAppendFilename->isChecked();
  records.FilenameColumn = filenameColumn;
  records.FilenameDelimiter = ui.rbDelimiterComma->isChecked() ? ',' : '\t';
  // In clean mode, ReadOptions fills the records first, and then records.MultiColumn is
  // overwritten with the engine's flag, so a file-name column forces multi-column. Dates are
  // written with SystemDateText.
  if (clean) {
    engine->MultiColumn = recordOptions_->MultiColumn() || filenameColumn;
    recordOptions_->ReadOptions(records);
    records.MultiColumn = engine->MultiColumn;
    engine->Recognition.DateFormatter = SystemDateText;
  } else {
    // In extract mode, ODBC record extraction is multi-column while ODBC address extraction is
    // not; extraction from files is multi-column only with the file-name column.
    engine->MultiColumn = odbc ? settings.CleanMode == TCleanMode::OdbcRecords : filenameColumn;
  }

  // The country domains are read again before every start (the user may have edited them).
  try {
    engine->Recognition.DomainTables.SetCountryDomains(
        LoadReferenceList(TReferenceList::CountryDomains, ProgramDir()));
  } catch (const std::exception& ex) {
    // A failure to read the country domains refuses the start through the usual refusal report.
    ReportStartError({}, QString::fromStdString(ExceptionText(ex)), interactive);
    return false;
  }
  return true;
}

bool TCleanFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  auto& ui = *ui_;
  // A ticked reject pattern with no text is refused before any other check; the message appears
  // only in interactive runs.
  if (ui.chkRejectRegexp->isChecked() && ui.txtRejectRegexp->text().isEmpty()) {
    if (interactive)
      Prompter().Message(this, IPrompter::TKind::Error, GetCaption(),
                         T(cPleaseEnter) + " " + ui.txtRejectRegexp->placeholderText());
    return false;
  }
  const bool odbc = OdbcSourceShown();
  // The base Start must not demand input files when the ODBC source is used.
  Properties.CheckInputFiles = !odbc;
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return false;
  // The multi-column check runs only for interactive clean runs; it may change the flag, and a
  // refusal there stops the start.
  if (ui.rbCleanMode->isChecked() && interactive) {
    bool multiColumn = recordOptions_->MultiColumn();
    if (!CheckMultiColumn(*utilityUi_->lvInputFiles, multiColumn)) return false;
    recordOptions_->SetMultiColumn(multiColumn);
  }
  if (!CopyIntoEngine(interactive)) return false;
  TMailListUtils* engine = EngineObject();
  // CleanMailLists then runs with the engine as CopyIntoEngine left it.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->CleanMailLists(worker, owner); });
  return true;
}

}  // namespace brenvik
