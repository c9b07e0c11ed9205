// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace brenvik {

struct TFrameClass;

// The help file of a page class: the page it announces, or, for a class that announces none,
// its action title in lower case with every run of other characters than letters and digits
// made one "-", plus ".htm" ("Extract Domains" -> "extract-domains.htm").
std::string HelpFileName(const TFrameClass& frameClass);

// The help page shown when no action page is open.
inline constexpr const char* kHelpIndexFile = "index.html";

// `fileName` in the "help" folder beside the program.
QString HelpFilePath(const std::string& fileName);

// Opens the help file with the desktop's handler (the system browser); false when it did not open.
bool OpenHelpFile(const std::string& fileName);

}  // namespace brenvik
