// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/FileOps.h"

namespace brenvik {

// Where Extract And Clean takes its input from.
enum class TCleanMode : uint8_t {
  ExtractFromFiles = 0,  // every valid address found in arbitrary text
  CleanLists = 1,        // one record per line, kept, reshaped or rejected whole
  OdbcAddresses = 2,     // the valid addresses in the fields of a query's records
  OdbcRecords = 3,       // the whole records of a query that hold a valid address
};

// The parameters of CleanMailLists that the Clean page places in the engine before a start
// (the address rules and record options live in the engine's recognition object).
struct TCleanSettings {
  TCleanMode CleanMode = TCleanMode::ExtractFromFiles;
  TFileName RejectedFile;  // empty: rejected candidates are not kept
  TFileName RemovedFile;   // empty: addresses of thinned domains are dropped
  bool Sort = true;
  // Small-domain thinning (only with Sort and SortByDomain): 0 = off; else domains with at most
  // (with SmallDomainExact: exactly) this many addresses are removed.
  int SmallDomainLimit = 0;
  bool SmallDomainExact = false;
  std::string ConnectionString;  // ODBC modes
  std::string SqlText;

  // From the stored options (ApplyOptions).
  bool ExtractFromArchives = false;
  std::string ArchiveMasks = "*.txt;*.csv";
  bool ExtractFromXLSX = false;
  bool ExtractFromXLS = false;

  bool OdbcMode() const noexcept {
    return CleanMode == TCleanMode::OdbcAddresses || CleanMode == TCleanMode::OdbcRecords;
  }
};

}  // namespace brenvik
