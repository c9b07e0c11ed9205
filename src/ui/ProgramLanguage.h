// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

class QApplication;

namespace brenvik {

// The language of one run of either executable: the start-up's switches, Russian locale and
// package step with every translatable text set, and the translated user interface installed;
// at the end of the run the English export is written again when texts were added. Create it
// right after the QApplication and before any window or page; destroy it after the last one.
// An export that cannot be written is reported on standard error as `program`'s, and the run
// goes on.
class TProgramLanguage {
 public:
  TProgramLanguage(std::span<const std::string> parameters, QApplication& application, std::string program);
  ~TProgramLanguage();
  TProgramLanguage(const TProgramLanguage&) = delete;
  TProgramLanguage& operator=(const TProgramLanguage&) = delete;

 private:
  void ReportExportFailure() const;

  std::string program_;
};

}  // namespace brenvik
