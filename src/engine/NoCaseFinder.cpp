// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NoCaseFinder.h"

#include "engine/AsciiCase.h"

namespace brenvik {

TNoCaseFinder::TNoCaseFinder(std::string_view pattern) : folded_(pattern) {
  // The pattern is folded once here, so each In call folds only the text.
  for (char& c : folded_) c = static_cast<char>(FoldCaseAscii(static_cast<unsigned char>(c)));
}

bool TNoCaseFinder::In(std::string_view text) const noexcept {
  const size_t m = folded_.size();
  // An empty pattern is found in any text, even an empty one.
  if (m == 0) return true;
  if (text.size() < m) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = reinterpret_cast<const unsigned char*>(folded_.data());
  const unsigned char first = p[0];
  const size_t last = text.size() - m;
  // Example: "ab" in "xAB" gives last 1; at i 0 "x" fails the first byte, at i 1 "A" and "B" fold
  // to the pattern, so In returns true.
  for (size_t i = 0; i <= last; ++i) {
    if (FoldCaseAscii(h[i]) != first) continue;
    size_t k = 1;
    while (k < m && FoldCaseAscii(h[i + k]) == p[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

}  // namespace brenvik
