// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsLocation.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine/io/FileSystem.h"
#include "engine/io/TextLines.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

namespace {

// Case-sensitive. substr clamps its length, so a text shorter than the prefix yields a shorter
// piece that cannot compare equal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string ReadWholeFile(const TFileName& name) {
  TFileHandle file(name, TFileHandle::TMode::Read);
  std::string bytes(file.Size(), '\0');
  // The buffer is sized from Size() and then cut to the count actually read, so a file that shrank
  // in between leaves no trailing NUL bytes.
  bytes.resize(file.ReadFullAt(bytes.data(), bytes.size(), 0));
  return bytes;
}

void CarryOver(const TFileName& dir, std::string_view names) {
  const TFileName programDir = ProgramDir();
  size_t start = 0;
  // Using <= lets the piece after the last ';' be handled: for "a;b", "a" ends at 1 and start
  // becomes 2; "b" ends at npos→3 and start becomes 4, which ends the loop.
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string_view::npos) end = names.size();
    const std::string_view name = names.substr(start, end - start);
    start = end + 1;
    // Empty pieces from ";;" or a trailing ';' are skipped.
    if (name.empty()) continue;
    const TFileName from = programDir / name;
    const TFileName to = dir / name;
    struct stat info;
    // lstat succeeds for any existing entry, a dangling link included, so nothing already at the
    // destination is overwritten.
    if (!FileExists(from) || ::lstat(to.c_str(), &info) == 0) continue;
    try {
      SaveFilePrivately(to, ReadWholeFile(from));
    } catch (const EBrenvikError&) {
      // Not carried over: the program starts with its defaults.
    }
  }
}

}  // namespace

// XDG_CONFIG_HOME is tried first; an unset, empty or relative value falls through to HOME, and the
// same checks there give an empty result.
TFileName UserSettingsDir() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME");
      config && *config && TFileName(config).is_absolute())
    return TFileName(config) / "Brenvik";
  if (const char* home = std::getenv("HOME"); home && *home && TFileName(home).is_absolute())
    return TFileName(home) / ".config" / "Brenvik";
  return {};
}

TSettingsLocation TSettingsLocation::Resolve(std::span<const std::string> parameters,
                                             std::string_view carryOver) {
  bool inProgramDir = false;
  std::optional<std::string> configFile;
  // Every parameter is scanned, so the last qualifying "-config" sets the file.
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (StartsWith(parameters[i], "-appsettingsdir")) {
      inProgramDir = true;
    } else if (StartsWith(parameters[i], "-config") && i + 1 < parameters.size() &&
               !parameters[i + 1].empty()) {
      configFile = parameters[i + 1];
    }
  }

  TSettingsLocation location;
  const TFileName programDir = ProgramDir();
  // A config file returns before the user directory is looked at, and Directory stays the
  // program's directory even when the file lies elsewhere.
  if (configFile) {
    const TFileName file(*configFile);
    location.Directory = programDir;
    location.File = file.is_absolute() ? file : programDir / file;
    return location;
  }
  if (!inProgramDir) {
    const TFileName dir = UserSettingsDir();
    if (!dir.empty()) {
      const bool existed = DirectoryExists(dir);
      bool usable = existed;
      // Only a directory made by this run gets mode 0700; an existing one keeps its mode. Both a
      // false result and an exception from ForceDirectories fall back to the program's directory.
      if (!existed) {
        try {
          usable = ForceDirectories(dir);
        } catch (const EBrenvikError&) {
          usable = false;
        }
        if (usable) ::chmod(dir.c_str(), 0700);  // it will hold the user's paths and passwords
      }
      if (usable) {
        location.Directory = dir;
        location.File = dir / kFileName;
        location.Created = !existed;
        // Created is set only on the run that made the directory, so carrying over happens on that
        // first run alone.
        if (location.Created) CarryOver(dir, carryOver);
        return location;
      }
    }
  }
  location.Directory = programDir;
  location.File = programDir / kFileName;
  return location;
}

const TSettingsLocation& TSettingsLocation::Current(std::span<const std::string> parameters,
                                                    std::string_view carryOver) {
  static std::once_flag once;
  static TSettingsLocation current;
  // Only the first call's arguments count; later calls get the stored result. If Resolve throws,
  // the flag stays unset and the next call resolves again.
  std::call_once(once, [&] { current = Resolve(parameters, carryOver); });
  return current;
}

}  // namespace brenvik
