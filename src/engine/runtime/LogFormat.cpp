// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/LogFormat.h"

#include <ctime>

namespace brenvik {

std::string FormatLogTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // localtime_r fills the caller's struct, so concurrent calls do not share the static result that
  // std::localtime uses.
  localtime_r(&seconds, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

namespace {

std::string_view Trim(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool OnlyDots(std::string_view text) {
  return text.find_first_not_of('.') == std::string_view::npos;
}

}  // namespace

std::string FormatLogLines(std::string_view text, std::chrono::system_clock::time_point time) {
  std::string result;
  // The stamp is built once, so every line from one text carries the same time.
  const std::string stamp = "[" + FormatLogTime(time) + "] ";
  size_t start = 0;
  // The <= allows one pass for the text after the last newline: "a\nb" gives the pieces "a" and
  // "b", while "a\n" gives "a" and an empty piece that is dropped; empty text gives no line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The split is at LF only, so Trim also strips the CR of a CR LF ending.
    const std::string_view piece = Trim(text.substr(start, end - start));
    if (!piece.empty() && !OnlyDots(piece)) {
      result += stamp;
      result += piece;
      result += "\r\n";
    }
    start = end + 1;
  }
  return result;
}

TStatusParts SplitStatusMessage(std::string_view message) {
  TStatusParts parts;
  const auto split = message.find("\r\n");
  if (split == std::string_view::npos) {
    parts.StatusLine = message;
    return parts;
  }
  // For "Copy:\r\n..." the process line is "Copy:" and the status line is "...".
  parts.HasProcessLine = true;
  parts.ProcessLine = message.substr(0, split);
  parts.StatusLine = message.substr(split + 2);
  return parts;
}

}  // namespace brenvik
