// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/AutoFrame.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/SyncInvoker.h"
#include "lang/LangTexts.h"
#include "settings/StringStore.h"
#include "ui/Icons.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui/run/TaskRunner.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {

using namespace qtext;

namespace {

constexpr const char* kTaskFilter = "Automation Tasks (*.aut);;All Files (*)";

// Columns of the task list: the two shown, then the hidden section id and action title.
enum TColumn { kCaptionColumn, kDescriptionColumn, kSectionColumn, kTitleColumn, kColumnCount };

// The Edit Task dialog: the task's page filling the body, its description above it. Cancel
// discards; closing it any other way asks before the changes are dropped.
class TEditTaskDialog : public QDialog {
 public:
  // Builds the dialog around a page owned elsewhere: the page is only borrowed as a child, so the
  // caller must take it back with setParent(nullptr) before the dialog is destroyed.
  TEditTaskDialog(QWidget* parent, TActionFrameTemplate& page, const QString& description) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmEditTask"));
    setWindowTitle(TAutoFrame::tr("Edit Task"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(page.GetCaption(), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    description_ = new QLineEdit(description, this);
    description_->setObjectName(QStringLiteral("txtDescription"));
    form->addRow(TAutoFrame::tr("Description:"), description_);
    layout->addLayout(form);
    // Reparenting hides a widget in Qt, so the page is shown again after it moves from being a
    // top-level window into the dialog.
    page.setParent(this);
    page.show();
    // Stretch factor 1 gives the page all the extra height, leaving the title and description rows
    // at their natural size.
    layout->addWidget(&page, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(TAutoFrame::tr("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(TAutoFrame::tr("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Only the Cancel button sets cancelled_ before rejecting, so it discards without a question;
    // Escape and the window's close button reach reject() with cancelled_ still false and are
    // asked first.
    connect(cancel, &QPushButton::clicked, this, [this] {
      cancelled_ = true;
      reject();
    });
    layout->addWidget(buttons);
    resize(900, 700);
  }
  QString Description() const { return description_->text(); }

  // Any answer other than Yes returns without rejecting, so the dialog stays open with the edits
  // intact.
  void reject() override {
    if (!cancelled_) {
      // The %s in the undo text is replaced by the window title, then a blank line and the
      // are-you-sure text are appended.
      const QString text = T(cUndoEditDialog).replace(QStringLiteral("%s"), windowTitle()) +
                           QStringLiteral("\r\n\r\n") + T(cAreYouSure);
      if (Prompter().Question(this, IPrompter::TKind::Warning, windowTitle(), text, false) !=
          IPrompter::TAnswer::Yes)
        return;
    }
    QDialog::reject();
  }

 private:
  QLineEdit* description_ = nullptr;
  bool cancelled_ = false;
};

// The Add Task dialog: the action and a description.
class TAddTaskDialog : public QDialog {
 public:
  // Each combo item shows the action's caption and keeps its action title as item data, in the
  // order TaskActions returns them.
  explicit TAddTaskDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAddTask"));
    setWindowTitle(TAutoFrame::tr("Add Task"));
    auto* form = new QFormLayout(this);
    actions_ = new QComboBox(this);
    actions_->setObjectName(QStringLiteral("cmbActions"));
    for (const auto& [title, caption] : TAutoFrame::TaskActions()) {
      // FindFrameClass gives -1 for an unknown title; a null class or an empty icon name falls
      // back to the text-document icon.
      const auto* frameClass =
          TFrameCatalogue::Instance().FrameClassAt(TFrameCatalogue::Instance().FindFrameClass(title));
      const std::string icon =
          frameClass && !frameClass->IconName.empty() ? frameClass->IconName : "IDI_TEXT_DOC";
      actions_->addItem(ProgramIcon(Q(icon)), caption, Q(title));
    }
    form->addRow(TAutoFrame::tr("Action:"), actions_);
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("txtDescription"));
    form->addRow(TAutoFrame::tr("Description:"), description_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(TAutoFrame::tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // With no action able to be a task the combo is empty, and OK stays disabled so ActionTitle is
    // never read from an empty combo.
    ok->setEnabled(actions_->count() > 0);
    buttons->addButton(TAutoFrame::tr("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
  }
  // Reads the item data, not the displayed caption, so the stored title does not depend on the
  // current language.
  std::string ActionTitle() const { return U(actions_->currentData().toString()); }
  QString Caption() const { return actions_->currentText(); }
  QString Description() const { return description_->text(); }

 private:
  QComboBox* actions_ = nullptr;
  QLineEdit* description_ = nullptr;
};

}  // namespace

// CanBeTask is false, so TaskActions leaves this page out and an automation page cannot itself be
// added as a task.
TFrameClass TAutoFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Automation";
  frameClass.Caption = [] { return T(cAutomation); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_AUTOMATION";
  frameClass.Description = [] { return T(cAutomationTooltip); };
  frameClass.CanBeTask = false;
  frameClass.HelpPage = "HTMLPage22.htm";
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TAutoFrame(owner); };
  return frameClass;
}

// BuildPage must run first, because ShowCounter and UpdateButtons use the widgets it creates.
TAutoFrame::TAutoFrame(QWidget* parent) : TActionFrameTemplate(parent) {
  setObjectName(QStringLiteral("AutoFrame"));
  BuildPage();
  ShowCounter();
  UpdateButtons();
}

TAutoFrame::~TAutoFrame() = default;

QString TAutoFrame::GetCaption() const {
  return T(cAutomation);
}
QString TAutoFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TAutoFrame::GetDescription() const {
  return T(cAutomationTooltip);
}

void TAutoFrame::BuildPage() {
  auto* layout = new QVBoxLayout(this);
  txtAutoFileName_ = new QLineEdit(this);
  txtAutoFileName_->setObjectName(QStringLiteral("txtAutoFileName"));
  // The hidden edit holds the task file's name; as the page's only persisted control, LoadState
  // restores it and OpenTaskFile reads it.
  txtAutoFileName_->hide();
  layout->addWidget(txtAutoFileName_);

  auto* fileRow = new QHBoxLayout;
  // Creates a named button parented to the page and appends it to the given row.
  const auto button = [this](const char* name, const QString& text, QBoxLayout* row) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
  };
  btnOpen_ = button("btnOpen", tr("&Open..."), fileRow);
  btnSave_ = button("btnSave", tr("&Save"), fileRow);
  btnSaveAs_ = button("btnSaveAs", tr("Save As..."), fileRow);
  fileRow->addStretch(1);
  lblTasks_ = new QLabel(tr(" 0/0 tasks"), this);
  lblTasks_->setObjectName(QStringLiteral("lblTasks"));
  lblTasks_->setWordWrap(true);
  layout->addLayout(fileRow);
  layout->addWidget(lblTasks_);

  lvTasks_ = new TListView(this);
  lvTasks_->setObjectName(QStringLiteral("lvTasks"));
  lvTasks_->setColumnCount(kColumnCount);
  lvTasks_->setHeaderLabels({tr("Task Name"), tr("Description"), {}, {}});
  lvTasks_->SetReportView(true);
  lvTasks_->setColumnHidden(kSectionColumn, true);
  lvTasks_->setColumnHidden(kTitleColumn, true);
  lvTasks_->setColumnWidth(kCaptionColumn, 260);
  lvTasks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(lvTasks_, 2);

  auto* listRow = new QHBoxLayout;
  QPushButton* add = button("btnAdd", tr("&Add..."), listRow);
  btnCopy_ = button("btnCopy", tr("Add &Copy..."), listRow);
  btnEdit_ = button("btnEdit", tr("&Edit..."), listRow);
  QPushButton* remove = button("btnRemove", tr("R&emove"), listRow);
  QPushButton* removeAll = button("btnRemoveAll", tr("&Remove All"), listRow);
  QPushButton* tickAll = button("btnSelectAll", tr("Tick All"), listRow);
  QPushButton* untickAll = button("btnUnselectAll", tr("Untick All"), listRow);
  QPushButton* up = button("btnMoveUp", tr("Up"), listRow);
  QPushButton* down = button("btnMoveDown", tr("Down"), listRow);
  listRow->addStretch(1);
  layout->addLayout(listRow);
  // Every button in this list is disabled while Running; Save, Copy and Edit have extra conditions
  // in UpdateButtons.
  editButtons_ = {btnOpen_, btnSave_,  btnSaveAs_, add,       btnCopy_, btnEdit_,
                  remove,   removeAll, tickAll,    untickAll, up,       down};

  auto* consoleLabel = new QLabel(tr("Console Output"), this);
  layout->addWidget(consoleLabel);
  memConsole_ = new QPlainTextEdit(this);
  memConsole_->setObjectName(QStringLiteral("memConsole"));
  memConsole_->setReadOnly(true);
  layout->addWidget(memConsole_, 1);

  // Kept hidden and outside the layout; it is handed to the task runner as the parent of the pages
  // it creates during a run.
  pnlTaskPages_ = new QWidget(this);
  pnlTaskPages_->setObjectName(QStringLiteral("pnlTaskPages"));
  pnlTaskPages_->hide();

  connect(btnOpen_, &QPushButton::clicked, this, [this] { OpenClicked(); });
  connect(btnSave_, &QPushButton::clicked, this, [this] { SaveClicked(); });
  connect(btnSaveAs_, &QPushButton::clicked, this, [this] { SaveAsClicked(); });
  connect(add, &QPushButton::clicked, this, [this] { AddClicked(); });
  connect(btnCopy_, &QPushButton::clicked, this, [this] { CopyClicked(); });
  connect(btnEdit_, &QPushButton::clicked, this, [this] { EditTask(SelectedIndex()); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedTasks(); });
  connect(removeAll, &QPushButton::clicked, this, [this] { RemoveAllTasks(); });
  connect(tickAll, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
  connect(untickAll, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
  connect(up, &QPushButton::clicked, this, [this] {
    const int index = SelectedIndex();
    if (index > 0) MoveTask(index, index - 1);
  });
  connect(down, &QPushButton::clicked, this, [this] {
    const int index = SelectedIndex();
    if (index >= 0 && index + 1 < lvTasks_->Count()) MoveTask(index, index + 1);
  });
  // itemChanged fires for tick changes as well as text changes; ListItemChanged ignores the ones
  // that do not change a task's tick.
  connect(lvTasks_, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { ListItemChanged(lvTasks_->indexOfTopLevelItem(item)); });
  connect(lvTasks_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { EditTask(lvTasks_->indexOfTopLevelItem(item)); });
  connect(lvTasks_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Tasks A, B, C with from 0 and to 2: A is erased and reinserted at index 2, giving B, C, A,
  // which matches the view. While Running, ShowTasks redraws from file_ and undoes the view's
  // move.
  connect(lvTasks_, &TListView::ItemMoved, this, [this](int from, int to) {
    // The view has moved the item already; follow it in the task list.
    if (Running || from == to) return ShowTasks();
    TAutoTask task = file_.Tasks[static_cast<size_t>(from)];
    file_.Tasks.erase(file_.Tasks.begin() + from);
    file_.Tasks.insert(file_.Tasks.begin() + to, std::move(task));
    SetModified();
    ShowTasks();
    SelectOnly(to);
  });
}

// Walks the catalogue in its order and keeps only classes that can be tasks; captions are
// evaluated now, so they follow the current language.
std::vector<std::pair<std::string, QString>> TAutoFrame::TaskActions() {
  std::vector<std::pair<std::string, QString>> result;
  const auto& catalogue = TFrameCatalogue::Instance();
  for (int i = 0; i < catalogue.Count(); ++i) {
    const TFrameClass* frameClass = catalogue.FrameClassAt(i);
    if (frameClass->CanBeTask) result.emplace_back(frameClass->ActionTitle, frameClass->Caption());
  }
  return result;
}

std::vector<TPersistedControl> TAutoFrame::PersistedControls() const {
  return {{"txtAutoFileName", TControlKind::Edit}};
}

QString TAutoFrame::FileName() const {
  return txtAutoFileName_->text();
}

// Rebuilds the whole list from file_.Tasks. showing_ stays set while items are cleared, appended
// and ticked, so the itemChanged signals this causes are ignored by ListItemChanged.
void TAutoFrame::ShowTasks() {
  showing_ = true;
  lvTasks_->clear();
  for (const TAutoTask& task : file_.Tasks) {
    QTreeWidgetItem* item = lvTasks_->AppendItem(
        Q(task.Caption), {Q(task.Description), Q(task.SectionId), Q(task.ActionTitle)}, task.ImageIndex);
    item->setTextAlignment(kDescriptionColumn, Qt::AlignLeft | Qt::AlignVCenter);
    lvTasks_->SetChecked(lvTasks_->Count() - 1, task.Checked);
    // While Running, items lose their tick box and drag ability, so the list cannot be changed
    // during a run.
    if (Running) item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled));
  }
  showing_ = false;
  ShowCounter();
  UpdateButtons();
}

// With 3 of 5 tasks ticked and file name x.aut, the label reads " 3/5 tasks. x.aut"; with no file
// name, only the count is shown.
void TAutoFrame::ShowCounter() {
  QString text = tr(" %1/%2 tasks").arg(file_.CheckedCount()).arg(file_.Tasks.size());
  if (!FileName().isEmpty()) text += QStringLiteral(". ") + FileName();
  lblTasks_->setText(text);
}

// Copy and Edit need exactly one selected item, because SelectedIndex gives -1 for none or
// several; Save needs a file name, otherwise Save As is used.
void TAutoFrame::UpdateButtons() {
  const bool hasSelection = SelectedIndex() >= 0;
  for (QPushButton* b : editButtons_) b->setEnabled(!Running);
  if (!Running) {
    btnSave_->setEnabled(!FileName().isEmpty());
    btnCopy_->setEnabled(hasSelection);
    btnEdit_->setEnabled(hasSelection);
  }
  lvTasks_->setDragEnabled(!Running);
}

// Marks unsaved changes and rechecks Start, since the ticked count may have changed.
void TAutoFrame::SetModified() {
  modified_ = true;
  ShowCounter();
  CheckStartEnabled();
}

// Returns -1 unless exactly one item is selected, so commands that work on one task do nothing for
// a multiple selection.
int TAutoFrame::SelectedIndex() const {
  const auto items = lvTasks_->selectedItems();
  return items.size() == 1 ? lvTasks_->indexOfTopLevelItem(items.front()) : -1;
}

void TAutoFrame::SelectOnly(int index) {
  lvTasks_->clearSelection();
  if (QTreeWidgetItem* item = lvTasks_->Item(index)) {
    item->setSelected(true);
    lvTasks_->setCurrentItem(item);
  }
  UpdateButtons();
}

// Text edits and echoes of the stored tick return early. When SetTaskTick refuses, which happens
// only while Running, the old tick is restored with showing_ set so that the restoring signal is
// ignored.
void TAutoFrame::ListItemChanged(int index) {
  if (showing_ || index < 0 || index >= static_cast<int>(file_.Tasks.size())) return;
  const bool ticked = lvTasks_->IsChecked(index);
  if (ticked == file_.Tasks[static_cast<size_t>(index)].Checked) return;
  if (SetTaskTick(index, ticked)) return;
  // Refused: put the tick back (the item stays; this runs inside its change signal).
  showing_ = true;
  lvTasks_->SetChecked(index, !ticked);
  showing_ = false;
}

// Returns false while Running and changes nothing; otherwise it stores the tick, and updates the
// view only when the call did not come from it.
bool TAutoFrame::SetTaskTick(int index, bool ticked) {
  if (Running) return false;
  file_.Tasks.at(static_cast<size_t>(index)).Checked = ticked;
  if (lvTasks_->IsChecked(index) != ticked) {
    showing_ = true;
    lvTasks_->SetChecked(index, ticked);
    showing_ = false;
  }
  SetModified();
  return true;
}

// Start is enabled only when at least one task is ticked; while UpdateLock is set, as during
// OpenTaskFile, the check is skipped.
void TAutoFrame::CheckStartEnabled() {
  if (UpdateLock) return;
  SetStartEnabled(file_.CheckedCount() > 0);
}

// Redrawing applies the running flags to the items and the buttons.
void TAutoFrame::SetRunning(bool running) {
  Running = running;
  ShowTasks();
}

// Saves unsaved changes to the current file first, then clears the tasks and the name before
// loading. If Load throws, the caller therefore finds both cleared.
void TAutoFrame::OpenTaskFile(const QString& fileName) {
  if (modified_ && !FileName().isEmpty() && !Running) SaveTaskFile(FileName());
  file_.Lines.clear();
  file_.Tasks.clear();
  txtAutoFileName_->clear();
  if (!fileName.isEmpty()) {
    const TFileName name(U(fileName));
    // A relative name would land wherever the program was started from: only a full path
    // is created.
    if (!file_.Load(name) && !Running && name.is_absolute()) SaveTextLinesPrivately(name, {});
  }
  txtAutoFileName_->setText(fileName);
  // The start check is locked while tasks are read and shown, then run once at the end, after
  // modified_ is cleared.
  LockStartCheck();
  file_.ReadTasks();
  ShowTasks();
  UnlockStartCheck();
  modified_ = false;
  CheckStartEnabled();
}

// modified_ is cleared only when Save returns without throwing, so a failed save keeps the changes
// marked as unsaved.
void TAutoFrame::SaveTaskFile(const QString& fileName) {
  file_.Save(TFileName(U(fileName)));
  modified_ = false;
}

// The base class restores the file-name edit, and the task file it names is then opened; a failure
// is written to the console, not shown in a box.
void TAutoFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TActionFrameTemplate::LoadState(section, lines, found);
  const QString name = txtAutoFileName_->text();
  try {
    OpenTaskFile(name);
  } catch (const std::exception& error) {
    memConsole_->appendPlainText(Q(ExceptionText(error)));
    // OpenTaskFile cleared the edit before it threw, so the name is put back here and SaveState
    // keeps it.
    txtAutoFileName_->setText(name);  // the name stays for the next try
  }
}

// Unsaved tasks are written to their own file before the base class stores the file name in the
// settings.
void TAutoFrame::SaveState(TLines& lines) {
  if (modified_ && !Running && !FileName().isEmpty()) SaveTaskFile(FileName());
  TActionFrameTemplate::SaveState(lines);
}

// Returns the new task's index and selects it, or -1 while Running.
int TAutoFrame::AddTask(const std::string& actionTitle, const QString& caption, const QString& description) {
  if (Running) return -1;
  const int index = file_.AddTask(actionTitle, U(caption), U(description));
  SetModified();
  ShowTasks();
  SelectOnly(index);
  return index;
}

// The copy's caption is the catalogue's current caption for the action, or the original task's
// caption when the action is not in the catalogue.
int TAutoFrame::CopyTask(int index) {
  if (Running || index < 0 || index >= static_cast<int>(file_.Tasks.size())) return -1;
  const TAutoTask& task = file_.Tasks[static_cast<size_t>(index)];
  const int classIndex = TFrameCatalogue::Instance().FindFrameClass(task.ActionTitle);
  const TFrameClass* frameClass = TFrameCatalogue::Instance().FrameClassAt(classIndex);
  const int copy = file_.CopyTask(index, frameClass ? U(frameClass->Caption()) : task.Caption);
  SetModified();
  ShowTasks();
  SelectOnly(copy);
  return copy;
}

void TAutoFrame::RemoveSelectedTasks() {
  if (Running) return;
  std::vector<int> selected;
  for (QTreeWidgetItem* item : lvTasks_->selectedItems())
    selected.push_back(lvTasks_->indexOfTopLevelItem(item));
  if (selected.empty()) return;
  // Erasing from the highest index down keeps the indices not yet erased valid: selected 1 and 3
  // erases 3, then 1.
  std::sort(selected.rbegin(), selected.rend());
  for (int index : selected) file_.Tasks.erase(file_.Tasks.begin() + index);
  SetModified();
  ShowTasks();
}

void TAutoFrame::RemoveAllTasks() {
  if (Running || file_.Tasks.empty()) return;
  file_.Tasks.clear();
  SetModified();
  ShowTasks();
}

void TAutoFrame::SetAllTicks(bool ticked) {
  if (Running) return;
  for (auto& task : file_.Tasks) task.Checked = ticked;
  SetModified();
  ShowTasks();
}

// Does nothing for an out-of-range index or while Running; the Up and Down buttons move the
// selected task by one place only.
void TAutoFrame::MoveTask(int from, int to) {
  if (Running || from == to) return;
  const int count = static_cast<int>(file_.Tasks.size());
  if (from < 0 || to < 0 || from >= count || to >= count) return;
  TAutoTask task = file_.Tasks[static_cast<size_t>(from)];
  file_.Tasks.erase(file_.Tasks.begin() + from);
  file_.Tasks.insert(file_.Tasks.begin() + to, std::move(task));
  SetModified();
  ShowTasks();
  SelectOnly(to);
}

// SectionName is set before SaveState, so the page writes its controls into the task's own section
// of file_.Lines.
void TAutoFrame::StoreTaskState(int index, TActionFrameTemplate& page, const QString& description) {
  TAutoTask& task = file_.Tasks.at(static_cast<size_t>(index));
  page.SectionName = task.SectionId;
  page.SaveState(file_.Lines);
  task.Description = U(description);
  SetModified();
  ShowTasks();
  SelectOnly(index);
}

void TAutoFrame::OpenClicked() {
  if (Running) return;
  const QString name = Prompter().OpenFileName(this, tr("Open Automation Tasks"), FileName(), kTaskFilter);
  if (name.isEmpty()) return;
  try {
    OpenTaskFile(name);
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(), Q(ExceptionText(error)));
  }
}

void TAutoFrame::SaveClicked() {
  if (Running) return;
  // A task list that has never been saved goes through Save As instead.
  if (FileName().isEmpty()) return SaveAsClicked();
  try {
    SaveTaskFile(FileName());
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(), Q(ExceptionText(error)));
  }
}

void TAutoFrame::SaveAsClicked() {
  if (Running) return;
  const QString name = Prompter().SaveFileName(this, tr("Save Automation Tasks"), FileName(), kTaskFilter,
                                               QStringLiteral("aut"));
  if (name.isEmpty()) return;
  try {
    SaveTaskFile(name);
    // The name changes only after the save succeeded, so a failed Save As leaves the current file
    // name in place.
    txtAutoFileName_->setText(name);
    ShowCounter();
    UpdateButtons();
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(), Q(ExceptionText(error)));
  }
}

void TAutoFrame::AddClicked() {
  if (Running) return;
  TAddTaskDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int index = AddTask(dialog.ActionTitle(), dialog.Caption(), dialog.Description());
  // The new task's page opens at once; cancelling that dialog keeps the task but stores nothing
  // from the page.
  EditTask(index);
}

void TAutoFrame::CopyClicked() {
  // CopyTask gives -1 when there is no single selection, and EditTask then returns without doing
  // anything.
  EditTask(CopyTask(SelectedIndex()));
}

void TAutoFrame::EditTask(int index) {
  if (Running || index < 0 || index >= static_cast<int>(file_.Tasks.size())) return;
  // A copy of the task, so its fields stay valid while the modal dialog's event loop runs,
  // whatever happens to the vector meanwhile.
  const TAutoTask task = file_.Tasks[static_cast<size_t>(index)];
  std::unique_ptr<TActionFrameTemplate> page(
      TFrameCatalogue::Instance().CreateActionFrame(task.ActionTitle, EngineObject(), nullptr));
  if (!page) {
    Prompter().Message(this, IPrompter::TKind::Error, GetCaption(), TTaskRunner::UnknownActionText(task));
    return;
  }
  page->IsTaskPage = true;
  bool found = false;
  // found is not used here: per LoadState's rule, the page fills its own defaults when the section
  // is absent.
  page->LoadState(task.SectionId, file_.Lines, found);
  TEditTaskDialog dialog(this, *page, Q(task.Description));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted) StoreTaskState(index, *page, dialog.Description());
  // The dialog is declared after the page, so it is destroyed first; detaching the page here stops
  // the dialog from deleting it, and the unique_ptr deletes it afterwards.
  page->setParent(nullptr);
}

// The template's start check runs first. The runner then checks every task and returns refusal
// text, where empty means the run may go ahead.
bool TAutoFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  lastRefusal_.clear();
  if (interactive) memConsole_->clear();
  if (!TActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  runner_ = std::make_unique<TTaskRunner>(*engine, file_.Lines, pnlTaskPages_);
  lastRefusal_ = runner_->Check(file_.Tasks);
  if (!lastRefusal_.isEmpty()) {
    // A refusal is shown in a box when interactive, and only logged otherwise.
    if (interactive)
      Prompter().Message(this, IPrompter::TKind::Error, T(cAutomation), lastRefusal_);
    else
      engine->GetProcess().Log(U(lastRefusal_));
    return false;
  }
  // The worker lambda captures raw pointers: runner_ keeps the runner alive until the next Start
  // replaces it, and the QPointer tells whether the frame still exists when the lambda finishes.
  TTaskRunner* runner = runner_.get();
  ISyncInvoker* invoker = engine->GetProcess().Invoker();
  QPointer<TAutoFrame> self(this);
  // Set before the worker starts; the finished callback clears it and reports the start-enabled
  // state to the listener.
  runInProgress_ = true;
  StartAction(thread, true, [runner, invoker, self](TMLThread* worker, IProcessOwner*) {
    // The end of the whole run is told to the user-interface thread even after an error.
    const auto finished = [self] {
      if (!self) return;
      self->runInProgress_ = false;
      if (self->OnStartEnabledChange) self->OnStartEnabledChange(*self, self->IsStartEnabled());
    };
    try {
      runner->RunTasks(worker);
    } catch (...) {
      invoker ? invoker->Post(finished) : finished();
      throw;
    }
    invoker ? invoker->Post(finished) : finished();
  });
  return true;
}

}  // namespace brenvik
