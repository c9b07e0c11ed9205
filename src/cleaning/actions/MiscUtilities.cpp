// SPDX-License-Identifier: GPL-3.0-or-later
// The Misc. Utilities operations: extracting parts, fields and digests of lines, replacing text
// in lines (also on the way into the sorter), keeping lines with enough fields, and converting
// line breaks.
#include <cstring>
#include <optional>
#include <string>

#include "cleaning/FieldList.h"
#include "cleaning/LineBreakConverter.h"
#include "cleaning/LineReplacer.h"
#include "cleaning/MiscExtractors.h"
#include "cleaning/MiscFields.h"
#include "cleaning/ReplaceMacros.h"
#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/text/Regex.h"

namespace brenvik {

std::string MiscTitle(TMiscOperation operation, int mode) {
  static const char* const kExtract[] = {"Extract Usernames", "Extract Domains", "Extract Fields",
                                         "Calculate MD5"};
  static const char* const kReplace[] = {
      "Add Prefix",   "Add Extension", "Replace Text", "Replace Blanks", "Replace Regular Expression",
      "Extract Lines"};
  static const char* const kConvert[] = {"Replace CR and LF by CRLF", "Replace LF and CRLF by CR",
                                         "Replace CR and CRLF by LF"};
  const char* name = "???";
  if (operation == TMiscOperation::Extract && mode >= 0 && mode <= 3)
    name = kExtract[mode];
  else if (operation == TMiscOperation::Replace && mode >= 0 && mode <= 5)
    name = kReplace[mode];
  else if (operation == TMiscOperation::ConvertLineBreaks && mode >= 6 && mode <= 8)
    name = kConvert[mode - 6];
  return std::string("Misc. Utility - ") + name;
}

namespace {

TBlockReadRequest InputRequest(const TInputFile& input, const char* verb) {
  TBlockReadRequest request;
  request.FileName = input.Name;
  request.AllowSkip = input.FromDirectory;
  request.StageText = "file \"" + input.Name.string() + "\"\r\n" + verb;
  return request;
}

// One result file of a run: the writer fills the target's work file, and Finish() puts it in
// place (or, after a stop, leaves the previous file). An error leaves the work file deleted and
// the previous file untouched.
class TRunOutput {
 public:
  TRunOutput(TOutFile& writer, TOutputTarget target) : writer_(writer), target_(std::move(target)) {
    writer_.Open(target_.WorkName());
  }
  ~TRunOutput() {
    if (!target_.Pending()) return;
    try {
      writer_.Close();
    } catch (...) {
    }
    target_.Abandon();
  }
  TRunOutput(const TRunOutput&) = delete;
  TRunOutput& operator=(const TRunOutput&) = delete;

  const TFileName& WorkName() const noexcept { return target_.WorkName(); }
  // Closes the writer; `stopped`: keeps the previous file, else commits.
  void Finish(bool stopped) {
    writer_.Close();
    if (stopped)
      target_.Stopped();
    else
      target_.Commit();
  }

 private:
  TOutFile& writer_;
  TOutputTarget target_;
};

// Restores an engine field when it goes out of scope.
template <class T>
class TFieldOverride {
 public:
  TFieldOverride(T& field, T value) : field_(field), saved_(field) { field_ = value; }
  ~TFieldOverride() { field_ = saved_; }
  TFieldOverride(const TFieldOverride&) = delete;
  TFieldOverride& operator=(const TFieldOverride&) = delete;

 private:
  T& field_;
  T saved_;
};

// Writes the inputs either all into OutputFile or, without one, each into a work file that then
// replaces the input (the previous content kept as ".bak" unless RemoveBackupFiles). Inputs are
// read by `read(request)` into OutBuffer, which is flushed after each.
class TInputRewriter {
 public:
  explicit TInputRewriter(TMailListUtils& engine) : e_(engine) {}

  template <class TRead>
  void Run(const char* verb, TRead&& read) {
    if (!e_.OutputFile.empty()) {
      e_.AddActiveOutput(e_.OutputFile);
      TRunOutput output(*e_.OutFile, TOutputTarget::WithBackup(e_.OutputFile, e_.RemoveBackupFiles));
      for (const auto& input : e_.InputFiles) {
        if (e_.Process->Terminated()) break;
        e_.OutLength = 0;
        read(InputRequest(input, verb));
        e_.FlushOutBuffer();
      }
      output.Finish(e_.Process->Terminated());
      return;
    }
    for (const auto& input : e_.InputFiles) {
      if (e_.Process->Terminated()) break;
      TRunOutput output(*e_.OutFile, TOutputTarget::WithBackup(input.Name, e_.RemoveBackupFiles));
      e_.OutLength = 0;
      if (!read(InputRequest(input, verb))) continue;  // skipped: the work file goes
      e_.FlushOutBuffer();
      output.Finish(e_.Process->Terminated());
    }
  }

 private:
  TMailListUtils& e_;
};

// One MiscExtract run (modes 0-3).
class TMiscExtractRun {
 public:
  explicit TMiscExtractRun(TMailListUtils& engine)
      : e_(engine),
        mode_(engine.Misc.Mode),
        suppress_(engine.Misc.Sort && engine.DuplicateMode != 0 && mode_ != miscExtractFields),
        parts_(mode_ == miscExtractDomains, engine.MultiColumn) {
    if (mode_ == miscExtractFields) {
      const auto list = TMailListUtils::ParseFieldListText(engine.Misc.ExtractFieldList);
      fields_.emplace(list.Fields, list.All);
    } else if (mode_ == miscCalculateHash) {
      hash_ = std::make_unique<THashExtractor>(engine.Misc.HashKind, engine.Misc.Salt, engine.Misc.HexPrefix,
                                               engine.Misc.OutputFormat, engine.MultiColumn);
    }
  }

  void Run() {
    if (e_.OutputFile.empty()) throw EBrenvikError("No output file is given.");
    e_.AddActiveOutput(e_.OutputFile);
    TRunOutput output(*e_.OutFile, TOutputTarget::WithBackup(e_.OutputFile, e_.RemoveBackupFiles));
    for (const auto& input : e_.InputFiles) {
      if (e_.Process->Terminated()) break;
      e_.OutLength = 0;
      e_.ProcessFileLinesWith(InputRequest(input, "Extracting..."), [this](char* text, size_t length) {
        ExtractLine(std::string_view(text, length));
        return false;
      });
      e_.FlushOutBuffer();
    }
    e_.OutFile->Close();
    if (!e_.Process->Terminated() && e_.Misc.Sort) SortOutput(output.WorkName());
    output.Finish(e_.Process->Terminated());
  }

 private:
  // The per-line work of MiscExtractFromBlock.
  void ExtractLine(std::string_view line) {
    switch (mode_) {
      case miscExtractFields:
        if (fields_->Extract(line, out_)) e_.AppendOutLine(out_.data(), out_.size());
        return;
      case miscCalculateHash:
        if (hash_->Extract(line, out_)) Write(out_, hash_->Digest());
        return;
      default: {
        const std::string_view part = parts_.Extract(line);
        if (!part.empty()) Write(part, part);
        return;
      }
    }
  }

  // Writes `text` unless duplicates are suppressed and `key` equals the previous item's.
  void Write(std::string_view text, std::string_view key) {
    if (suppress_) {
      if (havePrevious_ && key == previous_) return;
      previous_.assign(key);
      havePrevious_ = true;
    }
    e_.AppendOutLine(text.data(), text.size());
  }

  // Sorts the finished output in place. Its lines are extracted items, not records: they are
  // compared whole (or by domain in the fields mode), since an address-field key would make
  // every line without "@" equal to every other.
  void SortOutput(const TFileName& work) {
    TFieldOverride<bool> multiColumn(e_.MultiColumn, false);
    TFieldOverride<bool> byDomain(e_.SortByDomain, mode_ == miscExtractFields && e_.SortByDomain);
    TFieldOverride<bool> headers(e_.KeepHeaders, false);
    TFieldOverride<int> column(e_.SortByColumn, 0);
    e_.SortFileBy(work, {}, true);
  }

  TMailListUtils& e_;
  int mode_;
  bool suppress_;
  TAddressPartExtractor parts_;
  std::optional<TFieldExtractor> fields_;
  std::unique_ptr<THashExtractor> hash_;
  std::string out_;
  std::string previous_;
  bool havePrevious_ = false;
};

// One MiscReplace run (modes 0-5).
class TMiscReplaceRun {
 public:
  explicit TMiscReplaceRun(TMailListUtils& engine)
      : e_(engine),
        mode_(engine.Misc.Mode),
        pattern_(mode_ == miscReplaceRegex
                     ? CompileRegex(engine.Misc.ReplacePattern,
                                    [&engine](const std::string& text) { engine.Process->Log(text); })
                     : nullptr),
        modifyFields_(ParseFieldList(engine.Misc.ModifyFieldList)),
        editor_(mode_, engine.Misc.SearchText, pattern_.get()),
        replacer_(editor_, engine.MultiColumn,
                  engine.Misc.ModifyFieldList.empty() ? nullptr : &modifyFields_),
        transformer_(editor_, engine.MultiColumn) {
    macros_.Cut(engine.Misc.ReplaceText);
  }

  void Run() {
    if (mode_ < 0 || mode_ > miscExtractLines) return;
    if (mode_ != miscExtractLines && e_.Misc.Sort) {
      SortPath();
      return;
    }
    std::optional<TRunOutput> others;
    if (mode_ == miscExtractLines && !e_.Misc.OtherLinesFile.empty()) {
      e_.AddActiveOutput(e_.Misc.OtherLinesFile);
      others.emplace(*e_.OutFile2, TOutputTarget::WithBackup(e_.Misc.OtherLinesFile, e_.RemoveBackupFiles));
      keepOthers_ = true;
    }
    TInputRewriter(e_).Run("Processing...", [&](const TBlockReadRequest& request) {
      return e_.ProcessFileLinesWith(request, [this](char* text, size_t length) {
        const std::string_view line(text, length);
        if (mode_ == miscExtractLines)
          ExtractLine(line);
        else
          ReplaceLine(line);
        return false;
      });
    });
    if (others) others->Finish(e_.Process->Terminated());
  }

 private:
  // MiscReplaceFromBlock, per line.
  void ReplaceLine(std::string_view line) {
    replacer_.Replace(line, macros_.Render(), out_);
    e_.AppendOutLine(out_.data(), out_.size());
  }

  // ExtractLinesFromBlock, per line.
  void ExtractLine(std::string_view line) {
    if (CountFilledFields(line) >= e_.Misc.MinFields)
      e_.AppendOutLine(line.data(), line.size());
    else if (keepOthers_)
      e_.OutFile2->WriteLine(line);
  }

  // Each input through the sorter with MiscTransformLine as its hook: in place, or into work
  // files merged into OutputFile.
  void SortPath() {
    const TKeyHook hook = [this](const char*& text, size_t& length) {
      transformer_.Transform(std::string_view(text, length), macros_.Render(), out_);
      text = out_.data();
      length = out_.size();
    };
    if (e_.OutputFile.empty()) {
      for (const auto& input : e_.InputFiles) {
        if (e_.Process->Terminated()) break;
        e_.SortFileHooked(input.Name, {}, e_.RemoveBackupFiles, hook);
      }
      return;
    }
    std::vector<TFileName> sorted;
    try {
      for (size_t i = 0; i < e_.InputFiles.size() && !e_.Process->Terminated(); ++i) {
        const TFileName copy = e_.TempName("TempSort_", i);
        sorted.push_back(copy);  // listed first, so a sort that fails after placing it still has it deleted
        e_.SortFileHooked(e_.InputFiles[i].Name, copy, true, hook);
        if (!FileExists(copy)) sorted.pop_back();  // an empty input leaves no copy
      }
      if (!e_.Process->Terminated() && !sorted.empty()) {
        e_.AddActiveOutput(e_.OutputFile);
        e_.MergeSortedFilesBy(sorted, e_.OutputFile, e_.RemoveBackupFiles, e_.DuplicateMode != 0);
        if (!e_.Process->Terminated()) sorted.clear();  // consumed by the merge
      }
    } catch (...) {
      DeleteWorkFiles(sorted);
      throw;
    }
    DeleteWorkFiles(sorted);
  }

  TMailListUtils& e_;
  int mode_;
  TReplaceMacros macros_;
  std::unique_ptr<TRegex> pattern_;
  TFieldFlags modifyFields_;
  TSegmentEditor editor_;
  TLineReplacer replacer_;
  TLineTransformer transformer_;
  std::string out_;
  bool keepOthers_ = false;  // the other-lines file is open
};

// Raw bytes into the engine's output buffer.
class TOutBufferSink {
 public:
  explicit TOutBufferSink(TMailListUtils& engine) : e_(engine) {}
  void operator()(const char* data, size_t length) {
    if (e_.OutLength + length > e_.OutBuffer.size()) {
      e_.FlushOutBuffer();
      if (length > e_.OutBuffer.size()) {
        e_.OutFile->WriteBlock(data, length);
        return;
      }
    }
    std::memcpy(e_.OutBuffer.data() + e_.OutLength, data, length);
    e_.OutLength += length;
  }

 private:
  TMailListUtils& e_;
};

}  // namespace

void TMailListUtils::MiscExtract(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, MiscTitle(TMiscOperation::Extract, Misc.Mode), [&]() -> std::string {
    if (Misc.Mode >= miscExtractUsernames && Misc.Mode <= miscCalculateHash) TMiscExtractRun(*this).Run();
    return std::string();
  });
}

void TMailListUtils::MiscReplace(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, MiscTitle(TMiscOperation::Replace, Misc.Mode), [&]() -> std::string {
    TMiscReplaceRun(*this).Run();
    return std::string();
  });
}

void TMailListUtils::MiscConvertLineBreaks(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, MiscTitle(TMiscOperation::ConvertLineBreaks, Misc.Mode), [&]() -> std::string {
    static const char* const kLineEnds[] = {"\r\n", "\r", "\n"};
    if (Misc.Mode < miscToCRLF || Misc.Mode > miscToLF) return std::string();
    TLineBreakConverter converter(kLineEnds[Misc.Mode - miscToCRLF], MaxLineLength);
    TOutBufferSink sink(*this);
    TInputRewriter(*this).Run("Processing...", [&](const TBlockReadRequest& request) {
      converter.Reset();
      return ProcessFileBlocks(request, [&](TBlock& block) {
        converter.Feed(block.Data, block.Length, sink);
        if (block.IsLast) converter.Finish(sink);
        Process->AddProgress(block.ViewSize);
        return false;
      });
    });
    return std::string();
  });
}

}  // namespace brenvik
