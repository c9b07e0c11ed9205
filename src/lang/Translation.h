// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "listops/HashedStringList.h"

namespace brenvik {

// The translation table of the running program: key/value pairs filled by a language package,
// or, in export mode, by the program's own English defaults. Thread-safe.
class TTranslation {
 public:
  static constexpr uint32_t kTableBuckets = 256;

  TTranslation();

  // The text for `key`: in export mode (key, default) is first stored into the table and the
  // export marked unsaved; then, with a package active, the table's value for `key`, or
  // `defaultText` when the table has none (or an empty one); without a package `defaultText`.
  std::string Translate(std::string_view defaultText, std::string_view key);

  // Enters a table line key + "=" + value (split at the first "="); a line without "=" or with
  // an empty key is ignored. Returns whether it was entered.
  bool AddTableLine(std::string_view line);

  void SetPackageActive(bool active);
  bool PackageActive() const;
  void SetExportMode(bool exportMode);
  bool ExportMode() const;
  // True when texts were stored in export mode after the last export.
  bool ExportPending() const;
  void MarkExported();

  // A copy of the table's lines (key=value), in the order they were entered.
  std::vector<std::string> TableLines() const;
  // Empties the table and switches package and export mode off.
  void Reset();

 private:
  mutable std::mutex lock_;
  TVHashedStringList table_;
  bool packageActive_ = false;
  bool exportMode_ = false;
  bool exportPending_ = false;
};

// The program-wide translation table.
TTranslation& Translation();

// Translation().Translate(defaultText, key).
std::string Translate(std::string_view defaultText, std::string_view key);

}  // namespace brenvik
