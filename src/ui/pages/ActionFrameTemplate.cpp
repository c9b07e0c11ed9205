// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/ActionFrameTemplate.h"

#include <fnmatch.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "engine/io/NamePattern.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/SyncInvoker.h"
#include "lang/LangTexts.h"
#include "lang/Quantities.h"
#include "ui/FormResource.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmPreview.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {

using namespace qtext;

namespace {

// One flag for the whole program, not one per page: ProcessStarted sets it and ProcessEnded clears
// it. ProcessRunning and ViewFile read it.
bool processRunning = false;

// The file masks of the options, split at "," and ";" (each piece used as it stands).
std::vector<std::string> SplitMasks(const std::string& masks) {
  // Pieces come out in input order. Empty pieces are dropped: "*.txt;;*.csv" gives "*.txt" (0..5),
  // skips the empty piece at 6, then gives "*.csv" (7..12). An empty string gives an empty vector.
  std::vector<std::string> result;
  size_t start = 0;
  // Using <= rather than < lets the text after the last separator be read; start passes size()
  // only after the final piece.
  while (start <= masks.size()) {
    size_t end = masks.find_first_of(",;", start);
    if (end == std::string::npos) end = masks.size();
    if (end > start) result.push_back(masks.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// Matching ignores case (FNM_CASEFOLD). With an empty mask list nothing matches, so a directory
// then contributes no files.
bool MatchesMask(const std::vector<std::string>& masks, const std::string& fileName) {
  for (const auto& mask : masks) {
    // "*.*" means every file, also one without a dot.
    if (mask == "*.*" || ::fnmatch(mask.c_str(), fileName.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

// Expands `dir` into `target`, files matching the masks first-come, subdirectories where met.
void ExpandDirectory(const std::filesystem::path& dir, const std::vector<std::string>& masks, bool recurse,
                     std::set<std::string>& collected, std::vector<TInputFile>& target, bool& anyFile) {
  std::error_code error;
  // The error_code overloads mean an unreadable directory or a failed step ends this loop without
  // throwing; the rest of the parent walk goes on.
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    // typeError is not checked, so an entry whose type cannot be read is handled as a file and
    // tested against the masks.
    if (it->is_directory(typeError)) {
      if (recurse) ExpandDirectory(it->path(), masks, recurse, collected, target, anyFile);
      continue;
    }
    if (!MatchesMask(masks, it->path().filename().string())) continue;
    // Set for every matching file, even one already collected, so a duplicate still counts as an
    // existing input for CheckInputName.
    anyFile = true;
    // The set holds path strings, so each file is added once across all directories and list
    // items. Files found this way carry true; files listed directly in CollectInputFiles carry
    // false.
    if (collected.insert(it->path().string()).second) target.push_back({it->path(), true});
  }
}

// Used whenever the engine is missing or has no StoredOptions. It is a function-local static, so
// the returned reference stays valid for the whole run.
const TEngineOptions& DefaultOptions() {
  static const TEngineOptions options;
  return options;
}

}  // namespace

bool ProcessRunning() {
  return processRunning;
}

// --- catalogue

TFrameCatalogue& TFrameCatalogue::Instance() {
  // Created on the first call; every later call returns the same catalogue.
  static TFrameCatalogue catalogue;
  return catalogue;
}

void TFrameCatalogue::AddFrameClass(TFrameClass frameClass) {
  // The order of registration is the index order used by FindFrameClass and FrameClassAt.
  classes_.push_back(std::move(frameClass));
}

// Returns the first class whose ActionTitle matches under SameText, so an earlier class with the
// same title hides a later one. Returns -1 when none matches.
int TFrameCatalogue::FindFrameClass(const std::string& name) const {
  for (size_t i = 0; i < classes_.size(); ++i)
    if (SameText(classes_[i].ActionTitle, name)) return static_cast<int>(i);
  return -1;
}

const TFrameClass* TFrameCatalogue::FrameClassAt(int index) const {
  // The bounds check turns FindFrameClass's -1 into nullptr, so CreateActionFrame needs no
  // separate test.
  return index >= 0 && index < Count() ? &classes_[static_cast<size_t>(index)] : nullptr;
}

TActionFrameTemplate* TFrameCatalogue::CreateActionFrame(const std::string& name, TMailListUtils* engine,
                                                         QWidget* owner) const {
  const TFrameClass* frameClass = FrameClassAt(FindFrameClass(name));
  if (!frameClass) return nullptr;
  TActionFrameTemplate* page = frameClass->Create(owner);
  // Engine is set before the form texts are read, so anything done there already has the engine.
  page->Engine = engine;
  ReadFormResource(*page);  // the translated texts, before the page reads its saved state
  return page;
}

// --- template

TActionFrameTemplate::TActionFrameTemplate(QWidget* parent) : QWidget(parent) {}

TActionFrameTemplate::~TActionFrameTemplate() = default;

// nullptr both when Engine is null and when it is not a TMailListUtils; callers then fall back to
// DefaultOptions.
TMailListUtils* TActionFrameTemplate::EngineObject() const {
  return dynamic_cast<TMailListUtils*>(Engine);
}

TMLProcess* TActionFrameTemplate::Process() const {
  // Null without an engine; ReportStartError and StartAction then skip logging or invoking.
  return Engine ? &Engine->GetProcess() : nullptr;
}

void TActionFrameTemplate::SetStartEnabled(bool flag) {
  // No notification when the state does not change. When it does change, the callback runs first,
  // then the Qt signal.
  if (flag == startEnabled_) return;
  startEnabled_ = flag;
  if (OnStartEnabledChange) OnStartEnabledChange(*this, flag);
  emit StartEnabledChanged(flag);
}

void TActionFrameTemplate::CheckStartEnabled() {
  // While UpdateLock is set no check runs. Bulk changes such as CheckAll run one check after
  // unlocking instead of one per item.
  if (UpdateLock) return;
  if (Events.OnCheckStartEnabled) Events.OnCheckStartEnabled(*this);
}

QString TActionFrameTemplate::ExpandNamePattern(const QString& text) {
  // Patterns are expanded against the current clock at each call, so the same text can yield
  // different names at different moments.
  return Q(brenvik::ExpandNamePattern(U(text), std::chrono::system_clock::now()));
}

QString TActionFrameTemplate::NameOf(const TNameBox& box, bool always) const {
  // An empty result stands for "no name": callers skip empty names in checks, confirmations and
  // the active-output list.
  if (!box.Edit) return {};
  // Unless always is set, a box whose checkbox is disabled or unchecked yields no name. A box
  // without a checkbox always yields its text.
  if (!always && box.CheckBox && (!box.CheckBox->isEnabled() || !box.CheckBox->isChecked())) return {};
  return ExpandNamePattern(box.Edit->text());
}

QString TActionFrameTemplate::GetInputFileName(bool always) const {
  return NameOf(Properties.InputFile, always);
}
QString TActionFrameTemplate::GetInputFile2Name(bool always) const {
  return NameOf(Properties.InputFile2, always);
}
QString TActionFrameTemplate::GetInputFile3Name(bool always) const {
  return NameOf(Properties.InputFile3, always);
}
// The argument is ignored: the master file name is read whatever its checkbox says.
QString TActionFrameTemplate::GetMasterFileName(bool) const {
  return NameOf(Properties.MasterFile, true);
}
QString TActionFrameTemplate::GetOutputFileName(bool always) const {
  return NameOf(Properties.OutputFile, always);
}
// As for the master file, the output directory ignores the argument and any checkbox.
QString TActionFrameTemplate::GetOutputDirName(bool) const {
  return NameOf(Properties.OutputDir, true);
}
QString TActionFrameTemplate::GetRejectedFileName(bool always) const {
  return NameOf(Properties.RejectedFile, always);
}
QString TActionFrameTemplate::GetRemovedFileName(bool always) const {
  return NameOf(Properties.RemovedFile, always);
}
QString TActionFrameTemplate::GetMiscFileName(bool always) const {
  return NameOf(Properties.MiscFile, always);
}

// --- sizes and questions

QString TActionFrameTemplate::FileSizeText(const QString& name) const {
  // Three outcomes: the file's size, a directory's total size, or "N/A" for everything else.
  const auto path = PathOf(name);
  if (FileExists(path)) {
    try {
      // A failure reading the size of an existing file gives "N/A" instead of an error.
      return Q(FormatSize(brenvik::FileSize(path)));
    } catch (const EOSError&) {
      return QStringLiteral("N/A");
    }
  }
  // Directories are sized only when the page accepts them as input and the options have
  // DisplayDirSize on. The sum uses the same masks and subdirectory choice as input collection.
  if (!Properties.AllowInputDir || !DirectoryExists(path)) return QStringLiteral("N/A");
  const TMailListUtils* engine = EngineObject();
  const TEngineOptions& options = engine && engine->StoredOptions ? *engine->StoredOptions : DefaultOptions();
  if (!options.DisplayDirSize) return QStringLiteral("N/A");
  return Q(FormatSize(DirectorySize(path, options.FileMasks, options.IncludeSubDirs)));
}

void TActionFrameTemplate::ShowFileSize(QLabel* label, const QString& name) const {
  if (!label) return;
  // The padding spaces are part of the label text.
  label->setText(QStringLiteral(" %1: %2 ").arg(T(cFileSize), FileSizeText(name)));
}

bool TActionFrameTemplate::ConfirmReplace(const QString& path, const QString& kind, const QString& title) {
  const QString text =
      path + "\r\n\r\n" + kind + " " + T(cAlreadyExists) + ".\r\n\r\n" + T(cDoYouWantReplaceIt);
  // An empty title falls back to the page caption. Only an explicit Yes allows the replace;
  // closing the box counts as a refusal.
  return Prompter().Question(this, IPrompter::TKind::Warning, title.isEmpty() ? GetCaption() : title, text) ==
         IPrompter::TAnswer::Yes;
}

bool TActionFrameTemplate::ConfirmContinue(const QString& path, const QString& kind, const QString& title) {
  // Same layout as ConfirmReplace; only the closing question differs.
  const QString text =
      path + "\r\n\r\n" + kind + " " + T(cAlreadyExists) + ".\r\n\r\n" + T(cDoYouWantContinue);
  return Prompter().Question(this, IPrompter::TKind::Warning, title.isEmpty() ? GetCaption() : title, text) ==
         IPrompter::TAnswer::Yes;
}

void TActionFrameTemplate::ShowAlreadyListed(const QString& path, const QString& kind, const QString& title) {
  Prompter().Message(this, IPrompter::TKind::Error, title.isEmpty() ? GetCaption() : title,
                     path + "\r\n\r\n" + kind + " " + T(cAlreadyExists) + ".");
}

void TActionFrameTemplate::ShowNotFound(const QString& path, const QString& kind, const QString& title) {
  Prompter().Message(this, IPrompter::TKind::Error, title.isEmpty() ? GetCaption() : title,
                     path + "\r\n\r\n" + kind + " " + T(cNotFound) + ".");
}

bool TActionFrameTemplate::AskMultiColumn(const QString& path, bool& multiColumn) {
  // The path is not shown; the question is general for all source files.
  Q_UNUSED(path);
  const QString text = QStringLiteral(
      "One or more source files possibly has the CSV (Comma Separated Values) format.\r\n"
      "Do you want to set the \"Multi Column Support\" option on?");
  switch (Prompter().Question(this, IPrompter::TKind::Information, QStringLiteral("Multi Column Support"),
                              text, true)) {
    case IPrompter::TAnswer::Yes:
      multiColumn = true;
      return true;
    case IPrompter::TAnswer::No:
      // Declining is remembered on the page, so CheckMultiColumn does not ask again.
      MultiColumnDeclined = true;
      return true;
    case IPrompter::TAnswer::Cancel:
      // Cancel is the only answer that stops the caller.
      return false;
  }
  return true;
}

bool TActionFrameTemplate::CheckMultiColumn(TListView& list, bool& multiColumn) {
  // No question when the user has already declined or the option is already on.
  if (MultiColumnDeclined || multiColumn) return true;
  // Asks at most once: the first item, among those taking part, whose expanded path ends in .csv
  // decides. The rest of the list is not looked at.
  for (int index : list.TakingPart()) {
    const QString path = ExpandNamePattern(list.Caption(index));
    if (HasExtension(PathOf(path), ".csv")) return AskMultiColumn(path, multiColumn);
  }
  return true;
}

// --- start check

void TActionFrameTemplate::ReportStartError(const QString& name, const QString& message, bool interactive) {
  // With a process the error goes to its log, as "name", a line break, then "[caption] message". A
  // non-interactive run stops there.
  TMLProcess* process = Process();
  const QString caption = GetCaption();
  if (process) {
    const QString line = (name.isEmpty() ? QString() : name + "\r\n") + "[" + caption + "] " + message;
    process->Log(U(line));
    // Without a process the box is shown even when not interactive, so the error is never lost.
    if (!interactive) return;
  }
  const QString text =
      (name.isEmpty() ? QString() : name + "\r\n\r\n") + message + "\r\n" + T(cCantPerformOperation);
  Prompter().Message(this, IPrompter::TKind::Error, caption, text);
}

bool TActionFrameTemplate::CheckInputName(const QString& name, const QString& kind, bool& existingSeen) {
  const auto path = PathOf(name);
  // An empty name never passes: it falls through to the not-found report.
  if (!name.isEmpty() && FileExists(path)) {
    existingSeen = true;
    return true;
  }
  // An existing directory is accepted even if no file in it matches. existingSeen is set only when
  // at least one matching file is found; the expanded file list is thrown away.
  if (!name.isEmpty() && Properties.AllowInputDir && DirectoryExists(path)) {
    const TMailListUtils* engine = EngineObject();
    const TEngineOptions& options =
        engine && engine->StoredOptions ? *engine->StoredOptions : DefaultOptions();
    std::set<std::string> collected;
    std::vector<TInputFile> files;
    bool anyFile = false;
    ExpandDirectory(path, SplitMasks(options.FileMasks), options.IncludeSubDirs, collected, files, anyFile);
    if (anyFile) existingSeen = true;
    return true;
  }
  // The message names a directory as an option only on pages that accept directories.
  const QString message = Properties.AllowInputDir ? kind + " " + T(cOrDirectory) + " " + T(cNotFound) + "."
                                                   : kind + " " + T(cNotFound) + ".";
  // interactive_ was stored by Start, so this follows the current run's mode.
  ReportStartError(name, message, interactive_);
  return false;
}

bool TActionFrameTemplate::CheckOutputName(const QString& name, const QString& kind) {
  // Output names are only required to be non-empty; whether the file exists is handled later, by
  // ConfirmOutput.
  if (!name.isEmpty()) return true;
  ReportStartError({}, T(cPleaseEnter) + " " + kind + ".", interactive_);
  return false;
}

bool TActionFrameTemplate::ConfirmOutput(const QString& name, QString& confirmed, const QString& kind) {
  // A name equal to the last confirmed one is not asked about again. For example, after the user
  // agrees to replace out.txt, a second Start with out.txt runs without a question, while changing
  // it to out2.txt asks again.
  if (name.isEmpty() || name == confirmed) return true;
  // On refusal the confirmed name keeps its old value, so the next Start asks again.
  if (FileExists(PathOf(name)) && !ConfirmReplace(name, kind)) return false;
  confirmed = name;
  return true;
}

namespace {
QString KindOf(const TNameBox& box) {
  // The edit's tooltip serves as the label for the file kind in messages; without one, the generic
  // file text is used.
  if (box.Edit && !box.Edit->toolTip().isEmpty()) return box.Edit->toolTip();
  return QString::fromUtf8(Text(cFile).c_str());
}
}  // namespace

bool TActionFrameTemplate::Start(TMLThread* thread, bool inThread, bool interactive) {
  Q_UNUSED(thread);
  Q_UNUSED(inThread);
  // Stored first because CheckInputName and CheckOutputName read the mode from here, not from a
  // parameter.
  interactive_ = interactive;
  // The engine's options are applied before any check runs.
  if (Engine) Engine->ApplyOptions();
  const auto& p = Properties;
  bool existingSeen = false;

  // The main input is checked only when the page asks for input checks. always=true means its
  // checkbox, if any, is ignored.
  if (p.CheckInputFiles && p.InputFile.Edit &&
      !CheckInputName(GetInputFileName(true), KindOf(p.InputFile), existingSeen))
    return false;
  for (const TNameBox* box : {&p.InputFile2, &p.InputFile3}) {
    if (!box->Edit) continue;
    // A secondary input with a checkbox is checked exactly when that box is ticked, whatever
    // CheckInputFiles says. One without a checkbox follows CheckInputFiles.
    const bool test = box->CheckBox ? box->CheckBox->isChecked() : p.CheckInputFiles;
    if (test && !CheckInputName(NameOf(*box, true), KindOf(*box), existingSeen)) return false;
  }
  // Every ticked list entry must exist as a file or directory.
  if (p.CheckInputFiles && p.InputFilesListView) {
    TListView& list = *p.InputFilesListView;
    for (int index : list.TakingPart())
      if (!CheckInputName(ExpandNamePattern(list.Caption(index)), T(cFile), existingSeen)) return false;
    // A list made only of directories with no matching files passes each item check but leaves
    // existingSeen false. That run is refused here unless the page also has a single input box.
    if (!existingSeen && !p.InputFile.Edit) {
      ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
      return false;
    }
  }
  // Output names are required only for boxes that are enabled and ticked.
  for (const TNameBox* box : {&p.RejectedFile, &p.RemovedFile, &p.MiscFile}) {
    if (box->Edit && box->CheckBox && box->CheckBox->isEnabled() && box->CheckBox->isChecked() &&
        !CheckOutputName(NameOf(*box, true), KindOf(*box)))
      return false;
  }
  // Replace questions only in interactive runs, in the order output, rejected, removed, misc. The
  // first refusal stops the start.
  if (interactive) {
    if (!ConfirmOutput(GetOutputFileName(), ConfirmedOutput, KindOf(p.OutputFile))) return false;
    if (!ConfirmOutput(GetRejectedFileName(), ConfirmedRejected, KindOf(p.RejectedFile))) return false;
    if (!ConfirmOutput(GetRemovedFileName(), ConfirmedRemoved, KindOf(p.RemovedFile))) return false;
    if (!ConfirmOutput(GetMiscFileName(), ConfirmedMisc, KindOf(p.MiscFile))) return false;
  }
  return true;
}

void TActionFrameTemplate::StartAction(TMLThread* thread, bool inThread, const TOperation& operation) {
  // The invoker is looked up now, before the action runs, and captured with the caption by value.
  // The error handler therefore stays usable after this method returns.
  TMLProcess* process = Process();
  ISyncInvoker* invoker = process ? process->Invoker() : nullptr;
  const QString caption = GetCaption();
  // An error that ended the action is shown after its clean-up: in a box when the action ran on
  // its own worker (interactive), in the log otherwise.
  const auto onError = [invoker, process, caption, inThread](const std::string& text) {
    // On a worker with an invoker the message box is posted to the invoker, not shown from the
    // worker itself.
    if (inThread && invoker) {
      invoker->Post(
          [caption, text] { Prompter().Message(nullptr, IPrompter::TKind::Error, caption, Q(text)); });
    } else if (process) {
      process->Log("[" + U(caption) + "] " + text);
    }
  };
  // A run outside a thread is handed to OperationSink when one is set, and brenvik::StartAction is
  // not called.
  if (!inThread && OperationSink) {
    OperationSink(operation, onError);
    return;
  }
  brenvik::StartAction(thread, inThread, operation, this, onError);
}

// --- collecting the inputs

bool TActionFrameTemplate::CollectInputFiles(TListView& list, std::vector<TInputFile>& target) {
  // The wait cursor is set here and restored before returning.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TMailListUtils* engine = EngineObject();
  const TEngineOptions& options = engine && engine->StoredOptions ? *engine->StoredOptions : DefaultOptions();
  const auto masks = SplitMasks(options.FileMasks);
  std::set<std::string> collected;
  // Seeded with what target already holds, so entries from an earlier call are not added twice.
  for (const auto& file : target) collected.insert(file.Name.string());
  for (int index : list.TakingPart()) {
    const QString path = ExpandNamePattern(list.Caption(index));
    if (path.isEmpty()) continue;
    const auto name = PathOf(path);
    // Anything that is not an existing directory on a directory-accepting page is added as listed,
    // with false. This includes missing paths; existence is checked by Start, not here.
    if (!Properties.AllowInputDir || FileExists(name) || !DirectoryExists(name)) {
      if (collected.insert(name.string()).second) target.push_back({name, false});
      continue;
    }
    bool anyFile = false;
    // anyFile is not used here. A directory with no matching files simply adds nothing.
    ExpandDirectory(name, masks, options.IncludeSubDirs, collected, target, anyFile);
  }
  QApplication::restoreOverrideCursor();
  // True when target holds anything, including entries it had before the call.
  return !target.empty();
}

// --- the input list

QTreeWidgetItem* TActionFrameTemplate::FindListItem(TListView& list, const QString& path) const {
  // Compares the stored caption text exactly, before pattern expansion and with case kept.
  for (int i = 0; i < list.Count(); ++i)
    if (list.Caption(i) == path) return list.Item(i);
  return nullptr;
}

QTreeWidgetItem* TActionFrameTemplate::AddListItem(TListView& list, const QString& path, bool unique) {
  // With unique set, a caption already in the list gives nullptr, which callers read as "not
  // added".
  if (unique && FindListItem(list, path)) return nullptr;
  const QString expanded = ExpandNamePattern(path);
  // Image 1 marks a directory, only on pages that accept directories; every other entry gets 0.
  // The check uses the expanded path while the caption keeps the pattern.
  const int image = Properties.AllowInputDir && DirectoryExists(PathOf(expanded)) ? 1 : 0;
  QStringList subItems;
  // A size column is filled only when the list has one.
  if (list.columnCount() > 1) subItems << FileSizeText(expanded);
  return list.AppendItem(path, subItems, image);
}

void TActionFrameTemplate::RemoveSelectedItems(TListView& list) {
  const auto selected = list.selectedItems();
  if (selected.isEmpty()) return;
  // Deleting a QTreeWidgetItem also takes it out of its tree.
  for (QTreeWidgetItem* item : selected) delete item;
  // After deletion, the item that Qt makes current is selected, so the next Remove acts on it.
  if (QTreeWidgetItem* current = list.currentItem()) current->setSelected(true);
  if (Events.OnRemoveListItem) Events.OnRemoveListItem(list);
  CheckStartEnabled();
}

void TActionFrameTemplate::CopySelectedItems(TListView& list) const {
  QStringList lines;
  for (int i = 0; i < list.Count(); ++i) {
    QTreeWidgetItem* item = list.Item(i);
    if (!item->isSelected()) continue;
    QString line = item->text(0);
    // Other columns are joined with tabs only when the list shows whole rows; otherwise only names
    // are copied.
    if (list.allColumnsShowFocus())
      for (int column = 1; column < item->columnCount(); ++column) line += "\t" + item->text(column);
    lines << line;
  }
  // Lines are joined with CRLF.
  QGuiApplication::clipboard()->setText(lines.join("\r\n"));
}

void TActionFrameTemplate::PasteItems(TListView& list) {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  bool allow = true;
  // By default only the input files list refuses duplicates. The handler may change both allow and
  // unique.
  bool unique = &list == Properties.InputFilesListView.data();
  if (Events.OnBeforePasteItems) Events.OnBeforePasteItems(list, allow, unique);
  if (!allow) return;
  // Accepts CRLF, CR or LF line ends; empty lines are dropped.
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
  // The input list goes through AddDroppedPaths, which always adds uniquely. The unique value from
  // the handler applies only to other lists.
  if (&list == Properties.InputFilesListView.data()) {
    AddDroppedPaths(list, lines);
    return;
  }
  // Other lists get the raw text with no expansion, image or size. Events and the start check run
  // only if something was added.
  bool added = false;
  for (const QString& line : lines) {
    if (unique && FindListItem(list, line)) continue;
    list.AppendItem(line);
    added = true;
  }
  if (added) {
    if (Events.OnAddListItem) Events.OnAddListItem(list);
    CheckStartEnabled();
  }
}

void TActionFrameTemplate::AddDroppedPaths(TListView& list, const QStringList& paths) {
  bool added = false;
  for (const QString& path : paths) {
    const auto name = PathOf(ExpandNamePattern(path));
    // On pages that do not accept directories, a directory is left out without a message.
    if (!Properties.AllowInputDir && DirectoryExists(name) && !FileExists(name)) continue;
    // The caption stored is the unexpanded text, so a pattern is expanded again each time it is
    // used.
    if (AddListItem(list, path, true)) added = true;
  }
  if (added) {
    if (Events.OnAddListItem) Events.OnAddListItem(list);
    CheckStartEnabled();
  }
}

void TActionFrameTemplate::ClearList(TListView& list) {
  // Clearing counts as a removal for the OnRemoveListItem handler.
  list.clear();
  if (Events.OnRemoveListItem) Events.OnRemoveListItem(list);
  CheckStartEnabled();
}

void TActionFrameTemplate::CheckAll(TListView& list) {
  // The lock keeps each SetChecked from running its own start check; one check follows the unlock.
  LockStartCheck();
  for (int i = 0; i < list.Count(); ++i) list.SetChecked(i, true);
  UnlockStartCheck();
  CheckStartEnabled();
}

void TActionFrameTemplate::UncheckAll(TListView& list) {
  LockStartCheck();
  for (int i = 0; i < list.Count(); ++i) list.SetChecked(i, false);
  UnlockStartCheck();
  CheckStartEnabled();
}

void TActionFrameTemplate::MoveItemUp(TListView& list) {
  // With no current item the index is -1, and the > 0 test leaves the list unchanged.
  const int index = list.indexOfTopLevelItem(list.currentItem());
  if (index > 0) list.MoveItem(index, index - 1);
}

void TActionFrameTemplate::MoveItemDown(TListView& list) {
  const int index = list.indexOfTopLevelItem(list.currentItem());
  // The first test covers "no current item"; the second stops at the last row.
  if (index >= 0 && index + 1 < list.Count()) list.MoveItem(index, index + 1);
}

void TActionFrameTemplate::RefreshSizes(TListView& list) {
  // Lists without a size column are left alone.
  if (list.columnCount() < 2) return;
  for (int i = 0; i < list.Count(); ++i)
    list.Item(i)->setText(1, FileSizeText(ExpandNamePattern(list.Caption(i))));
}

void TActionFrameTemplate::WireListView(TListView& list) {
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  // The lambdas hold list by reference, so the list must outlive its connection to this page.
  connect(&list, &QWidget::customContextMenuRequested, this,
          [this, &list](const QPoint& position) { ShowListMenu(list, position); });
  connect(&list, &QTreeWidget::itemChanged, this, [this, &list](QTreeWidgetItem* item, int column) {
    // Changes made while moving items, or to columns other than the name, are ignored.
    if (Moving || column != 0) return;
    const int index = list.indexOfTopLevelItem(item);
    // AcceptedCaption holds the last name that passed this check; a refused edit goes back to it.
    const QString previous = list.AcceptedCaption(index);
    if (item->text(0) != previous) {
      // An edited name that another item already has is refused; the old name stays.
      for (int other = 0; other < list.Count(); ++other) {
        if (other == index || list.Caption(other) != item->text(0)) continue;
        const QString refused = item->text(0);
        // Signals are blocked so the revert does not re-enter this handler. The previous blocked
        // state is restored rather than forced off.
        const bool wasBlocked = list.blockSignals(true);
        item->setText(0, previous);
        list.blockSignals(wasBlocked);
        // The message names a directory or a file according to what the refused name points to
        // now.
        const bool isDir = DirectoryExists(PathOf(ExpandNamePattern(refused)));
        ShowAlreadyListed(refused, T(isDir ? cDirectory : cFile), T(cEditFilename));
        return;
      }
      // Once recorded, this name is the one later edits are compared with and reverted to.
      list.SetAcceptedCaption(index, item->text(0));
    }
    const QString expanded = ExpandNamePattern(item->text(0));
    // Signals are blocked while the image and size change, so these updates do not fire
    // itemChanged again.
    const bool blocked = list.blockSignals(true);
    list.SetImageIndex(index, Properties.AllowInputDir && DirectoryExists(PathOf(expanded)) ? 1 : 0);
    if (item->columnCount() > 1 && list.columnCount() > 1) item->setText(1, FileSizeText(expanded));
    list.blockSignals(blocked);
    CheckStartEnabled();
  });
  // A reorder can change which entry comes first, so the start state is checked again.
  connect(&list, &TListView::ItemMoved, this, [this] { CheckStartEnabled(); });
}

void TActionFrameTemplate::ShowListMenu(TListView& list, const QPoint& position) {
  // The menu is built anew for each request. exec blocks until it closes, so the captured &list
  // stays valid for its actions.
  QMenu menu(this);
  const bool hasSelection = !list.selectedItems().isEmpty();
  const bool isInputList = &list == Properties.InputFilesListView.data();
  QAction* edit = menu.addAction(tr("&Edit"), [&list] {
    if (QTreeWidgetItem* item = list.currentItem()) list.editItem(item, 0);
  });
  // Read-only lists hide Edit rather than disabling it.
  edit->setVisible(!list.ReadOnly());
  edit->setEnabled(hasSelection);
  menu.addAction(tr("&Remove"), [this, &list] { RemoveSelectedItems(list); })->setEnabled(hasSelection);
  menu.addSeparator();
  menu.addAction(tr("Copy"), [this, &list] { CopySelectedItems(list); })->setEnabled(hasSelection);
  // Paste is enabled only when the clipboard holds text.
  menu.addAction(tr("Paste"), [this, &list] { PasteItems(list); })
      ->setEnabled(QGuiApplication::clipboard()->mimeData() &&
                   QGuiApplication::clipboard()->mimeData()->hasText());
  menu.addAction(tr("Select All"), [&list] { list.selectAll(); })->setEnabled(list.Count() > 0);
  // View File and the Shell actions appear only for the input files list.
  if (isInputList) {
    menu.addSeparator();
    menu.addAction(tr("&View File..."),
                   [this, &list] {
                     if (QTreeWidgetItem* item = list.currentItem())
                       ViewFile(ExpandNamePattern(item->text(0)));
                   })
        ->setEnabled(hasSelection);
    // Both Shell actions use the current item, which may differ from the selection that enables
    // the menu.
    QMenu* shell = menu.addMenu(tr("Shell"));
    shell->setEnabled(hasSelection);
    shell->addAction(tr("Open"), [this, &list] {
      if (QTreeWidgetItem* item = list.currentItem())
        if (!Prompter().OpenWithDesktop(ExpandNamePattern(item->text(0))))
          Prompter().Message(this, IPrompter::TKind::Error, tr("Open"), tr("The file could not be opened."));
    });
    shell->addAction(tr("Open Containing Folder"), [this, &list] {
      if (QTreeWidgetItem* item = list.currentItem()) {
        // The folder of the expanded path. A missing folder and a failed desktop open give the
        // same message.
        const QString folder = QFileInfo(ExpandNamePattern(item->text(0))).absolutePath();
        if (!QDir(folder).exists() || !Prompter().OpenWithDesktop(folder))
          Prompter().Message(this, IPrompter::TKind::Error, T(cOpenContainingFolder),
                             T(cPathWasNotFound) + ".");
      }
    });
  }
  // The two checkable actions reflect the current mode; choosing one switches it.
  QMenu* view = menu.addMenu(tr("View"));
  QAction* asList = view->addAction(tr("List"), [&list] { list.SetReportView(false); });
  QAction* asReport = view->addAction(tr("Report"), [&list] { list.SetReportView(true); });
  asList->setCheckable(true);
  asReport->setCheckable(true);
  asList->setChecked(!list.ReportView());
  asReport->setChecked(list.ReportView());
  menu.exec(list.viewport()->mapToGlobal(position));
}

// --- name boxes

void TActionFrameTemplate::WireNameBox(TNameBox& box, QAbstractButton* browseButton) {
  // box is captured by reference, so it must stay at the same address for the page's lifetime.
  if (browseButton) connect(browseButton, &QAbstractButton::clicked, this, [this, &box] { BrowseName(box); });
  if (box.Edit) {
    connect(box.Edit, &QLineEdit::textChanged, this, [this, &box] {
      // The size label updates on every text change, using the expanded name.
      if (box.SizeLabel) ShowFileSize(box.SizeLabel, ExpandNamePattern(box.Edit->text()));
      CheckStartEnabled();
    });
  }
  // Ticking or unticking a box can change whether its name is needed, so Start's state is checked
  // again.
  if (box.CheckBox) connect(box.CheckBox, &QAbstractButton::toggled, this, [this] { CheckStartEnabled(); });
}

void TActionFrameTemplate::BrowseName(TNameBox& box) {
  if (!box.Edit) return;
  // Built once and shared by every call.
  static const QString filter = QStringLiteral(
      "All Text Files (*.txt *.csv *.tdf);;Text Files (*.txt);;Comma Separated Values (*.csv);;"
      "Tab Separated Values (*.tdf);;All Files (*)");
  QString start = box.Edit->text();
  // An empty box starts the dialog in the program directory.
  if (start.isEmpty()) start = Q(ProgramDir().string());
  // Boxes marked SaveDialog use a save dialog that adds ".txt" by default; the others use an open
  // dialog.
  const QString chosen =
      box.SaveDialog ? Prompter().SaveFileName(this, box.DialogTitle, start, filter, QStringLiteral(".txt"))
                     : Prompter().OpenFileName(this, box.DialogTitle, start, filter);
  // Cancelling leaves the text and all confirmed names unchanged.
  if (chosen.isEmpty()) return;
  box.Edit->setText(chosen);
  // The save dialog has asked before overwriting: no second question at Start.
  if (&box == &Properties.OutputFile) ConfirmedOutput = chosen;
  if (&box == &Properties.RejectedFile) ConfirmedRejected = chosen;
  if (&box == &Properties.RemovedFile) ConfirmedRemoved = chosen;
  if (&box == &Properties.MiscFile) ConfirmedMisc = chosen;
}

// --- running

void TActionFrameTemplate::ProcessStarted() {
  // Set before the outputs are registered, so ViewFile blocks them from the start of the run.
  processRunning = true;
  if (Engine) {
    Engine->ClearActiveOutputs();
    // These names become the active outputs that ViewFile refuses to open while the run lasts.
    for (const QString& name : {GetMasterFileName(), GetOutputFileName(), GetRejectedFileName(),
                                GetRemovedFileName(), GetMiscFileName()})
      Engine->AddActiveOutput(PathOf(name));
  }
  if (Events.OnStartProcess) Events.OnStartProcess();
}

void TActionFrameTemplate::ProcessEnded() {
  // Clearing the flag and the active outputs lets every file be viewed again.
  processRunning = false;
  if (Engine) Engine->ClearActiveOutputs();
  // Written or replaced files have new sizes, so every label and list size is refreshed.
  RefreshNameSizes();
  if (Events.OnEndProcess) Events.OnEndProcess();
}

void TActionFrameTemplate::OptionsChanged() {
  // Masks, subdirectory choice and DisplayDirSize all feed the list's size column, so it is
  // rebuilt.
  if (Properties.InputFilesListView) RefreshSizes(*Properties.InputFilesListView);
}

void TActionFrameTemplate::ViewFile(const QString& name) {
  // An empty name does nothing, with no message.
  if (name.isEmpty()) return;
  if (!FileExists(PathOf(name))) {
    ShowNotFound(name, T(cFile), T(cViewFile));
    return;
  }
  // A file that the running process is writing is refused until ProcessEnded clears the flag.
  if (processRunning && Engine && Engine->IsActiveOutput(PathOf(name))) {
    Prompter().Message(this, IPrompter::TKind::Warning, T(cViewFile),
                       name + "\r\nFile cannot be viewed until the end of the process.");
    return;
  }
  const TMailListUtils* engine = EngineObject();
  const TEngineOptions& options = engine && engine->StoredOptions ? *engine->StoredOptions : DefaultOptions();
  // Lines per page comes from the stored options, or from the defaults when the engine has none.
  brenvik::ViewFile(this, name, options.LinesPerPage);
}

// The files an action wrote or replaced have new sizes.
void TActionFrameTemplate::RefreshNameSizes() {
  for (TNameBox* box :
       {&Properties.InputFile, &Properties.InputFile2, &Properties.InputFile3, &Properties.MasterFile,
        &Properties.OutputFile, &Properties.RejectedFile, &Properties.RemovedFile, &Properties.MiscFile})
    if (box->Edit && box->SizeLabel) ShowFileSize(box->SizeLabel, ExpandNamePattern(box->Edit->text()));
  // The list's size column gets the same refresh as the boxes' labels.
  if (Properties.InputFilesListView) RefreshSizes(*Properties.InputFilesListView);
}

void TActionFrameTemplate::PageShown() {
  // Sizes are refreshed only once saved state has been loaded; before that the names are not
  // final.
  if (Loaded) RefreshNameSizes();
  if (Events.OnShow) Events.OnShow(*this);
}

void TActionFrameTemplate::PageHidden() {
  if (Events.OnHide) Events.OnHide(*this);
}

// --- persisted state

TQtStateControls& TActionFrameTemplate::StateControls() {
  // Built on first use from PersistedControls. Changes to that list after this call are not picked
  // up.
  if (!stateControls_) stateControls_ = std::make_unique<TQtStateControls>(*this, PersistedControls());
  return *stateControls_;
}

std::vector<std::string> TActionFrameTemplate::StateProblems() {
  return StateControls().Problems();
}

void TActionFrameTemplate::LoadState(const std::string& section, const TLines& lines, bool& found) {
  // Loaded lets PageShown refresh sizes from now on.
  Loaded = true;
  // SaveState writes back to the section it was loaded from.
  SectionName = section;
  LockStartCheck();
  // Reading under the lock keeps each restored control from running its own start check. found
  // reports whether the section was there.
  found = TStringStore::ReadSection(StateControls().Set(), lines, section);
  UnlockStartCheck();
  if (Properties.InputFilesListView) RefreshSizes(*Properties.InputFilesListView);
  // Drops are accepted only after the first load.
  setAcceptDrops(true);
}

void TActionFrameTemplate::SaveState(TLines& lines) {
  // A page that was never loaded saves under its class's own section name.
  if (SectionName.empty()) SectionName = ClassSectionName();
  TStringStore::WriteSection(StateControls().Set(), lines, SectionName, StateControls().Set().Controls());
}

}  // namespace brenvik
