// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace brenvik {

// Makes the compiled-in icons available under ":/icons/<name>.png". Safe to call more than once;
// ProgramIcon calls it.
void RegisterIcons();

// The compiled-in icon `name` (such as "IDI_OPTIONS"); the text-document icon when there is
// none of that name.
QIcon ProgramIcon(const QString& name);

}  // namespace brenvik
