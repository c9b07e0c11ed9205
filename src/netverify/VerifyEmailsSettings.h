// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/FileOps.h"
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
  TLineList SocksProxies;  // empty: direct connections
  TSMTPHeloType HeloType = heloLocalDomain;
  int32_t ParallelSessions = 1;  // checks running at once
  int32_t TimeoutConnect = 15;   // seconds
  int32_t TimeoutIdle = 15;      // seconds
  bool OutSMTPLog = false;
  bool LogProxyUsage = false;
  bool OutFailReason = false;
  TFileName FailedFile;  // empty: failed lines are dropped

  // Switches for large lists; each is off by default, and with all of them off a run behaves
  // as described above. The numbers are the values once a switch is on.
  bool CatchAllCheck = false;   // probe every domain once with a made-up mailbox
  TFileName CatchAllFile;       // empty: accepted addresses of catch-all domains go with the good ones
  bool RetryTemporary = false;  // retry lines refused with 4xx (greylisting) within the run
  int32_t RetryDelay = 300;     // seconds before a retry
  int32_t RetryCount = 3;       // retries after the first attempt
  bool LimitPerMX = false;      // Parallel Sessions also per MX host; block replies pause the MX
  int32_t MXSessions = 5;
  int32_t BlockPause = 300;  // seconds an MX rests after a block reply
  TLineList BlockExpressions = {"blocked", "blocklist", "too many connections"};
  bool ContinuePrevious = false;  // skip lines already in the output, failed or catch-all file
  bool ShowRate = false;          // checks per second and time left after the sessions text
  bool SelfCheck = false;         // test outgoing port 25 before the first line
  std::string SelfCheckHost;      // host[:port]; empty: the first MX of the first domain
};

}  // namespace brenvik
