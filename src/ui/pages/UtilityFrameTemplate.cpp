// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/UtilityFrameTemplate.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

#include "engine/MailListUtils.h"
#include "engine/io/FileOps.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/InputListView.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

namespace {
// The folder is computed once, on the first call, from ProgramDir and never changes, so every add
// dialog opens in the program's directory.
QString LastFolder() {
  static QString folder = QString::fromStdString(ProgramDir().string());
  return folder;
}
}  // namespace

TUtilityFrameTemplate::TUtilityFrameTemplate(QWidget* parent)
    : TDwepActionFrameTemplate(parent), utilityUi_(std::make_unique<Ui::UtilityFrameTemplate>()) {
  utilityUi_->setupUi(this);
  auto& ui = *utilityUi_;
  // The first column takes the spare width and the second is sized to its contents.
  ui.lvInputFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  ui.lvInputFiles->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // These Properties give the base template the list and output controls it works on;
  // AllowInputDir lets folders be inputs as well as files.
  Properties.InputFilesListView = ui.lvInputFiles;
  Properties.OutputFile.Edit = ui.txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui.lblOutputFileSize;
  Properties.AllowInputDir = true;
  WireListView(*ui.lvInputFiles);
  WireNameBox(Properties.OutputFile, ui.btnOutputFile);
  // Needed for dragEnterEvent and dropEvent below to be called at all.
  setAcceptDrops(true);

  connect(ui.btnAddFiles, &QPushButton::clicked, this, [this] { AddFiles(); });
  connect(ui.btnAddDir, &QPushButton::clicked, this, [this] { AddDirectory(); });
  connect(ui.btnRemove, &QPushButton::clicked, this,
          [this] { RemoveSelectedItems(*utilityUi_->lvInputFiles); });
  connect(ui.btnMoveUp, &QPushButton::clicked, this, [this] { MoveItemUp(*utilityUi_->lvInputFiles); });
  connect(ui.btnMoveDown, &QPushButton::clicked, this, [this] { MoveItemDown(*utilityUi_->lvInputFiles); });
  connect(ui.btnViewOutputFile, &QPushButton::clicked, this, [this] { ViewFile(GetOutputFileName(true)); });
  // Ticking "Same As Input" disables the output box and its button and rechecks Start, because an
  // output name is then no longer needed.
  connect(ui.chkSameAsInput, &QCheckBox::toggled, this, [this](bool same) {
    utilityUi_->txtOutputFileName->setEnabled(!same);
    utilityUi_->btnOutputFile->setEnabled(!same);
    CheckStartEnabled();
  });
}

TUtilityFrameTemplate::~TUtilityFrameTemplate() = default;

QString TUtilityFrameTemplate::GetOutputFileName(bool always) const {
  // Empty whatever always says, so the viewer button and CollectIntoEngine both get an empty name
  // while the box is ticked.
  if (utilityUi_->chkSameAsInput->isChecked()) return {};
  return TDwepActionFrameTemplate::GetOutputFileName(always);
}

std::vector<TPersistedControl> TUtilityFrameTemplate::PersistedControls() const {
  return {{"lvInputFiles", TControlKind::ListView},
          {"txtOutputFileName", TControlKind::Edit},
          {"chkSameAsInput", TControlKind::CheckBox}};
}

QWidget* TUtilityFrameTemplate::OptionsArea() const {
  return utilityUi_->grpOptions;
}

bool TUtilityFrameTemplate::UtilityStartEnabled() const {
  const auto& ui = *utilityUi_;
  // For example, one ticked input and a blank output name enable Start only when "Same As Input"
  // is ticked; no ticked input keeps it off in every case.
  return !ui.lvInputFiles->TakingPart().isEmpty() &&
         (ui.chkSameAsInput->isChecked() || !ui.txtOutputFileName->text().trimmed().isEmpty());
}

bool TUtilityFrameTemplate::CollectIntoEngine() {
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  engine->InputFiles.clear();
  // InputFiles is cleared so only this run's inputs remain; a false from CollectInputFiles returns
  // before the output name is set.
  if (!CollectInputFiles(*utilityUi_->lvInputFiles, engine->InputFiles)) return false;
  // With "Same As Input" ticked this stores an empty path.
  engine->OutputFile = std::filesystem::path(GetOutputFileName().toUtf8().toStdString());
  return true;
}

void TUtilityFrameTemplate::AddFiles() {
  const QStringList files = Prompter().OpenFileNames(this, Properties.AddInputFilesTitle, LastFolder(),
                                                     QStringLiteral("All Files (*)"));
  TListView& list = *utilityUi_->lvInputFiles;
  bool added = false;
  // Each chosen name is tried in turn; one that AddListItem refuses is reported through
  // ShowAlreadyListed, naming it a directory or a file. A cancelled dialog gives no names and
  // changes nothing.
  for (const QString& file : files) {
    if (AddListItem(list, file, true)) {
      added = true;
      continue;
    }
    const bool isDir = DirectoryExists(std::filesystem::path(file.toUtf8().toStdString()));
    ShowAlreadyListed(file, T(isDir ? cDirectory : cFile), Properties.AddInputFilesTitle);
  }
  // The add event and the start check run once after the loop, and only if at least one name went
  // in.
  if (added) {
    if (Events.OnAddListItem) Events.OnAddListItem(list);
    CheckStartEnabled();
  }
}

void TUtilityFrameTemplate::AddDirectory() {
  const QString dir = Prompter().DirectoryName(this, Properties.AddInputFolderTitle,
                                               Properties.AddInputFolderMessage, LastFolder());
  // Empty when the dialog is cancelled.
  if (dir.isEmpty()) return;
  TListView& list = *utilityUi_->lvInputFiles;
  if (!AddListItem(list, dir, true)) {
    ShowAlreadyListed(dir, T(cDirectory), Properties.AddInputFolderTitle);
    return;
  }
  if (Events.OnAddListItem) Events.OnAddListItem(list);
  CheckStartEnabled();
}

void TUtilityFrameTemplate::dragEnterEvent(QDragEnterEvent* event) {
  // Drags without URLs are not accepted, so they never reach dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TUtilityFrameTemplate::dropEvent(QDropEvent* event) {
  QStringList paths;
  // Only local files count; if none of the URLs is local the drop is left unaccepted.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return;
  // The drop point is mapped from this page into the output box's parent, the frame that
  // geometry() uses. A drop on the output box sets only the first path as the output name; a drop
  // anywhere else adds all paths to the input list.
  if (utilityUi_->txtOutputFileName->geometry().contains(
          utilityUi_->txtOutputFileName->parentWidget()->mapFrom(this, event->position().toPoint()))) {
    utilityUi_->txtOutputFileName->setText(paths.first());
  } else {
    AddDroppedPaths(*utilityUi_->lvInputFiles, paths);
  }
  event->acceptProposedAction();
}

}  // namespace brenvik
