// SPDX-License-Identifier: GPL-3.0-or-later
// Brenvik: the desktop program. main() sets up the texts and the settings location, then shows
// the main window.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "netverify/ExtensionHost.h"
#include "settings/SettingsLocation.h"
#include "settings/StringStore.h"
#include "settings/TaskFile.h"
#include "ui/MainForm.h"
#include "ui/ProgramLanguage.h"
#include "ui/pages/PageCatalogue.h"

namespace {

// Qt aborts when it cannot reach a display; say what to do instead.
bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs(
        "Brenvik needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
        "- On a desktop, start it from the desktop session.\n"
        "- Over SSH, connect with X forwarding (ssh -X).\n"
        "- Without any display, run it under a virtual one: xvfb-run ./run.sh\n"
        "- For unattended work use the command line: build/bin/brenvik-cli help\n",
        stderr);
    return 1;
  }
  std::vector<std::string> parameters(argv + 1, argv + argc);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brenvik"));
  QApplication::setApplicationVersion(QStringLiteral(BRENVIK_VERSION));
  // The language comes first: every text is set before any window exists.
  const brenvik::TProgramLanguage language(parameters, app, "Brenvik");

  const auto& location = brenvik::TSettingsLocation::Current(parameters);
  // The network extension is loaded once, before the engine exists; without it only the two
  // network actions are unavailable.
  brenvik::ExtensionHost().LoadFromArguments(parameters);
  brenvik::RegisterPages();
  // "-autorun FILE" opens the unattended-run window on that task file instead.
  const auto autorunFile = brenvik::FindAutorunFile(parameters);
  std::unique_ptr<brenvik::TMainForm> window =
      autorunFile ? std::make_unique<brenvik::TMainForm>(location.File, *autorunFile)
                  : std::make_unique<brenvik::TMainForm>(location.File);
  // "-autostart" with "-autorun": run the task file at once and close the window at the end.
  if (autorunFile)
    for (const auto& parameter : parameters)
      if (brenvik::SameText(parameter, "-autostart")) window->SetAutostart(true);
  window->show();
  const int result = app.exec();
  window.reset();
  return result;
}
