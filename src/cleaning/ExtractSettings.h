// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace brenvik {

// Options of Extract Domains and Extract IPs, set by their pages before a start.
struct TExtractSettings {
  bool Sort = true;               // sort the output at the end (DuplicateMode removes duplicates)
  bool EmailDomainsOnly = false;  // Extract Domains: only domains that follow an '@'
  bool SuppressWww = false;       // Extract Domains: drop a leading "www."
  bool SplitBySuffix = false;     // Extract Domains: file the domains by public suffix afterwards
  bool FirstIpOnly = false;       // Extract IPs: at most one address per line
};

}  // namespace brenvik
