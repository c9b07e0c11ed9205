// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/SuffixSplitter.h"

#include "cleaning/AddressCharClasses.h"
#include "cleaning/DomainTables.h"
#include "engine/io/FileSystem.h"

namespace brenvik {

std::string_view FindPublicSuffix(const TDomainTables& tables, std::string_view domain) {
  std::string_view wildcard;
  bool exception = false, wildcardSeen = false;
  size_t labelStart = 0;  // start of the label before the current dot
  for (size_t dot = domain.find('.'); dot != std::string_view::npos; dot = domain.find('.', dot + 1)) {
    const std::string_view suffix = domain.substr(dot + 1);
    // Rules start with two letters: a suffix that does not ("y.ab", "123.com") has none, and
    // the walk goes on to the shorter ones.
    const bool ruleText = suffix.size() >= 2 && IsAsciiLetter(suffix[0]) && IsAsciiLetter(suffix[1]);
    const TSuffixRule rule = ruleText ? tables.FindSuffixRule(suffix) : TSuffixRule{};
    if (rule.Plain) return suffix;
    if (rule.Wildcard && !wildcardSeen) {
      wildcardSeen = true;
      wildcard = domain.substr(labelStart);
    }
    if (rule.Exception) exception = true;
    labelStart = dot + 1;
  }
  // An exception anywhere in the walk cancels the wildcard result. A domain with no dot returns
  // empty.
  return exception ? std::string_view() : wildcard;
}

std::string SuffixFilePrefix(const TFileName& output) {
  const std::string name = output.filename().string();
  // A name without '.' is kept whole: "list" gives "list-".
  const TFileName stem = name.substr(0, name.find('.')) + "-";
  return (output.parent_path() / stem).string();
}

TSuffixFileSet::TSuffixFileSet(std::string prefix, bool removeBackup,
                               std::function<void(const TFileName&)> onNewFile)
    : prefix_(std::move(prefix)), removeBackup_(removeBackup), onNewFile_(std::move(onNewFile)) {}

void TSuffixFileSet::Append(std::string_view suffix, std::string_view line) {
  auto it = files_.find(suffix);
  if (it == files_.end()) {
    const TFileName target = prefix_ + std::string(suffix) + ".txt";
    it = files_.emplace(std::string(suffix), TSuffixFile(TOutputTarget::WithBackup(target, removeBackup_)))
             .first;
    // The callback runs once per suffix, when its entry is made.
    if (onNewFile_) onNewFile_(target);
  }
  std::string& pending = it->second.Pending;
  pending.append(line);
  pending.append("\r\n");
  // held_ counts the bytes held across all suffixes. At 4 MiB every file gets its batch written.
  held_ += line.size() + 2;
  if (held_ >= kBatchBytes) WriteHeld();
}

void TSuffixFileSet::WriteHeld() {
  for (auto& [suffix, file] : files_) {
    // A file not yet created gets its work file created even with nothing pending. The first write
    // truncates, later ones append, and each handle is closed right after its write.
    if (file.Pending.empty() && file.Created) continue;
    TFileHandle handle(file.Target.WorkName(),
                       file.Created ? TFileHandle::TMode::Append : TFileHandle::TMode::CreateTruncate);
    file.Created = true;
    handle.WriteAll(file.Pending.data(), file.Pending.size());
    handle.Close();
    file.Pending.clear();
  }
  held_ = 0;
}

void TSuffixFileSet::Commit() {
  WriteHeld();
  for (auto& entry : files_) entry.second.Target.Commit();
}

void TSuffixFileSet::Stopped() {
  WriteHeld();
  for (auto& entry : files_) entry.second.Target.Stopped();
}

namespace {

// The suffix becomes part of a file name: only domain bytes may, so that no line can name a
// file outside the output's folder ("/", "..") whatever the input holds.
bool IsFileNameSafe(std::string_view suffix) noexcept {
  // Rejects an empty suffix, a leading dot and any "..". It then rejects any byte other than
  // letters, digits, '-', '_' and '.'.
  if (suffix.empty() || suffix.front() == '.' || suffix.find("..") != std::string_view::npos) return false;
  for (const char c : suffix)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

}  // namespace

void TSuffixSplitter::SplitDomainsBySuffix(std::string_view line) {
  const std::string_view suffix = FindPublicSuffix(tables_, line);
  // The size check drops a domain that is its own suffix. This happens when a wildcard rule yields
  // the whole line, as for "foo.ck".
  if (suffix.size() < line.size() && IsFileNameSafe(suffix)) files_.Append(suffix, line);
}

}  // namespace brenvik
