// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace brenvik {

class TListView;

// A page's list of filter entries (domains, address endings, words) with its commands:
//   Add         the edit's text as a new ticked entry (enabled while the edit is not empty; Enter
//               in the edit presses it); an entry already listed is refused with the
//               "Add Filter" error box.
//   Load...     a word list (text, or ".flt") joined with the entries, sorted and de-duplicated
//               without regard to case; present entries keep their ticks, new ones are ticked.
//   Save...     every entry, ticked or not, one a line.
//   Remove All  clears the list.
// Child names: txtAddFilter, btnAddFilter, lvFilters, btnLoadFilters, btnSaveFilters,
// btnRemoveAllFilters. Changed() follows every change of the entries.
class TFilterListBox : public QWidget {
  Q_OBJECT
 public:
  explicit TFilterListBox(QWidget* parent = nullptr);

  TListView& List() const { return *list_; }
  // For lists of other entries: the kind and title of the already-listed box, and whether Load
  // drops entries that differ only in letter case (the default) or only exact duplicates.
  void SetEntryKind(const QString& kind, const QString& addTitle, bool ignoreCase);

  // Adds `entry` unless it is empty or listed; a listed one is refused with the error box.
  bool AddEntry(const QString& entry);
  // Adds the entries not listed yet (exact comparison), ticked; no box.
  void AddMissing(const QStringList& entries);
  // Joins the entries of a word list; an error box and false when it cannot be read.
  bool LoadFrom(const QString& fileName);
  // Writes every entry; an error box and false when that fails.
  bool SaveTo(const QString& fileName);
  void RemoveAll();
  bool Contains(const QString& entry) const;
  // The ticked entries as 8-bit text.
  std::vector<std::string> CheckedEntries() const;

 signals:
  void Changed();

 private:
  void UpdateAddEnabled();

  QString kind_;  // empty: the filter texts
  QString addTitle_;
  Qt::CaseSensitivity loadCase_ = Qt::CaseInsensitive;
  QLineEdit* edit_;
  QPushButton* add_;
  TListView* list_;
};

}  // namespace brenvik
