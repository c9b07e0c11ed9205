// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Verify Domains sorts its own work files (domains, resolved lists) in plain byte order,
// whatever the page's multi-column setting says; this guard sets the engine's sort fields for
// that and puts the page's values back when it goes.

#include <cstdint>

#include "engine/MailListUtils.h"

namespace brenvik {

class TPlainSortFields {
 public:
  // `unique`: equal lines are dropped (DuplicateMode 1).
  explicit TPlainSortFields(TMailListUtils& engine, bool unique = false)
      : engine_(engine),
        multiColumn_(engine.MultiColumn),
        sortByDomain_(engine.SortByDomain),
        keepHeaders_(engine.KeepHeaders),
        duplicateMode_(engine.DuplicateMode),
        sortByColumn_(engine.SortByColumn) {
    engine.MultiColumn = false;
    engine.SortByDomain = false;
    engine.KeepHeaders = false;
    engine.DuplicateMode = unique ? 1 : 0;
    engine.SortByColumn = 0;
  }
  ~TPlainSortFields() {
    engine_.MultiColumn = multiColumn_;
    engine_.SortByDomain = sortByDomain_;
    engine_.KeepHeaders = keepHeaders_;
    engine_.DuplicateMode = duplicateMode_;
    engine_.SortByColumn = sortByColumn_;
  }
  TPlainSortFields(const TPlainSortFields&) = delete;
  TPlainSortFields& operator=(const TPlainSortFields&) = delete;

 private:
  TMailListUtils& engine_;
  bool multiColumn_, sortByDomain_, keepHeaders_;
  uint8_t duplicateMode_;
  int sortByColumn_;
};

}  // namespace brenvik
