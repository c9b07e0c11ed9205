// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/MLProcess.h"
#include "engine/runtime/MLThread.h"
#include "settings/StringStore.h"
#include "ui/QtControlState.h"

class QMenu;
class QTreeWidgetItem;

namespace brenvik {

class IMailListUtils;
class TMailListUtils;
class TListView;
class TActionFrameTemplate;

// A name box of a page: the edit, its size label, the tick that switches it on, the title of
// its file dialog and whether that dialog saves (outputs) or opens (inputs).
struct TNameBox {
  QPointer<QLineEdit> Edit;
  QPointer<QLabel> SizeLabel;
  QPointer<QAbstractButton> CheckBox;
  QString DialogTitle;
  bool SaveDialog = false;
};

// Which controls of a page play the standard roles.
struct TActionFrameProperties {
  TNameBox InputFile{{}, {}, {}, QStringLiteral("Open Input File"), false};
  TNameBox InputFile2{{}, {}, {}, QStringLiteral("Open Input File"), false};
  TNameBox InputFile3{{}, {}, {}, QStringLiteral("Open Input File"), false};
  TNameBox MasterFile{{}, {}, {}, QStringLiteral("Open Master File"), false};
  TNameBox OutputFile{{}, {}, {}, QStringLiteral("Open Output File"), true};
  TNameBox OutputDir{{}, {}, {}, QStringLiteral("Open Output Directory"), false};
  TNameBox RejectedFile{{}, {}, {}, QStringLiteral("Save Rejected Addresses To File"), true};
  TNameBox RemovedFile{{}, {}, {}, QStringLiteral("Save Removed Addresses to File"), true};
  TNameBox MiscFile{{}, {}, {}, QString(), true};
  QString OpenOutputDirMessage;
  QString AddInputFilesTitle = QStringLiteral("Add Input File(s)");
  QString AddInputFolderTitle = QStringLiteral("Add Input Directory");
  QString AddInputFolderMessage = QStringLiteral("Select Input Directory");
  QPointer<TListView> InputFilesListView;
  bool AllowInputDir = false;
  bool CheckInputFiles = true;
};

// Hooks of a page; each is optional.
struct TActionFrameEvents {
  std::function<void(TListView&)> OnAddListItem;
  std::function<void(TListView&)> OnRemoveListItem;
  std::function<void(TActionFrameTemplate&)> OnCheckStartEnabled;
  std::function<void()> OnStartProcess;
  std::function<void()> OnEndProcess;
  std::function<void(TActionFrameTemplate&)> OnShow;
  std::function<void(TActionFrameTemplate&)> OnHide;
  // (list, in-out allow, in-out unique) before clipboard lines are pasted into a list.
  std::function<void(TListView&, bool&, bool&)> OnBeforePasteItems;
};

// The page template: everything an action page has in common (see the class comment of each
// operation). A page adds its controls, copies their values into the engine's parameter fields
// and names the engine operation. Usable without a visible window (Interactive off).
class TActionFrameTemplate : public QWidget, public IProcessOwner {
  Q_OBJECT
 public:
  explicit TActionFrameTemplate(QWidget* parent = nullptr);
  ~TActionFrameTemplate() override;

  // --- announcements (the catalogue asks the same of the class before a page exists)
  virtual std::string GetActionTitle() const = 0;
  virtual QString GetCaption() const = 0;
  virtual QString GetGroupName() const = 0;
  virtual std::string GetIconName() const { return {}; }
  virtual QString GetDescription() const { return {}; }
  virtual bool CanBeTask() const { return true; }
  virtual std::string GetHelpPage() const { return {}; }
  // The class name without its leading T: the page's section in settings and task files.
  virtual std::string ClassSectionName() const = 0;

  // --- state
  IMailListUtils* Engine = nullptr;
  TActionFrameProperties Properties;
  TActionFrameEvents Events;
  std::function<void(TActionFrameTemplate&, bool)> OnStartEnabledChange;
  bool UpdateLock = false;
  bool Moving = false;
  bool Running = false;
  bool IsTaskPage = false;
  // Set by the automation runner: a StartAction that does not start its own worker hands the
  // operation and its error handler here instead of running it, so the page's checks and the
  // copy of its values run on the user-interface thread and the operation on the runner's worker.
  std::function<void(const TOperation&, const TMLThread::TErrorHandler&)> OperationSink;
  bool Loaded = false;
  std::string SectionName;
  QString ConfirmedOutput, ConfirmedRejected, ConfirmedRemoved, ConfirmedMisc;
  bool MultiColumnDeclined = false;

  // --- start enabling
  virtual bool IsStartEnabled() const { return startEnabled_; }
  virtual void SetStartEnabled(bool flag);
  virtual void CheckStartEnabled();
  void LockStartCheck() { UpdateLock = true; }
  void UnlockStartCheck() { UpdateLock = false; }

  // --- names
  // The effective name of each role, pattern-expanded; empty: no such file. With `always`
  // false, a role switched off by its tick gives an empty name.
  virtual QString GetInputFileName(bool always = false) const;
  virtual QString GetInputFile2Name(bool always = false) const;
  virtual QString GetInputFile3Name(bool always = false) const;
  virtual QString GetMasterFileName(bool always = false) const;
  virtual QString GetOutputFileName(bool always = false) const;
  virtual QString GetOutputDirName(bool always = false) const;
  virtual QString GetRejectedFileName(bool always = false) const;
  virtual QString GetRemovedFileName(bool always = false) const;
  virtual QString GetMiscFileName(bool always = false) const;
  static QString ExpandNamePattern(const QString& text);

  // --- the input list
  QTreeWidgetItem* FindListItem(TListView& list, const QString& path) const;
  // Adds an item; null when `unique` and the path is already listed.
  QTreeWidgetItem* AddListItem(TListView& list, const QString& path, bool unique);
  void RemoveSelectedItems(TListView& list);
  void CopySelectedItems(TListView& list) const;
  void PasteItems(TListView& list);
  void ClearList(TListView& list);
  void CheckAll(TListView& list);
  void UncheckAll(TListView& list);
  void MoveItemUp(TListView& list);
  void MoveItemDown(TListView& list);
  void RefreshSizes(TListView& list);
  // Files or directories dropped on (or pasted into) the input list.
  void AddDroppedPaths(TListView& list, const QStringList& paths);
  // Fills `target` with the expanded input names (directories expanded by the file masks, their
  // files marked); true when it is not empty.
  bool CollectInputFiles(TListView& list, std::vector<struct TInputFile>& target);

  // --- sizes and questions
  QString FileSizeText(const QString& name) const;
  void ShowFileSize(QLabel* label, const QString& name) const;
  bool ConfirmReplace(const QString& path, const QString& kind, const QString& title = {});
  bool ConfirmContinue(const QString& path, const QString& kind, const QString& title = {});
  void ShowAlreadyListed(const QString& path, const QString& kind, const QString& title = {});
  void ShowNotFound(const QString& path, const QString& kind, const QString& title = {});
  // The CSV question over the ticked items; false when the user cancelled.
  bool CheckMultiColumn(TListView& list, bool& multiColumn);
  bool AskMultiColumn(const QString& path, bool& multiColumn);

  // --- running
  // The start check; pages call it first and go on only when it returns true.
  virtual bool Start(TMLThread* thread, bool inThread, bool interactive);
  void StartAction(TMLThread* thread, bool inThread, const TOperation& operation);
  virtual void ProcessStarted();
  virtual void ProcessEnded();
  virtual void OptionsChanged();
  void ViewFile(const QString& name);
  // Whether the last Start ran interactively (questions and boxes allowed).
  bool Interactive() const noexcept { return interactive_; }

  // --- visibility hooks
  virtual void PageShown();
  virtual void PageHidden();

  // --- persisted state
  // The page's persisted controls (name and kind); the template persists none of its own.
  virtual std::vector<TPersistedControl> PersistedControls() const { return {}; }
  // Restores the controls from `section` of `lines`; `found` tells whether it was there. Pages
  // call it first and fill their defaults when it was not.
  virtual void LoadState(const std::string& section, const TLines& lines, bool& found);
  virtual void SaveState(TLines& lines);
  // Problems of the persisted-control list (missing controls, wrong kinds).
  std::vector<std::string> StateProblems();

  // Texts the template logs and shows (page caption in square brackets for the log).
  void ReportStartError(const QString& name, const QString& message, bool interactive);

 signals:
  void StartEnabledChanged(bool enabled);

 protected:
  // Wires a name box's "..." button and change handling; call from the page's constructor.
  void WireNameBox(TNameBox& box, QAbstractButton* browseButton);
  // Wires the editing commands, popup menu and drops of a list view.
  void WireListView(TListView& list);
  TMailListUtils* EngineObject() const;
  TMLProcess* Process() const;

 private:
  void RefreshNameSizes();
  bool CheckInputName(const QString& name, const QString& kind, bool& existingSeen);
  bool CheckOutputName(const QString& name, const QString& kind);
  bool ConfirmOutput(const QString& name, QString& confirmed, const QString& kind);
  QString NameOf(const TNameBox& box, bool always) const;
  void BrowseName(TNameBox& box);
  void ShowListMenu(TListView& list, const QPoint& position);
  TQtStateControls& StateControls();

  bool startEnabled_ = false;
  bool interactive_ = true;
  std::unique_ptr<TQtStateControls> stateControls_;
};

// Base of every catalogued page: adds the engine object whose fields the page fills.
class TDwepActionFrameTemplate : public TActionFrameTemplate {
  Q_OBJECT
 public:
  using TActionFrameTemplate::TActionFrameTemplate;
};

// A page class as the catalogue holds it: what it announces before any page exists, and how
// to make one.
struct TFrameClass {
  std::string ActionTitle;
  std::function<QString()> Caption;
  std::function<QString()> GroupName;
  std::string IconName;
  std::function<QString()> Description;
  bool CanBeTask = true;
  std::string HelpPage;
  std::function<TActionFrameTemplate*(QWidget* owner)> Create;
};

// The catalogue of page classes, in the order the pages were added (the action bar's order).
class TFrameCatalogue {
 public:
  static TFrameCatalogue& Instance();
  void AddFrameClass(TFrameClass frameClass);
  // Index of the class with that action title (without regard to case), or -1.
  int FindFrameClass(const std::string& name) const;
  const TFrameClass* FrameClassAt(int index) const;
  int Count() const { return static_cast<int>(classes_.size()); }
  // Creates the page of `name` with `owner` as parent and attaches the engine; null when the
  // catalogue has no such page.
  TActionFrameTemplate* CreateActionFrame(const std::string& name, TMailListUtils* engine,
                                          QWidget* owner) const;

 private:
  std::vector<TFrameClass> classes_;
};

// Set while a process runs (read by ViewFile on the user-interface thread).
bool ProcessRunning();

}  // namespace brenvik
