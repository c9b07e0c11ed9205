// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace brenvik {

// The "To" column of the reorder list as numbers: 0 = the field is removed, otherwise its output
// position 1..k, where k is the number of kept fields. Invariant kept by MoveReorderPosition:
// the kept positions are exactly 1..k, each once.
//
// Gives row `row` the position `target` (0 = remove) and renumbers the other rows so that the
// invariant holds again: moving a row from a to c shifts the rows between them by one; removing
// the row at a lowers every position above a; giving a removed row the position c raises every
// position from c upwards. Out-of-range arguments change nothing.
void MoveReorderPosition(std::vector<int>& positions, int row, int target);

// The number of kept rows (k).
int KeptReorderRows(const std::vector<int>& positions);

}  // namespace brenvik
