// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/io/FileOps.h"

namespace brenvik {

// Where the settings file lives for this run.
//   default                     $XDG_CONFIG_HOME/Brenvik (or ~/.config/Brenvik), created when
//                               missing (mode 0700); the program's directory when it cannot be
//                               created; the file "settings.txt" in it
//   a parameter "-appsettingsdir..."   the program's directory, "settings.txt"
//   a parameter "-config..." followed by a non-empty parameter P
//                               the program's directory; the file P, taken relative to the
//                               program's directory when it is not absolute
// Switches match case-sensitively at the start of a parameter; "-config" wins over
// "-appsettingsdir" when both are given.
struct TSettingsLocation {
  static constexpr std::string_view kFileName = "settings.txt";

  TFileName Directory;
  TFileName File;
  // True when this run created the settings directory.
  bool Created = false;

  // Resolves the location from the parameters (without the program name). When the default
  // directory is created now, each file named in `carryOver` (names separated by ";") that
  // exists in the program's directory and not yet in the new directory is copied there (mode
  // 0600). Failures to copy are ignored: the program then starts with its defaults.
  static TSettingsLocation Resolve(std::span<const std::string> parameters,
                                   std::string_view carryOver = kFileName);

  // The location of this run: resolved on the first call, the same afterwards (the switches
  // are read once per run).
  static const TSettingsLocation& Current(std::span<const std::string> parameters = {},
                                          std::string_view carryOver = kFileName);
};

// The user's configuration directory for the program: $XDG_CONFIG_HOME/Brenvik, or
// ~/.config/Brenvik. Empty when neither variable gives an absolute path.
TFileName UserSettingsDir();

}  // namespace brenvik
