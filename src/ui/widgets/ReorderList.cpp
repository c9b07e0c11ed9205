// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ReorderList.h"

#include <algorithm>

namespace brenvik {

// A position above 0 marks a kept row; 0 marks a removed one.
int KeptReorderRows(const std::vector<int>& positions) {
  return static_cast<int>(std::count_if(positions.begin(), positions.end(), [](int p) { return p > 0; }));
}

// Positions are 1-based places in the new order. Moving a row to `target` shifts the others to
// keep that order without gaps. For example, [1,2,3] with row 0 moved to 3 becomes [3,1,2].
void MoveReorderPosition(std::vector<int>& positions, int row, int target) {
  if (row < 0 || row >= static_cast<int>(positions.size())) return;
  const int from = positions[static_cast<size_t>(row)];
  const int kept = KeptReorderRows(positions);
  // A kept row can move within 1..k; a removed row can be placed at 1..k+1.
  if (target < 0 || target > (from > 0 ? kept : kept + 1) || target == from) return;
  for (size_t i = 0; i < positions.size(); ++i) {
    int& p = positions[i];
    if (static_cast<int>(i) == row || p == 0) continue;
    if (from > 0 && target > 0) {
      if (from < target && p > from && p <= target) --p;
      if (from > target && p >= target && p < from) ++p;
    } else if (from > 0) {
      if (p > from) --p;
    } else if (p >= target) {
      ++p;
    }
  }
  positions[static_cast<size_t>(row)] = target;
}

}  // namespace brenvik
