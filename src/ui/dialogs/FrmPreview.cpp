// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmPreview.h"

#include <QAbstractListModel>
#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "engine/io/FileOps.h"
#include "engine/runtime/Errors.h"
#include "engine/text/PreviewText.h"
#include "lang/LangTexts.h"
#include "lang/Quantities.h"
#include "ui/FormResource.h"
#include "ui/HelpFiles.h"
#include "ui/Icons.h"
#include "ui/QtText.h"
#include "ui/dialogs/FrmCountProgress.h"
#include "ui/run/Prompter.h"
#include "ui_FrmPreview.h"

namespace brenvik {

using namespace qtext;

namespace {

// Shows a large text file a page at a time in a modal viewer. A TLineWindow holds one page of raw
// lines; ShowWindow decodes them into TPreviewLinesModel for the line list, then SelectionChanged
// refreshes the buttons, status panels and optional field list. Paging runs inside Guarded, and
// counting and finding run under the progress dialog, so that errors become message boxes.
// Meanwhile a TToolBarLock keeps the tool bar disabled. Finding works on a copy of the window and
// swaps it in only on a hit, so a miss or a stop leaves the view as it was.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "range" -> "Range": the status words start with a capital and go on in lower case.
QString Capitalized(TTextKey key) {
  const QString word = T(key);
  return word.left(1).toUpper() + word.mid(1).toLower();
}

constexpr int kPanelCount = 6;

}  // namespace

// The window's lines, decoded for display; filled a page at a time (the list asks only for the
// rows it shows).
class TPreviewLinesModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Resetting the model drops the list's current index and selection, which is why ShowWindow
  // selects a row again afterwards.
  void SetLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
  }
  const std::vector<std::string>& Lines() const noexcept { return lines_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // A row past the end gives an empty value, and the tooltip carries the whole line when the
    // column is too narrow to show it.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
      return Q(lines_[static_cast<size_t>(index.row())]);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return TFrmPreview::tr("Line (E-Mail Address)");
    return {};
  }

 private:
  std::vector<std::string> lines_;
};

// Runs the command and turns any std::exception it throws into an error box titled with the
// program's name, so a failed read leaves the dialog open.
template <class TCommand>
void TFrmPreview::Guarded(TCommand&& command) {
  try {
    command();
  } catch (const std::exception& error) {
    Prompter().Message(this, IPrompter::TKind::Error, QStringLiteral("Brenvik"), Q(ExceptionText(error)));
  }
}

// The file is opened and its first page read here; a failure throws out of the constructor, and
// ViewFile turns it into an error box.
TFrmPreview::TFrmPreview(const QString& fileName, int linesPerPage, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::FrmPreview>()),
      window_(std::make_unique<TLineWindow>(linesPerPage)),
      model_(std::make_unique<TPreviewLinesModel>()),
      fileName_(fileName) {
  ui_->setupUi(this);
  ReadFormResource(*this);  // translated texts first: the code below fills some of them
  setWindowTitle(fileName);
  SetUpToolBar();
  SetUpLists();
  // Panel index 0 shows the file size, 1 the range, 2 the current line, 3 the total and 4 the
  // encoding.
  for (int i = 0; i < kPanelCount; ++i) {
    auto* panel = new QLabel(ui_->sbStatus);
    panel->setObjectName(QStringLiteral("pnlStatus%1").arg(i + 1));
    panel->setTextFormat(Qt::PlainText);
    // The last panel takes the rest of the bar; the others are as wide as their texts.
    ui_->sbStatus->addWidget(panel, i == kPanelCount - 1 ? 1 : 0);
    panels_.push_back(panel);
  }

  window_->Open(std::filesystem::path(fileName.toUtf8().toStdString()));
  panels_[0]->setText(Q(FormatBytes(static_cast<int64_t>(window_->Reader().FileSize()))));
  // The first page is read with NextPage, and ShowWindow(0) selects its first row.
  window_->NextPage();
  ShowWindow(0);
  ui_->lvLines->setFocus();
}

TFrmPreview::~TFrmPreview() = default;

void TFrmPreview::SetUpToolBar() {
  auto& ui = *ui_;
  const struct {
    QToolButton* button;
    QStyle::StandardPixmap icon;
  } icons[] = {{ui.btnFirstLines, QStyle::SP_MediaSkipBackward},
               {ui.btnPrevLines, QStyle::SP_MediaSeekBackward},
               {ui.btnNextLines, QStyle::SP_MediaSeekForward},
               {ui.btnLastLines, QStyle::SP_MediaSkipForward},
               {ui.btnGotoTopLine, QStyle::SP_ArrowUp},
               {ui.btnGotoBottomLine, QStyle::SP_ArrowDown},
               {ui.btnViewStyle, QStyle::SP_FileDialogDetailedView},
               {ui.btnFindPrevious, QStyle::SP_ArrowBack},
               {ui.btnFindNext, QStyle::SP_ArrowForward}};
  for (const auto& entry : icons) {
    entry.button->setIcon(style()->standardIcon(entry.icon, nullptr, this));
    entry.button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  ui.btnHelp->setIcon(ProgramIcon(QStringLiteral("IDI_HELP")));
  ui.btnHelp->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(ui.btnFirstLines, &QToolButton::clicked, this, [this] { FirstPage(); });
  connect(ui.btnPrevLines, &QToolButton::clicked, this, [this] { PrevPage(); });
  connect(ui.btnNextLines, &QToolButton::clicked, this, [this] { NextPage(); });
  connect(ui.btnLastLines, &QToolButton::clicked, this, [this] { LastPage(); });
  connect(ui.btnGotoTopLine, &QToolButton::clicked, this, [this] { GotoTopLine(); });
  connect(ui.btnGotoBottomLine, &QToolButton::clicked, this, [this] { GotoBottomLine(); });
  connect(ui.btnFindPrevious, &QToolButton::clicked, this, [this] { FindPrevious(); });
  connect(ui.btnFindNext, &QToolButton::clicked, this, [this] { FindNext(); });
  connect(ui.txtFind, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // Enter searches forward only when there is text, matching the enabled state of the find
  // buttons.
  connect(ui.txtFind, &QLineEdit::returnPressed, this, [this] {
    if (!ui_->txtFind->text().isEmpty()) FindNext();
  });
  // Showing the field list fills it from the current row; hiding it empties it, because
  // UpdateFields clears first and returns while the button is up.
  connect(ui.btnDisplayFields, &QToolButton::toggled, this, [this](bool down) {
    ui_->lvFields->setVisible(down);
    UpdateFields();
  });
  connect(ui.btnHelp, &QToolButton::clicked, this, [this] { OpenHelp(); });

  // "List" shows the lines alone, "Report" with the column's header.
  auto* viewMenu = new QMenu(ui.btnViewStyle);
  auto* group = new QActionGroup(viewMenu);
  QAction* list = viewMenu->addAction(tr("List"));
  QAction* report = viewMenu->addAction(tr("Report"));
  list->setObjectName(QStringLiteral("mnuViewList"));
  report->setObjectName(QStringLiteral("mnuViewReport"));
  for (QAction* action : {list, report}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  // Report is the starting style, which matches the header being shown.
  report->setChecked(true);
  connect(list, &QAction::triggered, this, [this] { ui_->lvLines->setHeaderHidden(true); });
  connect(report, &QAction::triggered, this, [this] { ui_->lvLines->setHeaderHidden(false); });
  ui.btnViewStyle->setMenu(viewMenu);
}

void TFrmPreview::SetUpLists() {
  auto& ui = *ui_;
  ui.lvLines->setModel(model_.get());
  ui.lvLines->header()->setStretchLastSection(true);
  // The filter catches Ctrl+Home and Ctrl+End before the list's own key handling does.
  ui.lvLines->installEventFilter(this);
  connect(ui.lvLines->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { SelectionChanged(); });
  ui.lvFields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  ui.lvFields->header()->setStretchLastSection(true);
  AddCopyActions(*ui.lvLines);
  AddCopyActions(*ui.lvFields);
  for (QAbstractItemView* list :
       {static_cast<QAbstractItemView*>(ui.lvLines), static_cast<QAbstractItemView*>(ui.lvFields)}) {
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { ShowListMenu(*list, position); });
  }
  // The line list gets three shares of the splitter's spare space for every one the field list
  // gets.
  ui.splPreview->setStretchFactor(0, 3);
  ui.splPreview->setStretchFactor(1, 1);
}

void TFrmPreview::AddCopyActions(QAbstractItemView& list) {
  const struct {
    const char* name;
    QString text;
    QKeySequence keys;
    TCopyKind kind;
    bool selectAll;
  } entries[] = {{"mnuCopy", tr("Copy"), QKeySequence::Copy, TCopyKind::ckText, false},
                 {"mnuCopyEmails", tr("Copy Emails"), {}, TCopyKind::ckEmails, false},
                 {"mnuCopyDomains", tr("Copy Domains"), {}, TCopyKind::ckDomains, false},
                 {"mnuSelectAll", tr("Select All"), QKeySequence::SelectAll, TCopyKind::ckText, true}};
  for (const auto& entry : entries) {
    // Each action is owned by its list, and with WidgetShortcut its keys act only while that list
    // has focus, so Ctrl+C copies from the focused list.
    auto* action = new QAction(entry.text, &list);
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setShortcut(entry.keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    // The kind is copied into the lambda because `entry` dies with the loop, while `list` is
    // captured by reference and, as the actions' parent, outlives them.
    const TCopyKind kind = entry.kind;
    if (entry.selectAll)
      connect(action, &QAction::triggered, this, [&list] { list.selectAll(); });
    else
      connect(action, &QAction::triggered, this, [this, &list, kind] { CopySelected(list, kind); });
    list.addAction(action);
  }
}

void TFrmPreview::ShowListMenu(QAbstractItemView& list, const QPoint& position) {
  // Select All is enabled when the list has rows, and the copy entries only when something is
  // selected.
  const bool selected = list.selectionModel() && list.selectionModel()->hasSelection();
  const bool empty = list.model()->rowCount() == 0;
  QMenu menu(this);
  for (QAction* action : list.actions()) {
    action->setEnabled(action->objectName() == QLatin1String("mnuSelectAll") ? !empty : selected);
    menu.addAction(action);
  }
  menu.exec(list.viewport()->mapToGlobal(position));
  // The actions are enabled again once the menu closes, so their shortcuts keep working after a
  // menu had disabled them.
  for (QAction* action : list.actions()) action->setEnabled(true);
}

// --- paging

namespace {

// The tool bar is disabled while a page is read (and while the lines are counted).
class TToolBarLock {
 public:
  // Disables on construction and re-enables on destruction, so the bar comes back even when the
  // guarded command throws.
  explicit TToolBarLock(QWidget* toolBar) : toolBar_(toolBar) { toolBar_->setEnabled(false); }
  ~TToolBarLock() { toolBar_->setEnabled(true); }
  TToolBarLock(const TToolBarLock&) = delete;
  TToolBarLock& operator=(const TToolBarLock&) = delete;

 private:
  QWidget* toolBar_;
};

}  // namespace

void TFrmPreview::NextPage() {
  Guarded([this] {
    TToolBarLock lock(ui_->pnlToolBar);
    // A positive result means a new page was read, and it is shown from its first row; otherwise
    // the old page stays in view.
    if (window_->NextPage() > 0) {
      ShowWindow(0);
    } else {
      // Nothing more: the end has been met, so the total is known now.
      UpdateButtons();
      UpdateStatus();
    }
  });
}

void TFrmPreview::PrevPage() {
  Guarded([this] {
    TToolBarLock lock(ui_->pnlToolBar);
    window_->PrevPage();
    ShowWindow(0);
  });
}

void TFrmPreview::FirstPage() {
  Guarded([this] {
    TToolBarLock lock(ui_->pnlToolBar);
    window_->FirstPage();
    ShowWindow(0);
  });
}

void TFrmPreview::LastPage() {
  Guarded([this] {
    TToolBarLock lock(ui_->pnlToolBar);
    // The last page needs the line count, which is counted once, under the progress dialog, and
    // then kept in the window.
    if (!window_->TotalKnown()) {
      const int64_t total = TFrmCountProgress::CountLines(this, window_->Reader());
      if (total < 0) return;  // stopped: the view stays as it was
      window_->SetTotal(total);
    }
    window_->LastPage();
    ShowWindow(0);
  });
}

void TFrmPreview::GotoTopLine() {
  if (model_->rowCount() > 0) SelectRow(0, true);
}

void TFrmPreview::GotoBottomLine() {
  if (model_->rowCount() > 0) SelectRow(model_->rowCount() - 1, true);
}

// --- display

void TFrmPreview::ShowWindow(int row, bool focusRow) {
  // The decoder is told whether the file has a byte-order mark, and the state it ends in after the
  // page is kept for the encoding panel.
  TPageDecoder decoder(window_->Reader().MarkLength() > 0);
  std::vector<std::string> decoded;
  decoded.reserve(window_->Lines().size());
  for (const std::string& line : window_->Lines()) decoded.push_back(decoder.Decode(line));
  pageEncoding_ = decoder.State();
  model_->SetLines(std::move(decoded));
  // The wanted row is clamped into the page, so row 40 on a 25-line page selects row 24; an empty
  // page selects nothing.
  if (model_->rowCount() > 0) SelectRow(std::clamp(row, 0, model_->rowCount() - 1), focusRow);
  SelectionChanged();
}

void TFrmPreview::SelectRow(int row, bool focusRow) {
  const QModelIndex index = model_->index(row, 0);
  ui_->lvLines->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ui_->lvLines->scrollTo(index);
  if (focusRow) ui_->lvLines->setFocus();
}

int TFrmPreview::SelectedRow() const {
  const QModelIndex current = ui_->lvLines->selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TFrmPreview::SelectionChanged() {
  UpdateButtons();
  UpdateStatus();
  UpdateFields();
}

void TFrmPreview::UpdateButtons() {
  auto& ui = *ui_;
  // Line numbers start at 1, so a page whose first line is 2 or more has lines before it.
  const bool notAtStart = window_->FirstLine() >= 2;
  ui.btnFirstLines->setEnabled(notAtStart);
  ui.btnPrevLines->setEnabled(notAtStart);
  ui.btnNextLines->setEnabled(window_->HasMore());
  ui.btnLastLines->setEnabled(window_->HasMore());
  const int rows = model_->rowCount();
  const int row = SelectedRow();
  // Top and Bottom are disabled on an empty list or when already on that row; with no current row
  // (-1), both are enabled while rows exist.
  ui.btnGotoTopLine->setEnabled(rows > 0 && row != 0);
  ui.btnGotoBottomLine->setEnabled(rows > 0 && row != rows - 1);
  const bool findable = !ui.txtFind->text().isEmpty();
  ui.btnFindPrevious->setEnabled(findable);
  ui.btnFindNext->setEnabled(findable);
}

void TFrmPreview::UpdateStatus() {
  const TLineWindow& window = *window_;
  // An empty page shows the zero-lines text; otherwise the grouped first and last line numbers are
  // joined by a dash.
  const QString range = window.Lines().empty()
                            ? Q(FormatLines(0))
                            : Q(GroupDigits(window.FirstLine())) + "-" + Q(GroupDigits(window.LastLine()));
  panels_[1]->setText(Capitalized(cRange) + ": " + range);
  const int row = SelectedRow();
  panels_[2]->setText(Capitalized(cLine) + ": " +
                      (row >= 0 ? Q(GroupDigits(window.FirstLine() + row)) : QStringLiteral("0")));
  // Until the end has been read or the lines counted, the total shows as a question mark.
  const QString all = window.TotalKnown() ? Q(FormatLines(window.Total())) : QStringLiteral("? ") + T(cLines);
  panels_[3]->setText(Capitalized(cAll) + ": " + all);
  panels_[4]->setText(Q(EncodingPanelText(window.Reader().Encoding(), pageEncoding_)));
}

void TFrmPreview::UpdateFields() {
  QTreeWidget& fields = *ui_->lvFields;
  fields.clear();
  if (!ui_->btnDisplayFields->isChecked()) return;
  const int row = SelectedRow();
  if (row < 0) return;
  // The fields come from the stored decoded line, split by SplitLineFields and numbered from 1.
  const std::string& line = model_->Lines()[static_cast<size_t>(row)];
  int number = 0;
  QList<QTreeWidgetItem*> items;
  for (const std::string_view field : SplitLineFields(line))
    items.append(new QTreeWidgetItem(QStringList{QString::number(++number), Q(field)}));
  fields.addTopLevelItems(items);
}

QString TFrmPreview::PanelText(int index) const {
  // An index outside the six panels gives an empty string.
  return index >= 0 && index < kPanelCount ? panels_[static_cast<size_t>(index)]->text() : QString();
}

QString TFrmPreview::LineText(int row) const {
  return model_->data(model_->index(row, 0), Qt::DisplayRole).toString();
}

// --- finding

void TFrmPreview::FindNext() {
  Find(true);
}
void TFrmPreview::FindPrevious() {
  Find(false);
}

void TFrmPreview::Find(bool forward) {
  const std::string pattern = ui_->txtFind->text().toUtf8().toStdString();
  if (pattern.empty() || window_->Lines().empty()) return;
  // Lines are compared in their 8-bit form: a file without a byte-order mark may hold the text
  // in UTF-8 or in Windows-1252, so both forms are looked for.
  std::vector<std::string> patterns{pattern};
  // The Windows-1252 form is added only for files without a mark, and only when the pattern
  // converts and comes out different; a pure ASCII pattern stays alone.
  if (window_->Reader().MarkLength() == 0)
    if (std::optional<std::string> cp1252 = Utf8ToCp1252(pattern); cp1252 && *cp1252 != pattern)
      patterns.push_back(std::move(*cp1252));
  // The current row counts as the start only while it is also selected; otherwise -1 is passed.
  const int selected =
      ui_->lvLines->selectionModel()->isSelected(ui_->lvLines->currentIndex()) ? SelectedRow() : -1;
  // The search runs on a copy so the shown window is untouched while the work thread reads; the
  // copy is assigned inside the work, on that thread.
  TLineWindow copy(window_->PageSize());
  auto result = TLineWindow::TFindResult::frNotFound;
  size_t found = 0;
  const auto work = [&](const TFrmCountProgress::TReport& report) {
    copy.Assign(*window_);
    result = copy.Find(patterns, forward, selected, report, found);
  };
  TToolBarLock lock(ui_->pnlToolBar);
  // False means the search raised an error, which has already been shown; the view stays as it
  // was.
  if (!TFrmCountProgress::Search(this, fileName_, forward ? tr("Find Next") : tr("Find Previous"), work))
    return;
  switch (result) {
    case TLineWindow::TFindResult::frFound:
      // On a hit the found page replaces the shown one, and the found row is selected and focused.
      window_->Swap(copy);
      ShowWindow(static_cast<int>(found), true);
      break;
    case TLineWindow::TFindResult::frNotFound:
      Prompter().Message(this, IPrompter::TKind::Information, QStringLiteral("Brenvik"),
                         tr("Brenvik has finished searching the file. The find item was not found."));
      break;
    // A stop by the user leaves the view unchanged, with no message.
    case TLineWindow::TFindResult::frStopped:
      break;
  }
}

// --- copying

void TFrmPreview::CopySelected(QAbstractItemView& list, TCopyKind kind) {
  QModelIndexList rows = list.selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // selectedRows need not come in row order, so they are sorted to copy top to bottom.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  const bool fields = &list == ui_->lvFields;
  std::string text;
  for (const QModelIndex& index : rows) {
    // Line list: the line as shown; fields list: the field's text.
    const std::string row = fields
                                ? list.model()->index(index.row(), 1).data().toString().toUtf8().toStdString()
                                : model_->Lines()[static_cast<size_t>(index.row())];
    // For the Emails and Domains copies, rows with nothing to take are skipped; each copied row
    // ends with CR LF.
    std::optional<std::string_view> taken = std::string_view(row);
    if (kind == TCopyKind::ckEmails) taken = EmailOfRow(row);
    if (kind == TCopyKind::ckDomains) taken = DomainOfRow(row);
    if (!taken) continue;
    text.append(*taken);
    text.append("\r\n");
  }
  QGuiApplication::clipboard()->setText(Q(text));
}

// --- keys and help

void TFrmPreview::keyPressEvent(QKeyEvent* event) {
  // Only a plain F1 opens help; every other key, Escape included, goes to QDialog.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    OpenHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFrmPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->lvLines && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Home) {
      GotoTopLine();
      // Returning true keeps the list from also moving its current item for the same key.
      return true;
    }
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_End) {
      GotoBottomLine();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmPreview::OpenHelp() {
  OpenHelpFile("HTMLPage7.htm");
}

// If opening the file or reading its first page fails, the error is shown in a box and no window
// appears. Otherwise the viewer runs modally and is deleted when exec returns.
void ViewFile(QWidget* parent, const QString& fileName, int linesPerPage) {
  std::unique_ptr<TFrmPreview> preview;
  try {
    preview = std::make_unique<TFrmPreview>(fileName, linesPerPage, parent);
  } catch (const std::exception& error) {
    Prompter().Message(parent, IPrompter::TKind::Error, T(cViewFile), Q(ExceptionText(error)));
    return;
  }
  preview->exec();
}

}  // namespace brenvik
