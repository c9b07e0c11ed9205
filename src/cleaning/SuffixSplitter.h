// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/io/FileOps.h"
#include "engine/io/WorkFiles.h"

namespace brenvik {

class TDomainTables;

// The public suffix of a lower-case domain by the suffix rules: walking its dots from the left,
// the first suffix with a plain rule wins; otherwise the label before the first suffix with a
// wildcard rule joined to that suffix, unless an exception rule was met. Empty when there is no
// result. A suffix that does not start with two letters has no rule.
std::string_view FindPublicSuffix(const TDomainTables& tables, std::string_view domain);

// The file-name prefix of the suffix files of `output`: its folder, its name up to the first
// '.', and "-" ("/lists/found.txt" gives "/lists/found-").
std::string SuffixFilePrefix(const TFileName& output);

// The suffix files of one run: prefix + suffix + ".txt". A file is created (an existing one is
// replaced, its previous content kept as ".bak" unless `removeBackup`) the first time its suffix
// is used and appended after. Lines are collected in memory and written in batches, so a run
// holds no file open between batches whatever the number of suffixes. Until Commit the
// targets keep their previous content (work files beside them).
class TSuffixFileSet {
 public:
  // `onNewFile` is told every target name when it is first used.
  TSuffixFileSet(std::string prefix, bool removeBackup, std::function<void(const TFileName&)> onNewFile);

  // Appends `line` and CR LF to the file of `suffix`.
  void Append(std::string_view suffix, std::string_view line);
  // Writes what is held, then puts every file in place.
  void Commit();
  // After a stop: files that existed before keep their previous content; new ones keep the
  // lines filed so far.
  void Stopped();

  size_t FileCount() const noexcept { return files_.size(); }

 private:
  static constexpr size_t kBatchBytes = 4 << 20;

  struct TSuffixFile {
    explicit TSuffixFile(TOutputTarget target) : Target(std::move(target)) {}
    TOutputTarget Target;
    std::string Pending;
    bool Created = false;
  };
  void WriteHeld();

  std::string prefix_;
  bool removeBackup_;
  std::function<void(const TFileName&)> onNewFile_;
  std::map<std::string, TSuffixFile, std::less<>> files_;
  size_t held_ = 0;
};

// SplitDomainsBySuffix: files every line (a domain) under its public suffix; a domain without
// a suffix, that is a suffix itself, or whose suffix holds bytes a domain cannot (such as "/")
// goes nowhere.
class TSuffixSplitter {
 public:
  TSuffixSplitter(const TDomainTables& tables, TSuffixFileSet& files) : tables_(tables), files_(files) {}
  void SplitDomainsBySuffix(std::string_view line);

 private:
  const TDomainTables& tables_;
  TSuffixFileSet& files_;
};

}  // namespace brenvik
