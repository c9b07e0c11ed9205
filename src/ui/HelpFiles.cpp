// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpFiles.h"

#include <cctype>

#include "engine/io/FileOps.h"
#include "ui/QtText.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/run/Prompter.h"

namespace brenvik {

std::string HelpFileName(const TFrameClass& frameClass) {
  if (!frameClass.HelpPage.empty()) return frameClass.HelpPage;
  std::string name;
  bool gap = false;
  for (unsigned char c : frameClass.ActionTitle) {
    if (std::isalnum(c)) {
      // A dash is added only between two kept characters, so leading and trailing runs add none: "
      // To-Do!" gives "to-do.htm".
      if (gap && !name.empty()) name += '-';
      name += static_cast<char>(std::tolower(c));
      gap = false;
    } else {
      gap = true;
    }
  }
  // A title with no letters or digits gives just ".htm".
  return name + ".htm";
}

QString HelpFilePath(const std::string& fileName) {
  return qtext::Q((ProgramDir() / "help" / fileName).string());
}

bool OpenHelpFile(const std::string& fileName) {
  return Prompter().OpenWithDesktop(HelpFilePath(fileName));
}

}  // namespace brenvik
