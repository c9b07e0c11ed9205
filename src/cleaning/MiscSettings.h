// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/io/FileOps.h"

namespace brenvik {

// The utilities of the Misc. Utilities page, by mode value.
enum TMiscMode : int {
  miscExtractUsernames = 0,
  miscExtractDomains = 1,
  miscExtractFields = 2,
  miscCalculateHash = 3,
  miscAddPrefix = 0,
  miscAddExtension = 1,
  miscReplaceText = 2,
  miscReplaceBlanks = 3,
  miscReplaceRegex = 4,
  miscExtractLines = 5,
  miscToCRLF = 6,
  miscToCR = 7,
  miscToLF = 8,
};

enum TMiscHashKind : int { hashMD5 = 0, hashSHA1 = 1, hashSHA256 = 2, hashSHA512 = 3 };

// Layout of a hash line.
enum TMiscHashFormat : int {
  hfHash = 0,
  hfEmailHash = 1,
  hfSourceLineHash = 2,
  hfHashEmail = 3,
  hfHashSourceLine = 4,
  hfHashSourceWithoutEmail = 5,
};

// The parameters of the three Misc. Utilities operations, set by the page before a start.
// Mode values 0-3 belong to MiscExtract, 0-5 to MiscReplace and 6-8 to MiscConvertLineBreaks
// (see TMiscMode); the operation decides how the value is read.
struct TMiscSettings {
  int Mode = 0;
  bool Sort = true;
  // Ordered field list of "Extract Fields:" ("*", or items "n" and "a-b").
  std::string ExtractFieldList;
  int HashKind = hashMD5;
  std::string Salt;  // empty: no salt; only its first 64 bytes count
  bool HexPrefix = false;
  int OutputFormat = hfHash;
  // Texts after the special characters were expanded; the macros are still in ReplaceText.
  std::string ReplaceText;
  std::string SearchText;
  std::string ReplacePattern;  // compiled at the start, never expanded
  // Fields modes 0-4 work on; empty: the whole line or the address field.
  std::string ModifyFieldList;
  int MinFields = 1;
  TFileName OtherLinesFile;  // mode 5: lines with fewer fields; empty: dropped
};

enum class TMiscOperation { Extract, Replace, ConvertLineBreaks };

// The title of a mode of an operation ("Misc. Utility - ..."); "Misc. Utility - ???" for a mode
// the operation does not have.
std::string MiscTitle(TMiscOperation operation, int mode);

}  // namespace brenvik
