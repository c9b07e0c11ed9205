// SPDX-License-Identifier: GPL-3.0-or-later
// The Build E-Mail List action: addresses generated from username files and a domain list.
#include <string>

#include "engine/MailListUtils.h"
#include "engine/runtime/Errors.h"
#include "listops/ListBuilder.h"
#include "listops/actions/LineOutput.h"

namespace brenvik {

namespace {

// list.txt becomes list<number>.txt.
TFileName NumberedName(const TFileName& name, uint64_t number) {
  TFileName numbered = name;
  numbered.replace_filename(name.stem().string() + std::to_string(number) + name.extension().string());
  return numbered;
}

TLoadedNames LoadNames(TMailListUtils& engine, const TFileName& file) {
  TLoadedNames names;
  TBlockReadRequest request;
  request.FileName = file;
  request.StageText = FileStageText(file, "Loading usernames...");
  engine.ProcessFileLinesWith(request, [&](char* text, size_t length) {
    names.Add(std::string_view(text, length));
    return engine.Process->Terminated();
  });
  return names;
}

// The output files: one, or numbered ones of at most `linesPerFile` lines each.
class TBuildOutput {
 public:
  TBuildOutput(TMailListUtils& engine, uint64_t linesPerFile)
      : output_(engine), name_(engine.OutputFile), linesPerFile_(linesPerFile) {
    output_.Open(linesPerFile_ ? NumberedName(name_, ++files_) : name_);
  }

  void Write(const char* text, size_t length) {
    // The next file is only opened when a line is there for it, so none stays empty.
    if (linesPerFile_ && output_.LinesInFile() == linesPerFile_) output_.Open(NumberedName(name_, ++files_));
    output_.Write(text, length);
  }
  void Commit() { output_.Commit(); }

 private:
  TLineOutput output_;
  TFileName name_;
  uint64_t linesPerFile_;
  uint64_t files_ = 0;
};

}  // namespace

void TMailListUtils::BuildList(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Building List", [&]() -> std::string {
    const TBuildListSettings& settings = ListBuild;
    if (settings.UserNameFiles.empty() || settings.UserNameFiles.size() > 3)
      throw EBrenvikError("One to three username files are needed.");
    TListBuilder builder(settings.Domains, MaxLineLength, settings.RangeFrom, settings.RangeTo);
    // All but the last username file are held in memory; the last one is streamed.
    for (size_t i = 0; i + 1 < settings.UserNameFiles.size(); ++i) {
      const TUserNameFile& file = settings.UserNameFiles[i];
      builder.AddLoaded(LoadNames(*this, file.Name), file.OutputColumn);
      if (Process->Terminated()) return {};
    }
    const TUserNameFile& streamed = settings.UserNameFiles.back();
    builder.SetStreamedColumn(streamed.OutputColumn);
    TBuildOutput output(*this, settings.SplitLines);
    TBlockReadRequest request;
    request.FileName = streamed.Name;
    request.StageText = "Usernames file \"" + streamed.Name.string() + "\"\r\nBuild List...";
    const auto emit = [&](const char* text, size_t length) { output.Write(text, length); };
    const auto stop = [&] { return Process->Terminated(); };
    ProcessFileLinesWith(request, [&](char* text, size_t length) {
      return !builder.Generate(std::string_view(text, length), emit, stop);
    });
    if (!Process->Terminated()) output.Commit();
    return {};
  });
}

}  // namespace brenvik
