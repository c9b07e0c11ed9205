// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramLanguage.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "lang/LanguagePackage.h"
#include "lang/LanguageStartup.h"
#include "lang/Translation.h"
#include "ui/PackageTranslator.h"

namespace brenvik {

TProgramLanguage::TProgramLanguage(std::span<const std::string> parameters, QApplication& application,
                                   std::string program)
    : program_(std::move(program)) {
  // StartLanguage takes a vector of switches, so the span's strings are copied into one first.
  const std::vector<std::string> switches(parameters.begin(), parameters.end());
  // A failed export is only reported on standard error; the language UI is still installed and
  // construction carries on.
  if (!StartLanguage(switches, Translation(), LanguagePackage())) ReportExportFailure();
  InstallLanguageUi(application);
}

TProgramLanguage::~TProgramLanguage() {
  // The destructor reports a failed final export on standard error and does not throw.
  if (!FinishLanguage(Translation())) ReportExportFailure();
}

void TProgramLanguage::ReportExportFailure() const {
  std::fprintf(stderr, "%s: the English texts could not be written to %s\n", program_.c_str(),
               LanguageExportFile().c_str());
}

}  // namespace brenvik
