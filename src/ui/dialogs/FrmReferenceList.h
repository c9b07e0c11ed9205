// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "cleaning/DomainTables.h"

class QPlainTextEdit;

namespace brenvik {

// The editor of one reference list (country domains, top-level domains, domain suffixes): a
// memo with one entry per line under the list's title. The caption is the title, followed by
// " - " and the user copy's path when that exists. "OK" writes the entries to the user copy
// `fileName` (UTF-8, CR LF); "Cancel" changes nothing.
class TFrmReferenceList : public QDialog {
  Q_OBJECT
 public:
  TFrmReferenceList(TReferenceList kind, const QString& title, const std::vector<std::string>& list,
                    std::filesystem::path fileName, QWidget* parent = nullptr);

  QPlainTextEdit* Memo() const { return memo_; }
  // The memo's lines (the entries "OK" stores).
  std::vector<std::string> Entries() const;
  // "OK": writes the user copy, then closes; an error is shown and the dialog stays open.
  void accept() override;

 private:
  TReferenceList kind_;
  std::filesystem::path fileName_;
  QPlainTextEdit* memo_;
};

// The "Top Level Domains" editor of the Extract Domains page.
class TFrmTopLevelDomains : public TFrmReferenceList {
  Q_OBJECT
 public:
  TFrmTopLevelDomains(const std::vector<std::string>& list, std::filesystem::path fileName,
                      QWidget* parent = nullptr);
};

// The "Domain Suffix List" editor of the Extract Domains page.
class TFrmDomainSuffixList : public TFrmReferenceList {
  Q_OBJECT
 public:
  TFrmDomainSuffixList(const std::vector<std::string>& list, std::filesystem::path fileName,
                       QWidget* parent = nullptr);
};

}  // namespace brenvik
