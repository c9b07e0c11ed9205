// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

// Parameters of Separate Emails, set by its page before the start. The engine's InputFile,
// OutputFile (empty: no whole-list output), MultiColumn and DuplicateMode complete them.
struct TSeparateSettings {
  uint8_t Mode = 0;                  // 0 by domain, sorted; 1 by domain, randomized; 2 by field
  TFileName OutputDir;               // where the group files go; empty: no group files
  TFileName MiscFile;                // lines in no group; empty: none; a relative name lies in OutputDir
  bool RandomizeMisc = false;        // mode 1: the misc. file is shuffled like the groups
  bool StripURLDomain = false;       // mode 2: the field value is reduced to the host of a URL
  int FieldNumber = 1;               // mode 2: 1..40
  std::vector<std::string> Domains;  // listed domains (address endings), modes 0 and 1
  bool AnyDomain = false;            // mode 0: one file per domain met
  bool CountryCodes = false;         // one file per top-level domain of 1 to 3 characters
  uint64_t PacketSize = 0;           // modes 0 and 1: random packets of this many lines; < 2 off
  uint64_t DomainThreshold = 0;      // domains with at least this many addresses get a file; 0 off
  uint64_t MaxLinesPerFile = 0;      // lines per group file before it is continued in d.2.txt; 0 off
};

}  // namespace brenvik
