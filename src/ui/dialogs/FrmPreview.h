// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/LineWindow.h"
#include "engine/io/PageDecoder.h"

class QAbstractItemView;
class QLabel;
class QAction;

namespace Ui {
class FrmPreview;
}

namespace brenvik {

class TPreviewLinesModel;

// The file viewer: any list file, however large, a page of lines at a time (TLineWindow), with
// first/previous/next/last page, find forward and backward through the whole file under the
// progress dialog, the fields of the selected line, the status panels (size, range, line, total,
// encoding) and the copy commands. Modal; every message goes through Prompter().
class TFrmPreview : public QDialog {
  Q_OBJECT
 public:
  // Opens `fileName` with `linesPerPage` lines a page and shows its first page. Raises EOSError
  // when the file cannot be opened.
  TFrmPreview(const QString& fileName, int linesPerPage, QWidget* parent = nullptr);
  ~TFrmPreview() override;

  // --- the tool bar's commands ("Next Lines", "Previous Lines", ...)
  void NextPage();
  void PrevPage();
  void FirstPage();
  // Counts the lines first (cancellable) when the total is not known yet.
  void LastPage();
  void GotoTopLine();
  void GotoBottomLine();
  void FindNext();
  void FindPrevious();

  // --- copying from the line list or the fields list: the selected rows, in order, each
  // followed by CR LF
  enum class TCopyKind { ckText, ckEmails, ckDomains };
  void CopySelected(QAbstractItemView& list, TCopyKind kind);

  // --- what is shown
  const TLineWindow& Window() const noexcept { return *window_; }
  // The text of status panel `index` (0 = file size ... 5 = the empty last one).
  QString PanelText(int index) const;
  // The displayed text of window line `row`.
  QString LineText(int row) const;
  // Row of the selected (current) line, -1 when none.
  int SelectedRow() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpToolBar();
  void SetUpLists();
  void AddCopyActions(QAbstractItemView& list);
  void ShowListMenu(QAbstractItemView& list, const QPoint& position);
  // Decodes the window (a new page: encoding undecided) and shows it with `row` selected.
  void ShowWindow(int row, bool focusRow = false);
  void SelectRow(int row, bool focusRow = false);
  void SelectionChanged();
  void UpdateButtons();
  void UpdateStatus();
  void UpdateFields();
  void Find(bool forward);
  void OpenHelp();
  // Runs a command; an error it raises is shown to the user.
  template <class TCommand>
  void Guarded(TCommand&& command);

  std::unique_ptr<Ui::FrmPreview> ui_;
  std::unique_ptr<TLineWindow> window_;
  std::unique_ptr<TPreviewLinesModel> model_;
  QString fileName_;
  TPageEncoding pageEncoding_ = TPageEncoding::pencUndecided;
  std::vector<QLabel*> panels_;
};

// Opens the viewer modally on `fileName` with `linesPerPage` lines a page; a file that cannot be
// opened is reported in an error box titled "View File".
void ViewFile(QWidget* parent, const QString& fileName, int linesPerPage);

}  // namespace brenvik
