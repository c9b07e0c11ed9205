// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One domain check pass: the checking threads over one file of domains into a good and a bad
// work file.

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileOps.h"
#include "netverify/DomainChecker.h"

namespace brenvik {

class TMailListUtils;

// The system's DNS servers: the "nameserver" lines of `resolvConf` with an IPv4 address other
// than 0.0.0.0, in file order.
std::vector<std::string> SystemDnsServers(const TFileName& resolvConf = "/etc/resolv.conf");

// The IPv4 addresses of `texts` in host order; texts that are no address are left out.
std::vector<uint32_t> ParseAddressList(const std::vector<std::string>& texts);

class TDomainCheckPass {
 public:
  // `params` must hold the DNS servers (raises "You must specify at least one DNS address."
  // when empty at Run); `threads` is clamped to 1..1000.
  TDomainCheckPass(TMailListUtils& engine, const TDomainCheckParams& params, int threads);

  // Checks the domains of `domainFile` (deleted afterwards unless `keepDomainFile`) into the
  // work files TempDir/`goodPrefix`<thread id> and TempDir/`badPrefix`<thread id>, which are
  // returned; with params.SortResolved the good lines are sorted by their resolved lists.
  // Returns false after a stop (the work files are then deleted); the first error of a
  // checking thread is raised (work files deleted too).
  bool Run(const TFileName& domainFile, bool keepDomainFile, std::string_view goodPrefix,
           std::string_view badPrefix);

  const TFileName& GoodWork() const noexcept { return goodWork_; }
  const TFileName& BadWork() const noexcept { return badWork_; }

 private:
  bool CheckAll(const TFileName& domainFile);

  TMailListUtils& engine_;
  const TDomainCheckParams& params_;
  int threads_;
  TFileName goodWork_, badWork_;
};

// Sorts `file` in place by the text after each line's first "," (lines with such text first,
// equal texts in file order). Returns false when stopped.
bool SortByResolvedList(TMailListUtils& engine, const TFileName& file);

}  // namespace brenvik
