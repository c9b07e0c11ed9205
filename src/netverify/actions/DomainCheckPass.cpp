// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/actions/DomainCheckPass.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/MailListUtils.h"
#include "engine/io/InFile.h"
#include "engine/io/OutFile.h"
#include "engine/io/WorkFiles.h"
#include "engine/runtime/Errors.h"
#include "engine/runtime/Random.h"
#include "netverify/NetSocket.h"
#include "netverify/VerifyDomainsThread.h"
#include "netverify/actions/VerifyDomainsPlainSort.h"

namespace brenvik {

namespace {

constexpr int kMaxThreads = 1000;
constexpr auto kThreadStartPause = std::chrono::milliseconds(100);
// Stands for "no resolved list" in the sort key, so that such lines sort last.
constexpr char kNoListKey = '\xFF';

// Builds the work name as the prefix followed by the calling thread's id, inside `dir`; for
// example, prefix "TempGood" and id 42 give dir/TempGood42. The directory is created first, and a
// failure raises the OS error left in errno.
TFileName WorkFile(const TFileName& dir, std::string_view prefix) {
  if (!ForceDirectories(dir)) RaiseOSError(errno);
  return dir / (std::string(prefix) + std::to_string(CurrentThreadId()));
}

}  // namespace

std::vector<std::string> SystemDnsServers(const TFileName& resolvConf) {
  std::vector<std::string> servers;
  if (!FileExists(resolvConf)) return servers;
  TInFile reader;
  reader.OpenFile(resolvConf);
  for (bool has = reader.HasLine(); has; has = reader.ReadLine()) {
    std::string_view line = reader.Line();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    constexpr std::string_view kKey = "nameserver";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    const size_t from = line.find_first_not_of(" \t");
    // npos means nothing follows the keyword; 0 means the keyword runs straight into other text,
    // as in "nameserverx".
    if (from == std::string_view::npos || from == 0) continue;
    line.remove_prefix(from);
    line = line.substr(0, line.find_first_of(" \t#;"));
    uint32_t address = 0;
    // Text that ParseIPv4 rejects is left out, and so is 0.0.0.0.
    if (ParseIPv4(line, address) && address != 0) servers.emplace_back(line);
  }
  return servers;
}

std::vector<uint32_t> ParseAddressList(const std::vector<std::string>& texts) {
  std::vector<uint32_t> addresses;
  for (const std::string& text : texts) {
    uint32_t address = 0;
    if (ParseIPv4(text, address)) addresses.push_back(address);
  }
  return addresses;
}

TDomainCheckPass::TDomainCheckPass(TMailListUtils& engine, const TDomainCheckParams& params, int threads)
    : engine_(engine), params_(params), threads_(std::clamp(threads, 1, kMaxThreads)) {}

// The work names are set before any checking, so the catch below can delete both work files. On
// every path the domain file is deleted unless it is to be kept. After a stop or a failed sort,
// false is returned and the work files are gone.
bool TDomainCheckPass::Run(const TFileName& domainFile, bool keepDomainFile, std::string_view goodPrefix,
                           std::string_view badPrefix) {
  if (params_.DnsServers.empty()) throw EBrenvikError("You must specify at least one DNS address.");
  goodWork_ = WorkFile(engine_.TempDir, goodPrefix);
  badWork_ = WorkFile(engine_.TempDir, badPrefix);
  bool done = false;
  try {
    done = CheckAll(domainFile);
    if (done && params_.SortResolved) done = SortByResolvedList(engine_, goodWork_);
  } catch (...) {
    DeleteWorkFiles({goodWork_, badWork_});
    if (!keepDomainFile) DeleteFile(domainFile);
    throw;
  }
  if (!keepDomainFile) DeleteFile(domainFile);
  if (!done) DeleteWorkFiles({goodWork_, badWork_});
  return done;
}

// Each thread is created only after one more domain line has been read for it under the reader
// lock. So a file with 3 lines starts at most 3 threads, even when threads_ is 50. The reader
// lives in `shared`, which every thread receives.
bool TDomainCheckPass::CheckAll(const TFileName& domainFile) {
  TMLProcess& process = *engine_.Process;
  TOutFile good(true), bad(true);
  good.Open(goodWork_);
  bad.Open(badWork_);
  TDomainCheckShared shared(process, good, bad);
  shared.Reader().Open(domainFile, 0, false);
  process.BeginStage("\r\nVerifying " + domainFile.string() + "...",
                     static_cast<int64_t>(FileSize(domainFile)));

  std::vector<std::unique_ptr<TVerifyDomainsThread>> threads;
  threads.reserve(static_cast<size_t>(threads_));
  std::string first;
  while (static_cast<int>(threads.size()) < threads_ && !process.Terminated() && !shared.Aborted()) {
    {
      const std::lock_guard guard(shared.ReaderLock());
      if (!shared.NextLineLocked(first)) break;
    }
    threads.push_back(
        std::make_unique<TVerifyDomainsThread>(params_, shared, std::move(first), RandomBelow(UINT64_MAX)));
    // Threads start one by one so that the servers are not hit by a burst of queries at once.
    process.StopEvent().Wait(kThreadStartPause);
  }
  // Every thread is joined before the error check, so no thread still writes to `good` or `bad`
  // when the error is raised or the files are closed.
  for (auto& thread : threads) thread->Join();
  if (const std::exception_ptr error = shared.FirstError()) {
    // The threads are destroyed before the rethrow; `good` and `bad` are then closed by their
    // destructors during unwinding.
    threads.clear();
    std::rethrow_exception(error);
  }
  shared.FlushProgress();
  threads.clear();
  good.Close();
  bad.Close();
  // A stop during checking still closes both files, but returns false.
  return !process.Terminated();
}

// The hook rewrites each line before sorting. For example, "a.com,mx1.b.net" becomes
// "mx1.b.net<TAB>a.com", and "c.com" without a comma becomes kNoListKey<TAB>"c.com". The loop
// below turns the sorted lines back into their first form.
bool SortByResolvedList(TMailListUtils& engine, const TFileName& file) {
  const TPlainSortFields plain(engine);
  // The key goes first: "list<TAB>domain" sorts by the list (TAB is below every character of a
  // host list, so a shorter list that is a prefix of another sorts first).
  std::string keyed;
  // `keyed` is reused for every line, and the returned text points into it, so the next call
  // overwrites it.
  const TKeyHook hook = [&keyed](const char*& text, size_t& length) {
    const std::string_view line(text, length);
    const size_t comma = line.find(',');
    keyed.clear();
    if (comma == std::string_view::npos) {
      keyed += kNoListKey;
      keyed += '\t';
      keyed += line;
    } else {
      keyed.append(line.substr(comma + 1));
      keyed += '\t';
      keyed.append(line.substr(0, comma));
    }
    text = keyed.data();
    length = keyed.size();
  };
  // On a failed sort or a stop, the restore pass is skipped and false is returned.
  if (!engine.SortFileHooked(file, {}, true, hook) || engine.Process->Terminated()) return false;

  const TFileName restored = WorkNameFor(file);
  try {
    TInFile reader;
    reader.Open(file, 0, false);
    TOutFile writer;
    writer.Open(restored);
    std::string line;
    while (reader.ReadLine()) {
      const std::string_view keyedLine = reader.Line();
      // The split is at the last TAB; a line without one is written unchanged.
      const size_t tab = keyedLine.rfind('\t');
      if (tab == std::string_view::npos) {
        writer.WriteLine(keyedLine);
        continue;
      }
      const std::string_view list = keyedLine.substr(0, tab);
      line.assign(keyedLine.substr(tab + 1));
      // A key that is the lone kNoListKey is written back as the bare domain, e.g. "c.com". Any
      // other key is appended again after a comma, e.g. "a.com,mx1.b.net".
      if (!(list.size() == 1 && list[0] == kNoListKey)) {
        line += ',';
        line += list;
      }
      writer.WriteLine(line);
    }
    writer.Close();
    reader.Close();
    // The restored lines replace the sorted file without a backup. On an error, the half-written
    // restored file is deleted and `file` keeps its sorted, keyed lines.
    ReplaceFile(restored, file, TBackupRule::None);
  } catch (...) {
    DeleteFile(restored);
    throw;
  }
  return true;
}

}  // namespace brenvik
