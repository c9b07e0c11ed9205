// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QObject;
class QWidget;

namespace brenvik {

// Translated layouts. The program's layouts are compiled forms whose controls size themselves to
// their texts, so a language package carries, for each window and page class, a text table of
// "control.property=value" lines in the control-state format, stored as a raw-data resource named
// after the class in upper case ("TSORTFRAME"). Properties: any string property of the control
// (text, title, toolTip, placeholderText, windowTitle), "title" of a tab page (its tab's text),
// "headerN" (column N of a list's header) and "itemN" (item N of a combo box). Lines beginning
// with "@" translate the class's own composed texts instead ("@English=translation"; see
// TPackageTranslator).

// Applies the active package's tables to `window` and to every widget of a program class inside
// it, each once: for each of its program classes, from the most basic to the class itself, so
// inherited parts come first. A class without a table keeps its English texts. Returns the table
// lines that named no control or property of the window (a stale table).
QStringList ReadFormResource(QWidget& window);

// The resource name of a program class: its name without namespace, upper-cased; empty for the
// toolkit's own classes.
std::string FormResourceName(const char* className);

}  // namespace brenvik
