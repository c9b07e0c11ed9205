// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace brenvik {

// A number typed into a page: optional blanks around an optionally signed run of digits that
// fits 64 bits; nullopt for anything else, and the page refuses to start.
inline std::optional<int64_t> ToInteger(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<int64_t>(value);
}

// The start refusal for a text that is not a number.
inline QString NotANumberText(const QString& text) {
  return QStringLiteral("'%1' is not a valid integer value.").arg(text);
}

}  // namespace brenvik
