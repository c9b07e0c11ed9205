// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"

namespace brenvik {

class TTranslation;
class TLanguagePackage;

// The language switches of the command line, each matched case-sensitively at the start of a
// parameter; the last of each kind wins.
struct TLanguageSwitches {
  bool ExportMode = false;             // "-langout"
  std::string Code;                    // "-lang=" + code, upper-cased
  std::optional<TFileName> Directory;  // "-langdir=" + directory
};
TLanguageSwitches ParseLanguageSwitches(const std::vector<std::string>& parameters);

// True when the user's message locale is Russian: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty begins with "ru".
bool SystemLocaleIsRussian();

// The English export file: "KARU/RUS/karu_en.txt" in the directory beside the program's.
TFileName LanguageExportFile();

// Writes the table as key=value lines (8-bit, CR LF) to `file`, creating its folder, and marks
// the export done. Raises EOSError when the file cannot be written.
void SaveLanguageExport(TTranslation& translation, const TFileName& file);

// The language step of start-up, before any window exists: switches, package or export mode,
// then every translatable text set through Translate; in export mode the table is exported.
// Returns false only when the export could not be written (the program still runs).
bool StartLanguage(const std::vector<std::string>& parameters, TTranslation& translation,
                   TLanguagePackage& package);
// At program end: writes the export again when texts were added after the last one.
bool FinishLanguage(TTranslation& translation);

}  // namespace brenvik
