// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace brenvik {

// Adds every page class to the catalogue, in the action bar's order. Runs once per program
// (later calls do nothing).
void RegisterPages();

}  // namespace brenvik
