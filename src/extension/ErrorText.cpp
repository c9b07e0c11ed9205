// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/ErrorText.h"

#include <system_error>

namespace brenvik {

std::string FormatErrorText(const std::exception_ptr& error) {
  std::string text;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::system_error& e) {
    text = e.what();
    if (text.empty()) text = e.code().message();
  } catch (const std::bad_alloc&) {
    text = "Out of memory";
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  if (text.empty()) text = "Unknown error";
  if (text.back() != '.' && text.back() != '\n') text += '.';
  constexpr size_t kMaxText = 1023;
  if (text.size() > kMaxText) {
    size_t cut = kMaxText;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
      --cut;  // not inside a character
    text.resize(cut);
  }
  return text;
}

// Line breaks of a server reply become blanks, so the reason stays on the result line.
std::string OneLineText(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += text[i] == '\n' ? ' ' : text[i];
    }
  }
  return line;
}

}  // namespace brenvik
