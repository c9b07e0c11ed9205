// SPDX-License-Identifier: GPL-3.0-or-later
// The Separate Emails action: one file per group (any domain, listed domain, field value or
// country code) in an output directory, lines in no group in a misc. file, and the whole list
// ordered by domain or field in one output file.
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/sort/BlockShuffler.h"
#include "listops/AddressEndingList.h"
#include "listops/CountLineScanner.h"
#include "listops/DomainCounter.h"
#include "listops/GroupFiles.h"
#include "listops/OpenFileLimit.h"
#include "listops/SeparateKey.h"
#include "listops/actions/CountFileScan.h"
#include "listops/actions/GroupFileOrder.h"
#include "listops/actions/LineOutput.h"

namespace brenvik {

namespace {

// Sets an engine field for the life of the object and puts the previous value back.
template <class T>
class TFieldOverride {
 public:
  TFieldOverride(T& field, T value) : field_(field), saved_(std::exchange(field, std::move(value))) {}
  ~TFieldOverride() { field_ = std::move(saved_); }
  TFieldOverride(const TFieldOverride&) = delete;
  TFieldOverride& operator=(const TFieldOverride&) = delete;

 private:
  T& field_;
  T saved_;
};

// The group file of a line: the first rule that applies gives the path.
class TGroupRouter {
 public:
  TGroupRouter(const TSeparateSettings& settings, const TAddressEndingList& endings)
      : mode_(settings.Mode),
        anyDomain_(settings.AnyDomain),
        countryCodes_(settings.CountryCodes),
        endings_(endings) {
    dir_ = settings.OutputDir.string();
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
    if (!settings.MiscFile.empty())
      misc_ = settings.MiscFile.has_parent_path() ? settings.MiscFile.string()
                                                  : dir_ + settings.MiscFile.string();
  }

  const std::string& MiscPath() const noexcept { return misc_; }

  // The path of the line's group file into `path`; false when the line goes to no file.
  bool Route(const TSeparateKey& key, std::string& path) {
    if (mode_ == 0 && anyDomain_) return Place(key.Key, true, path);
    if (mode_ != 2 && !endings_.Empty()) {
      if (const std::string* entry = endings_.FindEntry(key.Address)) {
        entry_.assign(entry->rbegin(), entry->rend());
        return Place(entry_, true, path);
      }
    }
    if (mode_ == 2) return Place(key.Key, false, path);
    if (countryCodes_) {
      const std::string_view code = CountryCodeOf(key.Key);
      if (!code.empty()) return Place(code, false, path);
    }
    if (misc_.empty()) return false;
    path = misc_;
    return true;
  }

 private:
  bool Place(std::string_view key, bool fromDomain, std::string& path) {
    MakeGroupFileName(key, fromDomain, name_);
    path.assign(dir_).append(name_);
    return true;
  }

  int mode_;
  bool anyDomain_, countryCodes_;
  const TAddressEndingList& endings_;
  std::string dir_, misc_, name_, entry_;
};

// The whole list in the mode's order. Lines are spooled to a work file; at the end the external
// sort orders them into a second work file (random packets are cut and mixed after that), which
// replaces the output only when the whole run is done, so a stop in any phase leaves it as it was.
class TSeparateOutput {
 public:
  explicit TSeparateOutput(TMailListUtils& engine) : engine_(engine) {
    spoolName_ = engine_.TempName("Temp_", 0);
    work_.push_back(spoolName_);
    spool_.Open(spoolName_);
  }
  ~TSeparateOutput() {
    try {
      spool_.Close();
    } catch (...) {
      // The spool is deleted below anyway.
    }
    DeleteWorkFiles(work_);
  }
  TSeparateOutput(const TSeparateOutput&) = delete;
  TSeparateOutput& operator=(const TSeparateOutput&) = delete;

  void Add(const char* text, size_t length) {
    spool_.WriteLine(text, length);
    ++lines_;
  }

  // Orders the spooled lines into the result work file; false when stopped.
  bool Order() {
    spool_.Close();
    result_ = NewWorkName();
    if (lines_ == 0) {
      TOutFile empty;
      empty.Open(result_);
      empty.Close();
      return true;
    }
    const TSeparateSettings& settings = engine_.Separate;
    if (!Sort(settings.Mode, result_)) return false;
    DeleteWorkFiles({spoolName_});
    if (settings.Mode == 2 || settings.PacketSize < 2) return true;
    return MixPackets(settings.PacketSize);
  }

  // Puts the result in place of the output file (the previous one goes to ".bak").
  void Commit() {
    CommitResult(result_, engine_.OutputFile, engine_.RemoveBackupFiles);
    engine_.ResultFiles.push_back(engine_.OutputFile);
  }

  uint64_t Duplicates() const noexcept { return duplicates_; }

 private:
  TFileName NewWorkName() {
    work_.push_back(engine_.TempName("Temp_", work_.size()));
    return work_.back();
  }

  bool Sort(int mode, const TFileName& target) {
    bool done;
    if (mode == 0) {
      done = engine_.SortFileBy(spoolName_, target, true);
    } else if (mode == 1) {
      // Domains in order, each domain's lines in random order.
      TLineKeyOptions keys;
      keys.DomainKey = true;
      keys.AddressField = engine_.MultiColumn;
      done =
          engine_.SortBySeparateKey(spoolName_, target, true, TSortOrder(TOrderKind::DomainOnly), keys, true);
    } else {
      TLineKeyOptions keys;
      keys.Column = engine_.Separate.FieldNumber;
      done = engine_.SortBySeparateKey(spoolName_, target, true, TSortOrder(TOrderKind::Column), keys);
    }
    if (engine_.Sorter) duplicates_ += engine_.Sorter->Duplicates;
    return done;
  }

  // Cuts the ordered lines into packets of `size` lines, mixes the packets block by block and
  // interleaves the blocks `size` lines at a time.
  bool MixPackets(uint64_t size) {
    TMLProcess& process = *engine_.Process;
    if (engine_.OutBuffer.size() < engine_.OutBlockSize) engine_.OutBuffer.assign(engine_.OutBlockSize, 0);
    std::vector<TFileName> blocks;
    TBlockShuffler shuffler(engine_.OutBuffer, blocks, [this](size_t) { return NewWorkName(); });
    {
      TTempFile ordered(result_, TLineKeyOptions{}, true);
      std::string packet;
      uint64_t inPacket = 0;
      while (ordered.Next()) {
        if (inPacket != 0) packet.append("\r\n", 2);
        packet.append(ordered.RawLine());
        if (++inPacket < size) continue;
        shuffler.Add(packet.data(), packet.size());
        packet.clear();
        inPacket = 0;
        if (process.Terminated()) return false;
      }
      shuffler.Flush();
      // A short last packet makes a block of its own, so every other block holds whole packets
      // and the interleave never cuts one.
      if (inPacket != 0) {
        shuffler.Add(packet.data(), packet.size());
        shuffler.Flush();
      }
    }
    DeleteWorkFiles({result_});
    result_ = NewWorkName();
    return engine_.RandomizeRunsInBlocks(blocks, result_, true, size);
  }

  TMailListUtils& engine_;
  TOutFile spool_;
  TFileName spoolName_, result_;
  std::vector<TFileName> work_;
  uint64_t lines_ = 0;
  uint64_t duplicates_ = 0;
};

// One run of the action.
class TSeparateRun {
 public:
  explicit TSeparateRun(TMailListUtils& engine)
      : engine_(engine), settings_(engine.Separate), process_(*engine.Process) {}

  void Run() {
    engine_.ResultFiles.clear();
    TFieldOverride<bool> byDomain(engine_.SortByDomain, settings_.Mode != 2);
    // The spool and the group files hold no header line.
    TFieldOverride<bool> noHeaders(engine_.KeepHeaders, false);

    std::vector<std::string> domains = settings_.Domains;
    if (settings_.DomainThreshold > 0 && settings_.Mode != 2 && !AddFrequentDomains(domains)) return;
    endings_.Set(domains);

    if (!settings_.OutputDir.empty()) {
      errno = 0;
      if (!ForceDirectories(settings_.OutputDir))
        RaiseOSError(errno ? errno : ENOENT, settings_.OutputDir.string());
      const size_t limit = RaiseOpenFileLimit();
      groups_.emplace(settings_.MaxLinesPerFile, GroupFileBudget(limit),
                      [this](const TFileName& name) { engine_.AddActiveOutput(name); });
    }
    if (!engine_.OutputFile.empty()) output_.emplace(engine_);

    try {
      Body();
    } catch (...) {
      // Every work file goes; the files the user had stay as they were.
      output_.reset();
      if (groups_) groups_->Abandon();
      throw;
    }
  }

 private:
  void Body() {
    const TSeparateKeyFinder finder(settings_.Mode, engine_.MultiColumn, settings_.FieldNumber,
                                    settings_.StripURLDomain);
    TGroupRouter router(settings_, endings_);
    std::string path;
    TBlockReadRequest request;
    request.FileName = engine_.InputFile;
    request.StageText = FileStageText(engine_.InputFile, "Separating...");
    engine_.ProcessFileLinesWith(request, [&](char* text, size_t length) {
      TSeparateKey key;
      if (!finder.Find(std::string_view(text, length), key)) return process_.Terminated();
      if (output_) output_->Add(text, length);
      if (groups_ && router.Route(key, path)) groups_->Append(groups_->Group(path), text, length);
      return process_.Terminated();
    });

    if (!process_.Terminated() && output_) output_->Order();
    if (!process_.Terminated() && groups_) {
      TGroupFileOrderer orderer(engine_);
      SetFinalOrder(orderer, router.MiscPath());
      groups_->Close();
      OrderGroups(orderer, router.MiscPath());
    }
    if (process_.Terminated()) {
      output_.reset();
      if (groups_) groups_->CommitAfterStop();
      return;
    }
    // The groups last: moving aside an earlier run's single file is the one step after which
    // nothing may fail.
    if (output_) output_->Commit();
    if (groups_) groups_->Commit(engine_.RemoveBackupFiles);
    if (groups_) {
      for (uint32_t group = 0; group < groups_->Count(); ++group)
        for (auto& file : groups_->FilesOf(group)) engine_.ResultFiles.push_back(std::move(file));
    }
  }

  // Counts the domains of the input and lists every domain with at least the threshold of
  // addresses as an ending "@domain". False when stopped.
  bool AddFrequentDomains(std::vector<std::string>& domains) {
    TCountLineScanner scanner(engine_.MaxLineLength, engine_.MultiColumn, nullptr);
    TDomainCounter counter;
    ScanCountInput(engine_, TInputFile{engine_.InputFile, false}, scanner, true,
                   [&counter](std::string_view domain) { counter.Count(domain); });
    if (process_.Terminated()) return false;
    if (counter.HasSingles()) counter.SortSingles();
    counter.Merge();
    for (const TDomainTally& tally : counter.Tallies())
      if (tally.Count >= settings_.DomainThreshold) domains.push_back("@" + std::string(tally.Domain));
    return true;
  }

  // Groups still in memory at the end are ordered before they are written.
  void SetFinalOrder(TGroupFileOrderer& orderer, const std::string& miscPath) {
    if (settings_.Mode == 0) {
      groups_->SetFinalOrder([&orderer](uint32_t, std::string& text) { return orderer.SortText(text); });
    } else if (settings_.Mode == 1) {
      groups_->SetFinalOrder([this, &orderer, &miscPath](uint32_t group, std::string& text) {
        if (!settings_.RandomizeMisc && !miscPath.empty() && groups_->PathOf(group) == miscPath) return false;
        orderer.ShuffleText(text);
        return true;
      });
    }
  }

  // Sorts (mode 0) or shuffles (mode 1) every group file not yet in order, in place; mode 2 keeps
  // input order.
  void OrderGroups(TGroupFileOrderer& orderer, const std::string& miscPath) {
    if (settings_.Mode == 2) return;
    const size_t count = groups_->Count();
    process_.BeginStage(settings_.Mode == 0 ? "Sorting group files..." : "Randomizing group files...",
                        static_cast<int64_t>(count));
    int percent = -1;
    for (uint32_t group = 0; group < count && !process_.Terminated(); ++group) {
      const bool misc = !miscPath.empty() && groups_->PathOf(group) == miscPath;
      if ((settings_.Mode == 1 && misc && !settings_.RandomizeMisc) || groups_->Ordered(group)) continue;
      for (const TFileName& file : groups_->WorkFilesOf(group)) {
        const bool done = settings_.Mode == 0 ? orderer.Sort(file) : orderer.Shuffle(file);
        if (!done) return;
      }
      // Progress only when it moves a percent: a run may have 100 000 groups.
      const int now = static_cast<int>((uint64_t{group} + 1) * 100 / count);
      if (now != percent) {
        percent = now;
        process_.SetProgress(uint64_t{group} + 1);
      }
    }
  }

  TMailListUtils& engine_;
  const TSeparateSettings& settings_;
  TMLProcess& process_;
  TAddressEndingList endings_;
  std::optional<TGroupFiles> groups_;
  std::optional<TSeparateOutput> output_;
};

}  // namespace

void TMailListUtils::SeparateAddresses(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Separate Addresses", [&]() -> std::string {
    TSeparateRun(*this).Run();
    return std::string();
  });
}

}  // namespace brenvik
