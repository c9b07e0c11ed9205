// SPDX-License-Identifier: GPL-3.0-or-later
// The Filter Correlated Data action: keeps or removes the rows whose key field shares a run of
// characters with one of the chosen fields of the same row.
#include <string>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "listops/FieldCorrelator.h"
#include "listops/actions/LineOutput.h"

namespace brenvik {

void TMailListUtils::FilterCorrelatedData(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Filter Correlated Data", [&]() -> std::string {
    // A run of no characters would make every row correlated; a negative one has no meaning.
    if (Correlated.CharsNum < 1)
      throw EBrenvikError("The number of correlating characters must be at least 1.");
    TFieldCorrelator correlator(Correlated.KeyField, Correlated.Fields, Correlated.CharsNum);
    const bool keepCorrelated = Correlated.Mode == 0;
    TLineOutput output(*this);
    output.Open(OutputFile);
    TBlockReadRequest request;
    request.FileName = InputFile;
    request.StageText = FileStageText(InputFile, "Filtering Correlated Data...");
    ProcessFileLinesWith(request, [&](char* text, size_t length) {
      if (correlator.Correlated(std::string_view(text, length)) == keepCorrelated) output.Write(text, length);
      return Process->Terminated();
    });
    // After a stop the work file is dropped and the previous output stays as it was.
    if (!Process->Terminated()) output.Commit();
    return {};
  });
}

}  // namespace brenvik
