// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/PageCatalogue.h"

#include "ui/pages/APICallFrame.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/AutoFrame.h"
#include "ui/pages/BuildListFrame.h"
#include "ui/pages/CleanFrame.h"
#include "ui/pages/CorrelatedDataFrame.h"
#include "ui/pages/CountFrame.h"
#include "ui/pages/DataAppendFrame.h"
#include "ui/pages/DomainVerifyFrame.h"
#include "ui/pages/ExtractDomainsFrame.h"
#include "ui/pages/ExtractIPsFrame.h"
#include "ui/pages/FilterFrame.h"
#include "ui/pages/JoinListsFrame.h"
#include "ui/pages/MergeFrame.h"
#include "ui/pages/MiscUtilitiesFrame.h"
#include "ui/pages/NewCountFrame.h"
#include "ui/pages/RandomizeFrame.h"
#include "ui/pages/RemoveFrame.h"
#include "ui/pages/SampleFrame.h"
#include "ui/pages/SeedFrame.h"
#include "ui/pages/SeparateFrame.h"
#include "ui/pages/SortFrame.h"
#include "ui/pages/SplitFrame.h"
#include "ui/pages/SystemActionFrame.h"
#include "ui/pages/VerifyEmailsFrame.h"

namespace brenvik {

void RegisterPages() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  auto& catalogue = TFrameCatalogue::Instance();
  // The catalogue order is the action bar's order; pages not built yet keep their place in this
  // list once they come: Extract And Clean, Extract Domains, Extract IPs, Merge E-Mail Lists,
  // Remove Addresses, Filter Addresses, Make Sample, Separate Emails, Seed Addresses, Count
  // Addresses, New Count Addresses, Split File, Join Lists, Build E-Mail List, Randomize Lists,
  // Sort Lists, Misc. Utilities, Verify Domains, Verify Emails, Append Data, Correlated Data,
  // Test API, System Actions, Automation.
  catalogue.AddFrameClass(TCleanFrame::FrameClass());
  catalogue.AddFrameClass(TExtractDomainsFrame::FrameClass());
  catalogue.AddFrameClass(TExtractIPsFrame::FrameClass());
  catalogue.AddFrameClass(TMergeFrame::FrameClass());
  catalogue.AddFrameClass(TRemoveFrame::FrameClass());
  catalogue.AddFrameClass(TFilterFrame::FrameClass());
  catalogue.AddFrameClass(TSampleFrame::FrameClass());
  catalogue.AddFrameClass(TSeparateFrame::FrameClass());
  catalogue.AddFrameClass(TSeedFrame::FrameClass());
  catalogue.AddFrameClass(TCountFrame::FrameClass());
  catalogue.AddFrameClass(TNewCountFrame::FrameClass());
  catalogue.AddFrameClass(TSplitFrame::FrameClass());
  catalogue.AddFrameClass(TJoinListsFrame::FrameClass());
  catalogue.AddFrameClass(TListBuildFrame::FrameClass());
  catalogue.AddFrameClass(TRandomizeFrame::FrameClass());
  catalogue.AddFrameClass(TSortFrame::FrameClass());
  catalogue.AddFrameClass(TMiscUtilitiesFrame::FrameClass());
  catalogue.AddFrameClass(TDomainVerifyFrame::FrameClass());
  catalogue.AddFrameClass(TVerifyEmailsFrame::FrameClass());
  catalogue.AddFrameClass(TDataAppendFrame::FrameClass());
  catalogue.AddFrameClass(TCorrelatedDataFrame::FrameClass());
  catalogue.AddFrameClass(TAPICallFrame::FrameClass());
  catalogue.AddFrameClass(TSystemActionFrame::FrameClass());
  catalogue.AddFrameClass(TAutoFrame::FrameClass());
}

}  // namespace brenvik
