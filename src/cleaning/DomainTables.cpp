// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/DomainTables.h"

#include <cerrno>

#include "cleaning/BuiltInResources.h"
#include "cleaning/Utf8Text.h"
#include "engine/io/FileSystem.h"
#include "engine/io/OutFile.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

// An unlisted enum value gives an empty view from both name functions.
std::string_view ReferenceResourceName(TReferenceList list) noexcept {
  switch (list) {
    case TReferenceList::CountryDomains:
      return "CNTRDOMS";
    case TReferenceList::TopLevelDomains:
      return "TLD";
    case TReferenceList::DomainSuffixes:
      return "DOMSFX";
  }
  return {};
}

std::string_view ReferenceFileName(TReferenceList list) noexcept {
  switch (list) {
    case TReferenceList::CountryDomains:
      return "cntrdoms.txt";
    case TReferenceList::TopLevelDomains:
      return "tld.txt";
    case TReferenceList::DomainSuffixes:
      return "domsfx.txt";
  }
  return {};
}

std::filesystem::path ReferenceListPath(TReferenceList list, const std::filesystem::path& programDir) {
  // The user copy always sits directly in `programDir`.
  return programDir / std::string(ReferenceFileName(list));
}

std::vector<std::string> LoadReferenceList(TReferenceList list, const std::filesystem::path& programDir) {
  const std::filesystem::path path = ReferenceListPath(list, programDir);
  TFileHandle file;
  if (!file.TryOpen(path, TFileHandle::TMode::Read)) {
    // Only a missing file falls back to the built-in text; any other open failure raises with the
    // path.
    if (errno != ENOENT) RaiseOSError(errno, path.string());
    return SplitTextLines(BuiltInResource(ReferenceResourceName(list)));
  }
  // The buffer is sized from Size() and then cut to the bytes actually read.
  std::string text(static_cast<size_t>(file.Size()), '\0');
  text.resize(file.ReadFullAt(text.data(), text.size(), 0));
  return SplitTextLines(text);
}

void SaveReferenceList(TReferenceList list, const std::vector<std::string>& entries,
                       const std::filesystem::path& programDir) {
  TOutFile out;
  // Each entry becomes one line; entries are written as given, without trimming.
  out.Open(ReferenceListPath(list, programDir));
  for (const std::string& entry : entries) out.WriteLine(entry);
  // Closing explicitly lets a write or close failure raise here.
  out.Close();
}

}  // namespace brenvik
