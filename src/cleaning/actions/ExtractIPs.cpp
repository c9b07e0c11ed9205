// SPDX-License-Identifier: GPL-3.0-or-later
// The Extract IPs action: dotted IPv4 addresses found in any text, one per line.
#include "cleaning/IpExtractor.h"
#include "cleaning/actions/ItemExtraction.h"
#include "engine/MailListUtils.h"

namespace brenvik {

void TMailListUtils::ExtractIPs(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Extract IPs", [&]() -> std::string {
    TItemExtractionRun run(*this);
    TIpExtractor scanner(run, Extract.FirstIpOnly, MaxLineLength);
    run.Extract(scanner);
    return run.Finish();
  });
}

}  // namespace brenvik
