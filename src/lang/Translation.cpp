// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Translation.h"

namespace brenvik {

TTranslation::TTranslation() : table_(kTableBuckets) {}

std::string TTranslation::Translate(std::string_view defaultText, std::string_view key) {
  std::lock_guard guard(lock_);
  // In export mode every key asked for is recorded with its default before the package check, so
  // the table gathers the program's texts even while a package is active, and ExportPending turns
  // true until MarkExported.
  if (exportMode_) {
    table_.SetValues(key, defaultText);
    exportPending_ = true;
  }
  if (!packageActive_) return std::string(defaultText);
  const int index = table_.IndexOfName(key);
  if (index < 0) return std::string(defaultText);
  const std::string_view value = table_.ValueFromIndex(index);
  // A table line with an empty value, such as "key=", falls back to the default text just like a
  // missing key.
  return std::string(value.empty() ? defaultText : value);
}

bool TTranslation::AddTableLine(std::string_view line) {
  const size_t equals = line.find('=');
  // "abc" (no "=") and "=abc" (empty key) are both rejected here, before the lock is taken; the
  // whole line is handed to the table unchanged.
  if (equals == std::string_view::npos || equals == 0) return false;
  std::lock_guard guard(lock_);
  table_.Add(std::string(line));
  return true;
}

void TTranslation::SetPackageActive(bool active) {
  std::lock_guard guard(lock_);
  packageActive_ = active;
}

bool TTranslation::PackageActive() const {
  std::lock_guard guard(lock_);
  return packageActive_;
}

void TTranslation::SetExportMode(bool exportMode) {
  std::lock_guard guard(lock_);
  exportMode_ = exportMode;
}

bool TTranslation::ExportMode() const {
  std::lock_guard guard(lock_);
  return exportMode_;
}

bool TTranslation::ExportPending() const {
  std::lock_guard guard(lock_);
  return exportPending_;
}

void TTranslation::MarkExported() {
  std::lock_guard guard(lock_);
  exportPending_ = false;
}

std::vector<std::string> TTranslation::TableLines() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(table_.Count()));
  // The lines are copied under the lock, so a caller can write them out while other threads go on
  // translating.
  for (int i = 0; i < table_.Count(); ++i) lines.push_back(table_[i]);
  return lines;
}

void TTranslation::Reset() {
  std::lock_guard guard(lock_);
  table_.Clear();
  // exportPending_ is cleared too, so texts stored before the reset no longer count as unsaved.
  packageActive_ = exportMode_ = exportPending_ = false;
}

TTranslation& Translation() {
  // A function-local static is built on the first call, and C++ makes that first construction
  // thread-safe.
  static TTranslation translation;
  return translation;
}

std::string Translate(std::string_view defaultText, std::string_view key) {
  return Translation().Translate(defaultText, key);
}

}  // namespace brenvik
