// SPDX-License-Identifier: GPL-3.0-or-later
// The Verify Domains action: every distinct domain of the inputs is checked once by the
// checking threads into good and bad domains, then same-MX removal and same-MX groups work on
// the good domains' resolved lists.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/io/InFile.h"
#include "engine/io/OutFile.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/text/SyncWriteStringList.h"
#include "listops/BlockFilter.h"
#include "listops/FilterSettings.h"
#include "netverify/IpCountryTable.h"
#include "netverify/actions/DomainCheckPass.h"
#include "netverify/actions/VerifyDomainsPlainSort.h"

namespace brenvik {

namespace {

constexpr std::string_view kFieldEnds = ",\t";

// The domain of an address line: the text after the last "@" of the address field (the field
// holding the first "@" with multi-column support, else the whole line), up to the field's end.
std::string_view DomainOfLine(std::string_view line, bool multiColumn) {
  const size_t firstAt = line.find('@');
  if (firstAt == std::string_view::npos) return {};
  std::string_view field = line;
  if (multiColumn) {
    const size_t before = line.find_last_of(kFieldEnds, firstAt);
    const size_t start = before == std::string_view::npos ? 0 : before + 1;
    field = line.substr(start, line.find_first_of(kFieldEnds, firstAt) - start);
  }
  std::string_view domain = field.substr(field.rfind('@') + 1);
  // Without multi-column support the rest of a record still follows the address; the domain
  // ends there too, so that one domain is not checked once per record.
  return domain.substr(0, domain.find_first_of(kFieldEnds));
}

// Collects the distinct domains of the inputs into one sorted file without duplicates.
class TDomainCollector {
 public:
  explicit TDomainCollector(TMailListUtils& engine) : engine_(engine) {}
  ~TDomainCollector() { DeleteWorkFiles(runs_); }
  TDomainCollector(const TDomainCollector&) = delete;
  TDomainCollector& operator=(const TDomainCollector&) = delete;

  // The merged file, or empty after a stop.
  TFileName Collect(bool fromAddresses) {
    for (size_t i = 0; i < engine_.InputFiles.size(); ++i) {
      if (engine_.Process->Terminated()) return {};
      if (fromAddresses)
        ExtractDomains(engine_.InputFiles[i]);
      else
        SortDomainList(engine_.InputFiles[i], i);
    }
    if (engine_.Process->Terminated()) return {};
    const TFileName merged = engine_.TempName("TempDomains_", 0);
    const TPlainSortFields plain(engine_, true);
    try {
      if (!engine_.MergeSortedFilesBy(runs_, merged, true, true)) {
        DeleteFile(merged);
        return {};
      }
      if (!FileExists(merged)) TOutFile().Open(merged);  // no domain at all
    } catch (...) {
      DeleteFile(merged);
      throw;
    }
    return merged;
  }

 private:
  void ExtractDomains(const TInputFile& input) {
    TBlockReadRequest request;
    request.FileName = input.Name;
    request.AllowSkip = input.FromDirectory;
    request.StageText = "file \"" + input.Name.string() + "\"\r\nExtracting Domains...";
    const bool multiColumn = engine_.MultiColumn;
    engine_.ProcessFileLinesWith(request, [&](char* text, size_t length) {
      const std::string_view domain = DomainOfLine(std::string_view(text, length), multiColumn);
      if (!domain.empty()) Hold(domain);
      return engine_.Process->Terminated();
    });
    WriteRun();
  }

  void Hold(std::string_view domain) {
    if (arena_.size() + domain.size() > engine_.OutBlockSize) WriteRun();
    spans_.push_back({arena_.size(), domain.size()});
    arena_.append(domain);
  }

  // The held domains, sorted and without duplicates, as one run file.
  void WriteRun() {
    if (spans_.empty()) return;
    auto view = [this](const TSpan& span) {
      return std::string_view(arena_).substr(span.Offset, span.Length);
    };
    std::sort(spans_.begin(), spans_.end(),
              [&](const TSpan& a, const TSpan& b) { return view(a) < view(b); });
    runs_.push_back(engine_.TempName("Temp_", runs_.size()));
    TOutFile run;
    run.Open(runs_.back());
    std::string_view last;
    bool first = true;
    for (const TSpan& span : spans_) {
      const std::string_view domain = view(span);
      if (!first && domain == last) continue;
      run.WriteLine(domain);
      last = domain;
      first = false;
    }
    run.Close();
    spans_.clear();
    arena_.clear();
  }

  void SortDomainList(const TInputFile& input, size_t index) {
    if (input.FromDirectory && !FileExists(input.Name)) return;
    runs_.push_back(engine_.TempName("TempSort_", index));
    const TPlainSortFields plain(engine_, true);
    // Only the domain before the first "," or TAB is checked: lines that differ after it are
    // one domain.
    TLineKeyOptions keys;
    keys.CutAtDelimiter = true;
    engine_.SortBySeparateKey(input.Name, runs_.back(), true, TSortOrder(TOrderKind::WholeLine), keys);
  }

  struct TSpan {
    size_t Offset, Length;
  };
  TMailListUtils& engine_;
  std::string arena_;
  std::vector<TSpan> spans_;
  std::vector<TFileName> runs_;
};

// A sorted, lower-case list of host names or addresses; empty when the file is not named or
// missing (the removal is then off).
TRemovalTarget LoadRemovalList(const TFileName& listFile) {
  TRemovalTarget target;
  if (listFile.empty() || !FileExists(listFile)) return target;
  target.Active = true;
  TInFile reader;
  reader.Open(listFile, 0, false);
  while (reader.ReadLine()) {
    std::string_view line = reader.Line();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line = line.substr(start, line.find_last_not_of(" \t") + 1 - start);
    std::string entry(line);
    for (char& c : entry)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    target.List.push_back(std::move(entry));
  }
  std::sort(target.List.begin(), target.List.end());
  return target;
}

std::string_view ResolvedPart(std::string_view line) {
  const size_t comma = line.find(',');
  return comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
}

// The state of one run of the action: removal lists, their writers and removed sets, the
// country table and the threads' parameters.
class TVerifyDomainsRun {
 public:
  explicit TVerifyDomainsRun(TMailListUtils& engine) : engine_(engine), settings_(engine.VerifyDomain) {}
  ~TVerifyDomainsRun() { DeleteWorkFiles(workFiles_); }
  TVerifyDomainsRun(const TVerifyDomainsRun&) = delete;
  TVerifyDomainsRun& operator=(const TVerifyDomainsRun&) = delete;

  void Execute() {
    LoadCountryTable();
    TDomainCollector collector(engine_);
    const TFileName domains = collector.Collect(settings_.VerifyEmails);
    if (domains.empty()) return;
    workFiles_.push_back(domains);
    PrepareParams();
    TDomainCheckPass pass(engine_, params_, settings_.Threads);
    const bool checked = pass.Run(domains, false, "TempGood", "TempBad");
    // Registered before anything else can fail (closing the removed-domains files writes).
    workFiles_.push_back(pass.GoodWork());
    workFiles_.push_back(pass.BadWork());
    CloseRemovedFiles();
    if (!checked) return;
    goodWork_ = pass.GoodWork();
    if (!RemoveSameMX() || Stopped()) return;
    if (!WriteSameMXGroups() || Stopped()) return;
    CommitResults(pass.BadWork());
    if (settings_.VerifyEmails && !FilterAddresses()) return;
    // The removed-domains and removed-addresses files; after a stop or an error their work
    // files are deleted with the run, and the files the user had stay as they were.
    for (auto& target : removalTargets_) target->Commit();
  }

 private:
  bool Stopped() const { return engine_.Process->Terminated(); }

  // A removal result file: written under its work name and put in place at the end of the run
  // (its previous content kept as ".bak"). Returns the name to write to.
  TFileName RemovalTarget(const TFileName& name) {
    removalTargets_.push_back(
        std::make_unique<TOutputTarget>(TOutputTarget::WithBackup(name, engine_.RemoveBackupFiles)));
    return removalTargets_.back()->WorkName();
  }

  void LoadCountryTable() {
    const std::string& code =
        !settings_.KeepCountry.empty() ? settings_.KeepCountry : settings_.ExcludeCountry;
    if (code.empty()) return;
    params_.KeepCountry = settings_.KeepCountry;
    params_.ExcludeCountry = settings_.KeepCountry.empty() ? settings_.ExcludeCountry : std::string();
    params_.UseWhois = settings_.UseWhois;
    if (settings_.IpCountryFile.empty()) return;
    params_.UseTable = true;
    TFileName file = settings_.IpCountryFile;
    if (file.is_relative()) file = ProgramDir() / file;
    table_ = LoadIpCountryTable(file, code);
    params_.Table = table_.get();
  }

  void PrepareParams() {
    params_.AMode = settings_.AMode;
    params_.TryConnect = settings_.TryConnect;
    params_.CheckGreeting = settings_.TryConnect && settings_.CheckGreeting;
    params_.ConnectPort = settings_.ConnectPort;
    params_.DnsTimeoutMs = settings_.DnsTimeoutMs;
    params_.DnsRetries = settings_.DnsRetries;
    params_.TimeoutMs = settings_.TimeoutMs;
    params_.SaveResolved = settings_.SaveResolved;
    params_.SuppressOtherDomainMX = settings_.SuppressOtherDomainMX;
    params_.WhoisServer = settings_.WhoisServer;
    params_.DnsServers =
        ParseAddressList(settings_.DnsServers.empty() ? SystemDnsServers() : settings_.DnsServers);
    params_.BindAddresses = ParseAddressList(settings_.BindAddresses);
    params_.MX = OpenRemoval(settings_.MX, mxRemoved_, mxSet_);
    params_.MXIP = OpenRemoval(settings_.MXIP, mxipRemoved_, mxipSet_);
    params_.NS = OpenRemoval(settings_.NS, nsRemoved_, nsSet_);
    const bool sameMX = !settings_.SameMX.ListFile.empty() && FileExists(settings_.SameMX.ListFile);
    params_.SortResolved =
        SameMXGroupsWanted() || sameMX || params_.MX.Active || params_.MXIP.Active || params_.NS.Active;
  }

  TRemovalTarget OpenRemoval(const TDomainRemoval& removal, std::unique_ptr<TOutFile>& writer,
                             TSyncWriteStringList& removedSet) {
    TRemovalTarget target = LoadRemovalList(removal.ListFile);
    if (!target.Active) return target;
    if (!removal.RemovedFile.empty()) {
      writer = std::make_unique<TOutFile>(true);
      writer->Open(RemovalTarget(removal.RemovedFile));
      target.RemovedFile = writer.get();
    }
    removedSet.Clear();
    target.RemovedSet = &removedSet;
    return target;
  }

  void CloseRemovedFiles() {
    for (auto* writer : {&mxRemoved_, &mxipRemoved_, &nsRemoved_})
      if (*writer) (*writer)->Close();
  }

  bool SameMXGroupsWanted() const { return settings_.DupMXCount > 0 && !settings_.DupMXFile.empty(); }

  // Removes the good domains whose resolved list equals that of a listed domain.
  bool RemoveSameMX() {
    const TDomainRemoval& removal = settings_.SameMX;
    if (removal.ListFile.empty() || !FileExists(removal.ListFile)) return true;
    TDomainCheckParams listed = params_;
    listed.SuppressOtherDomainMX = false;
    listed.SaveResolved = true;
    listed.SortResolved = true;
    listed.MX = listed.MXIP = listed.NS = TRemovalTarget();
    TDomainCheckPass pass(engine_, listed, settings_.Threads);
    if (!pass.Run(removal.ListFile, true, "TempGoodMX", "TempBadMX")) return false;
    workFiles_.push_back(pass.GoodWork());
    workFiles_.push_back(pass.BadWork());
    const std::vector<std::string> lists = ResolvedLists(pass.GoodWork());

    TFileName removedName;
    if (!removal.RemovedFile.empty()) {
      removedName = RemovalTarget(removal.RemovedFile);
    } else if (settings_.VerifyEmails && !removal.RemovedEmailsFile.empty()) {
      removedName = engine_.TempName("TempRemoved_", 0);
      workFiles_.push_back(removedName);
    }
    const TFileName kept = WorkNameFor(goodWork_);
    workFiles_.push_back(kept);
    TInFile reader;
    reader.Open(goodWork_, 0, false);
    TOutFile keptWriter, removedWriter;
    keptWriter.Open(kept);
    if (!removedName.empty()) removedWriter.Open(removedName);
    while (reader.ReadLine()) {
      const std::string_view line = reader.Line();
      const std::string_view list = ResolvedPart(line);
      if (list.empty() || !std::binary_search(lists.begin(), lists.end(), list)) {
        keptWriter.WriteLine(line);
        continue;
      }
      if (removedWriter.IsOpen()) removedWriter.WriteLine(line);
      if (settings_.VerifyEmails) sameMXSet_.Add(line.substr(0, line.find(',')));
    }
    reader.Close();
    keptWriter.Close();
    removedWriter.Close();
    ReplaceFile(kept, goodWork_, TBackupRule::None);
    return true;
  }

  static std::vector<std::string> ResolvedLists(const TFileName& file) {
    std::vector<std::string> lists;
    TInFile reader;
    reader.Open(file, 0, false);
    while (reader.ReadLine()) {
      const std::string_view list = ResolvedPart(reader.Line());
      if (!list.empty()) lists.emplace_back(list);
    }
    std::sort(lists.begin(), lists.end());
    return lists;
  }

  // Writes the groups of exactly DupMXCount good domains that share one resolved list.
  bool WriteSameMXGroups() {
    if (!SameMXGroupsWanted() || !settings_.SaveResolved) return true;
    const size_t wanted = static_cast<size_t>(settings_.DupMXCount);
    engine_.Process->BeginStage("\"" + settings_.GoodFile.string() +
                                    "\"\r\nExtract domains using same MX records " + std::to_string(wanted) +
                                    " times...",
                                static_cast<int64_t>(FileSize(goodWork_)));
    TOutputTarget target = TOutputTarget::WithBackup(settings_.DupMXFile, engine_.RemoveBackupFiles);
    TOutFile writer;
    writer.Open(target.WorkName());
    TInFile reader;
    reader.Open(goodWork_, 0, false);
    std::vector<std::string> group;
    std::string groupList;
    size_t groupSize = 0;
    auto closeGroup = [&] {
      if (groupSize == wanted)
        for (const std::string& line : group) writer.WriteLine(line);
      group.clear();
      groupSize = 0;
    };
    while (reader.ReadLine()) {
      const std::string_view line = reader.Line();
      engine_.Process->SetProgress(reader.BytesRead());
      const std::string_view list = ResolvedPart(line);
      if (list.empty()) continue;
      if (groupSize == 0 || list != groupList) {
        closeGroup();
        groupList.assign(list);
      }
      // A group already larger than wanted is only counted, never kept.
      if (++groupSize <= wanted) group.emplace_back(line);
      if (Stopped()) break;
    }
    closeGroup();
    writer.Close();
    if (Stopped()) {
      target.Stopped();
      return false;
    }
    target.Commit();
    return true;
  }

  // The addresses of good domains into the output, through the filter engine in keep mode with
  // the good domains as its exact domain list; addresses of removed domains also go to their
  // removed-addresses files. False when stopped.
  bool FilterAddresses() {
    if (engine_.OutputFile.empty()) return true;
    TFilterSettings filterSettings;
    filterSettings.MultiColumn = true;  // the address field, as the domains were collected
    filterSettings.DomainFiles = {goodFile_};
    filterSettings.AtBoundary = true;
    filterSettings.DotBoundary = false;
    filterSettings.AppendDomainColumns = settings_.SaveResolvedEmail;
    std::vector<std::unique_ptr<TOutFile>> setWriters;
    const std::pair<const TDomainRemoval*, TSyncWriteStringList*> sets[] = {{&settings_.SameMX, &sameMXSet_},
                                                                            {&settings_.MX, &mxSet_},
                                                                            {&settings_.MXIP, &mxipSet_},
                                                                            {&settings_.NS, &nsSet_}};
    for (const auto& [removal, removed] : sets) {
      if (removal->ListFile.empty() || removal->RemovedEmailsFile.empty()) continue;
      removed->Sort();
      setWriters.push_back(std::make_unique<TOutFile>(true));
      setWriters.back()->Open(RemovalTarget(removal->RemovedEmailsFile));
      filterSettings.DomainSets.push_back({removed, setWriters.back().get()});
    }
    TBlockFilter filter(filterSettings, [this](const std::string& line) { engine_.Process->Log(line); });
    if (!filter.LoadDomainFiles(*engine_.Process, engine_.ReaderSettings(), engine_.MaxLineLength))
      return false;
    TOutputTarget target = TOutputTarget::WithBackup(engine_.OutputFile, engine_.RemoveBackupFiles);
    TOutFile output;
    output.Open(target.WorkName());
    for (const TInputFile& input : engine_.InputFiles) {
      TBlockReadRequest request;
      request.FileName = input.Name;
      request.AllowSkip = input.FromDirectory;
      request.StageText = "file \"" + input.Name.string() + "\"\r\nFiltering...";
      if (!filter.FilterFile(*engine_.Process, engine_.ReaderSettings(), request, engine_.MaxLineLength,
                             output, nullptr)) {
        output.Close();
        target.Abandon();  // a stop leaves the previous output as it was
        return false;
      }
    }
    output.Close();
    for (auto& writer : setWriters) writer->Close();
    target.Commit();
    return true;
  }

  void CommitResults(const TFileName& badWork) {
    goodFile_ = goodWork_;
    if (!settings_.GoodFile.empty()) {
      CommitResult(goodWork_, settings_.GoodFile, engine_.RemoveBackupFiles);
      goodFile_ = settings_.GoodFile;
    }
    if (!settings_.BadFile.empty()) CommitResult(badWork, settings_.BadFile, engine_.RemoveBackupFiles);
  }

  TMailListUtils& engine_;
  const TVerifyDomainsSettings& settings_;
  TDomainCheckParams params_;
  std::unique_ptr<TIpCountryTable> table_;
  std::unique_ptr<TOutFile> mxRemoved_, mxipRemoved_, nsRemoved_;
  TSyncWriteStringList sameMXSet_, mxSet_, mxipSet_, nsSet_;
  TFileName goodWork_;
  TFileName goodFile_;  // where the good lines are after the commit
  std::vector<TFileName> workFiles_;
  std::vector<std::unique_ptr<TOutputTarget>> removalTargets_;
};

}  // namespace

void TMailListUtils::VerifyDomains(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Verify Domains", [this] {
    TVerifyDomainsRun run(*this);
    run.Execute();
    return std::string();
  });
}

}  // namespace brenvik
