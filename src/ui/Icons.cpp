// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Icons.h"

#include <QFile>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitIconResource() {
  Q_INIT_RESOURCE(icons);
}

namespace brenvik {

void RegisterIcons() {
  static const bool registered = (InitIconResource(), true);
  (void)registered;
}

QIcon ProgramIcon(const QString& name) {
  RegisterIcons();
  const QString path = QStringLiteral(":/icons/%1.png").arg(name);
  if (!name.isEmpty() && QFile::exists(path)) return QIcon(path);
  return QIcon(QStringLiteral(":/icons/IDI_TEXT_DOC.png"));
}

}  // namespace brenvik
