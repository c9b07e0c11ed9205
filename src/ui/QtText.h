// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "lang/LangTexts.h"

// Conversions between the engine's UTF-8 texts and Qt's strings, shared by the windows and pages.
// The short names are meant for `using namespace brenvik::qtext;` in .cpp files.
namespace brenvik::qtext {

inline QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string U(const QString& text) {
  return text.toUtf8().toStdString();
}
// The current (possibly translated) text of a key.
inline QString T(TTextKey key) {
  return Q(Text(key));
}
inline std::filesystem::path PathOf(const QString& name) {
  return std::filesystem::path(U(name));
}

}  // namespace brenvik::qtext
