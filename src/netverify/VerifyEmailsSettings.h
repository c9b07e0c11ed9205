// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "engine/FileOps.h"
#include "shared/KaruExtSMTPRequest.h"
#include "shared/KaruText.h"

namespace brenvik {

// The options of "Verify Emails" that the page fills before a start. The input files are the
// engine's InputFiles, the file for good lines its OutputFile; both output names may hold
// "{srcnum}" (the input's number from 1).
struct TVerifyEmailsSettings {
  TLineList DNSServers;
  TLineList FromAddresses;  // sender entries: address[:domain[:proxy]] or address::proxy
  TLineList HeloDomains;
  TLineList SocksProxies;   // empty: direct connections
  TSMTPHeloType HeloType = heloLocalDomain;
  int32_t ParallelSessions = 1;  // checks running at once
  int32_t TimeoutConnect = 15;   // seconds
  int32_t TimeoutIdle = 15;      // seconds
  bool OutSMTPLog = false;
  bool LogProxyUsage = false;
  bool OutFailReason = false;
  TFileName FailedFile;  // empty: failed lines are dropped
};

}  // namespace brenvik
