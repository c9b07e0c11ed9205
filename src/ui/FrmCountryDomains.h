// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace brenvik {

// The "Country Domains" editor of the Extract And Clean page: a memo with one entry per line.
// "OK" writes the entries to the user copy `fileName` (UTF-8, CR LF); "Cancel" changes nothing.
class TFrmCountryDomains : public QDialog {
  Q_OBJECT
 public:
  TFrmCountryDomains(const std::vector<std::string>& list, std::filesystem::path fileName,
                     QWidget* parent = nullptr);

  QPlainTextEdit* Memo() const { return memo_; }
  // The memo's lines (the entries "OK" stores).
  std::vector<std::string> Entries() const;
  // "OK": writes the user copy, then closes; an error is shown and the dialog stays open.
  void accept() override;

 private:
  std::filesystem::path fileName_;
  QPlainTextEdit* memo_;
};

}  // namespace brenvik
