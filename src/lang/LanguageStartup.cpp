// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LanguageStartup.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "engine/io/OutFile.h"
#include "engine/io/PageDecoder.h"
#include "lang/LangTexts.h"
#include "lang/LanguagePackage.h"
#include "lang/Translation.h"

namespace brenvik {

namespace {

// Each switch is matched as a prefix, so any parameter that merely begins with "-langout" turns
// export mode on. "-langdir=x" never matches "-lang=" because their sixth characters differ.
constexpr std::string_view kExportSwitch = "-langout";
constexpr std::string_view kCodeSwitch = "-lang=";
constexpr std::string_view kDirSwitch = "-langdir=";

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  // "-lang=rus" thus yields "RUS", the same case the locale fallback passes to Load.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

TLanguageSwitches ParseLanguageSwitches(const std::vector<std::string>& parameters) {
  TLanguageSwitches switches;
  for (const std::string& parameter : parameters) {
    const std::string_view text = parameter;
    // Later parameters overwrite earlier ones, so the last switch of each kind wins. "-lang=" with
    // nothing after it leaves Code empty, and start-up then falls back to the locale.
    if (text.starts_with(kExportSwitch))
      switches.ExportMode = true;
    else if (text.starts_with(kCodeSwitch))
      switches.Code = UpperCase(text.substr(kCodeSwitch.size()));
    else if (text.starts_with(kDirSwitch))
      switches.Directory = TFileName(std::string(text.substr(kDirSwitch.size())));
  }
  return switches;
}

bool SystemLocaleIsRussian() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // Only the first set, non-empty variable decides: with LC_ALL=C and LANG=ru_RU.UTF-8 the
    // result is false.
    if (value && *value) return std::string_view(value).starts_with("ru");
  }
  return false;
}

TFileName LanguageExportFile() {
  // lexically_normal removes the ".." without touching the file system. A program in /opt/app/bin
  // gives /opt/app/KARU/RUS/karu_en.txt.
  return (ProgramDir() / ".." / "KARU" / "RUS" / "karu_en.txt").lexically_normal();
}

void SaveLanguageExport(TTranslation& translation, const TFileName& file) {
  TOutFile out;
  out.Open(file);
  for (const std::string& line : translation.TableLines()) {
    // The table is 8-bit; the English texts are plain ASCII, anything else goes out as 1252.
    const auto bytes = Utf8ToCp1252(line);
    // A line that cannot be converted is written as its UTF-8 bytes unchanged rather than dropped.
    out.WriteLine(bytes ? *bytes : line);
  }
  out.Close();
  // Reached only when opening, writing and closing all succeeded, so a failed export is never
  // marked done.
  translation.MarkExported();
}

bool StartLanguage(const std::vector<std::string>& parameters, TTranslation& translation,
                   TLanguagePackage& package) {
  const TLanguageSwitches switches = ParseLanguageSwitches(parameters);
  // Export mode takes precedence and loads no package, so its texts stay the English defaults. A
  // failed Load is ignored and leaves English in place.
  if (switches.ExportMode)
    translation.SetExportMode(true);
  else if (!switches.Code.empty())
    package.Load(switches.Code, switches.Directory, translation);
  else if (SystemLocaleIsRussian())
    package.Load("RUS", switches.Directory, translation);
  // Runs after the package step so that Translate sees the loaded table. The export below follows
  // it, so every key has gone through Translate first.
  SetTexts(translation);
  if (!switches.ExportMode) return true;
  try {
    SaveLanguageExport(translation, LanguageExportFile());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool FinishLanguage(TTranslation& translation) {
  if (!translation.ExportPending()) return true;
  try {
    SaveLanguageExport(translation, LanguageExportFile());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace brenvik
