// SPDX-License-Identifier: GPL-3.0-or-later
#include "listops/SingleDomainList.h"

#include <algorithm>

#include "engine/text/AsciiCase.h"

namespace brenvik {

void TSingleDomainList::Append(std::string_view domain, uint64_t times) {
  // Every occurrence is an item of its own, but they share one copy of the text.
  const uint64_t offset = text_.size();
  text_.insert(text_.end(), domain.begin(), domain.end());
  for (uint64_t i = 0; i < times; ++i) items_.push_back(TItem{offset, static_cast<uint32_t>(domain.size())});
}

void TSingleDomainList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const TItem& a, const TItem& b) {
    return CompareTextAscii(std::string_view(text_.data() + a.Offset, a.Length),
                            std::string_view(text_.data() + b.Offset, b.Length)) < 0;
  });
}

void TSingleDomainList::Clear() {
  text_.clear();
  items_.clear();
}

}  // namespace brenvik
