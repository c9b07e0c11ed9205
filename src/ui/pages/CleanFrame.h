// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "ui/pages/UtilityFrameTemplate.h"

namespace Ui {
class CleanFrame;
}

namespace brenvik {

class TCleanOptionsFrame;

// The Extract And Clean page: extracts valid addresses from arbitrary files, cleans lists of
// records, or reads the records of an ODBC query; then sorts, de-duplicates and thins small
// domains (the engine's CleanMailLists).
class TCleanFrame : public TUtilityFrameTemplate {
  Q_OBJECT
 public:
  static TFrameClass FrameClass();

  explicit TCleanFrame(QWidget* parent = nullptr);
  ~TCleanFrame() override;

  std::string GetActionTitle() const override { return "Extract And Clean"; }
  QString GetCaption() const override;
  QString GetGroupName() const override;
  std::string GetIconName() const override { return "IDI_FIND_IN_BOOK"; }
  QString GetDescription() const override;
  std::string GetHelpPage() const override { return "HTMLPage8.htm"; }
  std::string ClassSectionName() const override { return "CleanFrame"; }

  bool Start(TMLThread* thread, bool inThread, bool interactive) override;
  std::vector<TPersistedControl> PersistedControls() const override;
  void LoadState(const std::string& section, const TLines& lines, bool& found) override;

  // Whether the "ODBC Data Source" page is the source (extract mode only).
  bool OdbcSourceShown() const;
  // The ODBC browse: takes `file` as the database of the connection string (replacing the value
  // of "Dbq=", "Data Source=" or "Database=" when the string has one; otherwise a SQLite3
  // connection string), then lists its tables and selects the first.
  void UseDatabaseFile(const QString& file);
  // The record options shown on the page ("Records" tab).
  TCleanOptionsFrame& RecordOptions() const;
  // "Clean Options Dialog": edits the record options in their own window.
  void OpenCleanOptions();

 private:
  void UpdateEnabling();
  void UpdateStartEnabled();
  void BrowseDatabase();
  void TableChosen();
  void ExecuteSql();
  void EditCountryDomains();
  // Copies the page's options into the engine; false when the start must not go on.
  bool CopyIntoEngine(bool interactive);

  std::unique_ptr<Ui::CleanFrame> ui_;
  TCleanOptionsFrame* recordOptions_ = nullptr;  // owned by the Records tab
};

}  // namespace brenvik
