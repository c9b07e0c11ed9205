// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtSMTPCli.h"

#include <asio/post.hpp>

#include "extension/AsyncChecker.h"
#include "extension/ErrorText.h"
#include "extension/KaruExtImpl.h"
#include "shared/KaruText.h"

namespace brenvik {

namespace {

// The entry's parts between ":" (at most `limit`; the last one keeps any further ":").
std::vector<std::string_view> SplitColons(std::string_view entry, size_t limit) {
  // The parts come back as views into `entry`, so they are only valid while the caller's text
  // lives. There is always at least one part: an empty entry gives one empty part, so callers may
  // read parts[0] without a check. Example: "a:b:c:d" with limit 3 gives "a", "b" and "c:d".
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < limit) {
    const size_t colon = entry.find(':');
    if (colon == std::string_view::npos) break;
    parts.push_back(entry.substr(0, colon));
    entry.remove_prefix(colon + 1);
  }
  parts.push_back(entry);
  return parts;
}

// Only the first "@" splits, so "a@b@c" gives the domain "b@c". An address without "@" throws,
// which Guarded turns into a failed check.
std::string DomainOf(std::string_view address) {
  const size_t at = address.find('@');
  if (at == std::string_view::npos) throw EKaruExtError("Bad from address");
  return std::string(address.substr(at + 1));
}

// Relies on the order of TSMTPHeloType: every type declared up to heloFromDomain sends HELO, every
// later one sends EHLO.
bool IsHelo(TSMTPHeloType type) {
  return type <= heloFromDomain;
}

}  // namespace

TSenderEntry SplitSenderEntry(std::string_view entry) {
  const auto parts = SplitColons(entry, 3);
  TSenderEntry sender;
  sender.Address = std::string(parts[0]);
  if (parts.size() == 1) {
    sender.Domain = DomainOf(parts[0]);
  } else if (parts.size() == 2) {
    sender.Domain = std::string(parts[1]);
  } else {
    sender.Domain = parts[1].empty() ? DomainOf(parts[0]) : std::string(parts[1]);
    sender.Proxy = std::string(parts[2]);
    sender.HasProxy = true;
  }
  return sender;
}

// The limit of five keeps anything after a fourth ":" in a part that is never read. Example:
// "p:99999" throws "Bad proxy port", while "p:" keeps TSocksProxy's own port.
TSocksProxy ParseProxyEntry(std::string_view entry) {
  const auto parts = SplitColons(entry, 5);
  TSocksProxy proxy;
  proxy.Server = std::string(parts[0]);
  if (parts.size() > 1 && !parts[1].empty()) {
    int32_t port = 0;
    if (!ParseInt32(parts[1], port) || port < 1 || port > 65535) throw EKaruExtError("Bad proxy port");
    proxy.Port = static_cast<uint16_t>(port);
  }
  if (parts.size() > 2) proxy.User = std::string(parts[2]);
  if (parts.size() > 3) proxy.Password = std::string(parts[3]);
  return proxy;
}

// An entry with no password, or an empty one, is returned unchanged. Example: "h:1080:u:pw"
// becomes "h:1080:u:***".
std::string MaskedProxyEntry(std::string_view entry) {
  const auto parts = SplitColons(entry, 5);
  if (parts.size() < 4 || parts[3].empty()) return std::string(entry);
  // Everything from the password on is hidden: a fifth part is ignored anyway.
  std::string masked;
  // Server, port and user are copied back, each followed by the ":" that came after it.
  for (size_t i = 0; i < 3; ++i) masked.append(parts[i]).append(":");
  return masked + "***";
}

// The DNS query and the SMTP client are built on the io_context returned by ThreadIoContext(), so
// all of this check's events are handled there.
TKaruExtSMTPCli::TKaruExtSMTPCli(TKaruExtImpl* owner, std::u16string srcLine, std::string email)
    : TKaruExtCli(owner, std::move(srcLine)),
      Email(std::move(email)),
      context_(ThreadIoContext()),
      DNSQuery(*context_),
      SMTPCli(TKaruSMTPCli::Create(*context_)) {
  // Deferred copies the same two time-outs again onto each replacement client.
  SMTPCli->TimeoutConnect = owner->FSMTPRequest.TimeoutConnect;
  SMTPCli->TimeoutIdle = owner->FSMTPRequest.TimeoutIdle;
}

const TKaruExtSMTPRequest& TKaruExtSMTPCli::Settings() const {
  return Owner()->FSMTPRequest;
}
const TKaruExtSMTPPolicy& TKaruExtSMTPCli::Policy() const {
  return Owner()->FSMTPPolicy;
}

// Owner() is tested because this also runs from paths that may not have an owner (see LeaveMX and
// AbandonProbe).
void TKaruExtSMTPCli::LogLine(const std::string& text) const {
  if (Owner() && Settings().OutSMTPLog) Owner()->Log(text);
}

// Any exception from a step ends the check through FailWithException instead of escaping into the
// caller or an asio handler; EKaruExtError from a bad sender entry or proxy port takes this path.
template <class TBody>
void TKaruExtSMTPCli::Guarded(TBody&& body) {
  try {
    body();
  } catch (...) {
    FailWithException(std::current_exception());
  }
}

void TKaruExtSMTPCli::BindClient() {
  // Events reach the check only while it exists; a completed check ignores them.
  const std::weak_ptr<TKaruExtTask> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<TKaruExtSMTPCli>(weak.lock()); };
  // These two lambdas capture `this`, but they touch it only after the weak lock succeeds, so
  // events for a check that is gone are dropped.
  SMTPCli->OnCommand = [this, self](const std::string& command) {
    if (const auto alive = self()) LogLine("[" + Email + "] >> " + command);
  };
  SMTPCli->OnResponse = [this, self](const std::string& line) {
    if (const auto alive = self()) LogLine("[" + Email + "] << " + line);
  };
  SMTPCli->OnRequestDone = [self](TSmtpRequest request, int32_t error) {
    if (const auto alive = self()) alive->OnRequestDone(request, error);
  };
  SMTPCli->OnSocketTimeout = [self](TSocketTimeout kind) {
    if (const auto alive = self()) alive->OnSocketTimeout(kind);
  };
}

// SMTPStep is set before anything can throw, so a failure while the sender entry is read is
// recorded at the MX query step. The entry is parsed before any network work starts. When the
// entry has a proxy part, that part wins, even when it is empty; otherwise the setting's SOCKS
// proxy is used.
void TKaruExtSMTPCli::Start(const std::string& domain) {
  SMTPStep = smtpStepMXQuery;
  Guarded([&] {
    Domain = domain;
    auto& settings = Owner()->FSMTPRequest;
    TSenderEntry sender = SplitSenderEntry(settings.GetFromAddress());
    FromEmail = std::move(sender.Address);
    FromDomain = std::move(sender.Domain);
    Proxy = sender.HasProxy ? std::move(sender.Proxy) : settings.GetSocksProxy();

    BindClient();
    const std::weak_ptr<TKaruExtTask> weak = weak_from_this();
    DNSQuery.Send(Owner()->FDNSRequest.GetDNSServer(), Domain, kDnsTypeMX,
                  [weak](int32_t error, const TDnsMessage& answer) {
                    if (const auto alive = std::static_pointer_cast<TKaruExtSMTPCli>(weak.lock()))
                      alive->OnMXAnswer(error, answer);
                  });
  });
}

// The first MX record in answer order is used, whatever its preference. A DNS error keeps MX
// empty, so the log line shows "ERROR" and the code.
void TKaruExtSMTPCli::OnMXAnswer(int32_t error, const TDnsMessage& answer) {
  if (Completed()) return;
  Guarded([&] {
    if (error == 0) {
      for (const TDnsRecord& record : answer.Answers) {
        if (record.Type == kDnsTypeMX) {
          MX = record.Target;
          break;
        }
      }
    }
    const std::string status = error != 0 ? "ERROR " + std::to_string(error) : MX.empty() ? "Empty" : MX;
    LogLine("[" + Email + "] MX lookup (" + Domain + "): " + status);
    // No MX host: the check ends with "Unknown error"; the domain's own address is not tried.
    NextStep(error == 0 && !MX.empty());
  });
}

// Each finished step calls this with its outcome, and any false goes to Failed. Example with
// heloIP: MX query, Connect, GetIP, Helo, MailFrom, RcptTo, then Accepted. The catch-all probe
// continues to QUIT or Finish, and a finished QUIT falls through to default.
void TKaruExtSMTPCli::NextStep(bool ok) {
  if (Completed()) return;
  if (!ok) return Failed();
  const TSMTPHeloType helo = Settings().HeloType;
  switch (SMTPStep) {
    case smtpStepMXQuery:
      return Connect();
    case smtpStepConnect:
      return RunStep(helo == heloIP || helo == ehloIP ? smtpStepGetIP : smtpStepHelo);
    case smtpStepGetIP:
      return RunStep(smtpStepHelo);
    case smtpStepHelo:
      return RunStep(smtpStepMailFrom);
    case smtpStepMailFrom:
      return RunStep(smtpStepRcptTo);
    case smtpStepRcptTo:
      return Accepted();
    case smtpStepCatchAllProbe:
      if (Settings().Quit) return RunStep(smtpStepQuit);
      return Finish();
    default:
      return Finish();
  }
}

// When no session slot is free, the check waits: Poll calls EnterMX again after each pump.
void TKaruExtSMTPCli::Connect() {
  if (!EnterMX()) {
    wait_ = TWait::MX;  // Poll goes on once the host has a free session
    return;
  }
  RunStep(smtpStepConnect);
}

// A limit of 0 or less means no cap. holdsMX_ makes a repeated call keep the one slot already
// taken instead of taking another.
bool TKaruExtSMTPCli::EnterMX() {
  const int32_t limit = Policy().MXSessions;
  if (limit <= 0 || holdsMX_) return true;
  holdsMX_ = Owner()->FMXGate.TryEnter(MX, limit, TClock::now());
  return holdsMX_;
}

// The flag is cleared first, so a second call does nothing and FMXGate.Leave runs at most once per
// slot.
void TKaruExtSMTPCli::LeaveMX() noexcept {
  if (!holdsMX_) return;
  holdsMX_ = false;
  if (Owner()) Owner()->FMXGate.Leave(MX);
}

// After a stop, a check that waits for a catch-all answer has already been accepted, so it is
// reported. Retry and MX waits are dropped unreported. Otherwise a catch-all wait ends only
// through its cache callback, and a retry waits until retryAt_. Both then still need a free MX
// slot before reconnecting.
void TKaruExtSMTPCli::Poll(TClock::time_point now, bool terminated) {
  if (Completed() || wait_ == TWait::None) return;
  if (terminated) {
    const bool decided = wait_ == TWait::CatchAll;
    wait_ = TWait::None;
    if (decided) return Complete();
    Discard();
    if (Owner()) Owner()->RemoveCli(this);
    return;
  }
  if (wait_ == TWait::CatchAll || (wait_ == TWait::Retry && now < retryAt_)) return;
  if (!EnterMX()) {
    wait_ = TWait::MX;
    return;
  }
  wait_ = TWait::None;
  RestartClock();
  RunStep(smtpStepConnect);
}

// A temporary failure can be turned into a retry. A failing QUIT goes through Finish, which keeps
// the accepted result and may still park the check for the catch-all answer.
void TKaruExtSMTPCli::Failed() {
  if (Deferred()) return;
  if (SMTPStep == smtpStepQuit) return Finish();  // a failing QUIT keeps the result
  Complete();
}

// Example with RetryCount 2: the first two temporary failures are retried and the third completes
// the check. A negative RetryDelay counts as 0. attempts_ is never reset. VerifyErrorCode goes
// back to -1, so the next attempt's first failure is recorded again, and CloseConnections frees
// the MX slot before the wait.
bool TKaruExtSMTPCli::Deferred() {
  const int32_t retries = Policy().RetryCount;
  if (!temporary_ || attempts_ >= retries || Owner()->Terminated()) return false;
  ++attempts_;
  temporary_ = false;
  const int32_t delay = std::max(Policy().RetryDelay, 0);
  LogLine("[" + Email + "] Temporary failure, retry " + std::to_string(attempts_) + " of " +
          std::to_string(retries) + " in " + std::to_string(delay) + " s: " + VerifyErrorMessage);
  CloseConnections();
  // A fresh client for the next attempt: the old one has forgotten its events.
  SMTPCli = TKaruSMTPCli::Create(*context_);
  SMTPCli->TimeoutConnect = Settings().TimeoutConnect;
  SMTPCli->TimeoutIdle = Settings().TimeoutIdle;
  BindClient();
  VerifyErrorCode = -1;
  VerifyErrorMessage = "Unknown error";
  retryAt_ = TClock::now() + std::chrono::seconds(delay);
  wait_ = TWait::Retry;
  return true;
}

// This runs only for an accepted address while catch-all checking is on. With an Unknown state
// this check probes the domain itself. With Probing it goes on but parks in Finish. A known state
// is applied at once.
void TKaruExtSMTPCli::Accepted() {
  if (Policy().CatchAll && VerifyErrorCode == 0) {
    TCatchAllCache& cache = Owner()->FCatchAll;
    switch (const TCatchAll state = cache.State(Domain)) {
      case TCatchAll::Unknown:
        cache.BeginProbe(Domain);
        probing_ = true;
        return RunStep(smtpStepCatchAllProbe);
      case TCatchAll::Probing:
        awaitProbe_ = true;
        break;
      default:
        ApplyCatchAll(state);
    }
  }
  if (Settings().Quit) return RunStep(smtpStepQuit);
  Finish();
}

// Parking needs both a probe in progress and a result that is still accepted; a refused address
// completes at once.
void TKaruExtSMTPCli::Finish() {
  if (awaitProbe_ && VerifyErrorCode == 0) return Park();
  Complete();
}

// The connection and the MX slot are released before waiting, so a parked check holds no session.
// AddWaiter returns false when the probe has already ended, and then the cached state decides at
// once.
void TKaruExtSMTPCli::Park() {
  CloseConnections();
  const std::weak_ptr<TKaruExtTask> weak = weak_from_this();
  const bool waiting = Owner()->FCatchAll.AddWaiter(Domain, [weak](TCatchAll state) {
    const auto alive = std::static_pointer_cast<TKaruExtSMTPCli>(weak.lock());
    if (!alive || alive->Completed() || alive->wait_ != TWait::CatchAll) return;
    alive->wait_ = TWait::None;
    alive->ApplyCatchAll(state);
    alive->Complete();
  });
  if (waiting) {
    wait_ = TWait::CatchAll;
    return;
  }
  ApplyCatchAll(Owner()->FCatchAll.State(Domain));  // the probe ended in the meantime
  Complete();
}

// Only an accepted result (code 0) becomes kVerifyCatchAll; refused or failed results keep their
// code.
void TKaruExtSMTPCli::ApplyCatchAll(TCatchAll state) {
  if (state != TCatchAll::Yes || VerifyErrorCode != 0) return;
  VerifyErrorCode = kVerifyCatchAll;
  VerifyErrorMessage = "catch-all";
}

// Example: a 450 greylisting reply gives Unknown, and EndProbe gets nullopt. A 550 reply gives No.
// The waiters are posted to the io_context rather than called here, so they run after this handler
// returns. probing_ is cleared first, so a later CloseConnections does not end the probe a second
// time.
void TKaruExtSMTPCli::OnProbeDone(int32_t error, const std::string& reply) {
  // Accepted: any mailbox is; refused for good: the domain checks its mailboxes; anything
  // else (greylisting, a lost connection) tells nothing, and a later address asks again.
  std::optional<bool> catchAll;
  if (error == 0)
    catchAll = true;
  else if (error >= 500 && error <= 599)
    catchAll = false;
  const TCatchAll state = !catchAll ? TCatchAll::Unknown : *catchAll ? TCatchAll::Yes : TCatchAll::No;
  LogLine("[" + Email + "] Catch-all (" + Domain + "): " +
          (!catchAll   ? "unknown, " + reply
           : *catchAll ? "yes"
                       : "no"));
  probing_ = false;
  ApplyCatchAll(state);
  for (auto& waiter : Owner()->FCatchAll.EndProbe(Domain, catchAll))
    asio::post(*context_, [waiter = std::move(waiter), state] { waiter(state); });
  NextStep(true);
}

// This runs when a probing check is closed: waiting checks get Unknown. Exceptions are swallowed
// because the method is noexcept.
void TKaruExtSMTPCli::AbandonProbe() noexcept {
  if (!probing_) return;
  probing_ = false;
  if (!Owner()) return;
  try {
    for (auto& waiter : Owner()->FCatchAll.EndProbe(Domain, std::nullopt))
      asio::post(*context_, [waiter = std::move(waiter)] { waiter(TCatchAll::Unknown); });
  } catch (...) {
  }
}

// A reply that the policy marks as blocking pauses the whole MX host for BlockPause seconds (0
// when negative). The log line is written only when Pause returns true.
void TKaruExtSMTPCli::NoteBlockReply(int32_t error, const std::string& reply) {
  if (!Policy().IsBlockReply(error, reply)) return;
  const int32_t pause = std::max(Policy().BlockPause, 0);
  if (Owner()->FMXGate.Pause(MX, std::chrono::seconds(pause), TClock::now()))
    Owner()->Log("MX " + MX + " paused for " + std::to_string(pause) + " s after: " + OneLineText(reply));
}

// SMTPStep is set before the request starts, so OnRequestDone and NextStep know which step the
// reply belongs to.
void TKaruExtSMTPCli::RunStep(TSMTPStep step) {
  SMTPStep = step;
  Guarded([&] { DoStep(step); });
}

void TKaruExtSMTPCli::DoStep(TSMTPStep step) {
  switch (step) {
    case smtpStepConnect:
      SMTPCli->Host = MX;
      // The proxy is cleared when there is none, so the client connects straight to the MX host.
      if (Proxy.empty()) {
        SMTPCli->Socks = TSocksProxy{};
      } else {
        SMTPCli->Socks = ParseProxyEntry(Proxy);
        // The entry may carry a password: the log never shows it.
        if (Settings().LogProxyUsage)
          Owner()->Log("[" + Email + "] Using SOCKS5 proxy " + MaskedProxyEntry(Proxy));
      }
      SMTPCli->Connect();
      break;
    // This step is synchronous. A failed address lookup is only logged; the greeting still goes on
    // with an empty address in brackets.
    case smtpStepGetIP: {
      localIP_.clear();
      const int32_t error = SMTPCli->LocalAddress(localIP_);
      if (error != 0) {
        localIP_.clear();
        LogLine("[" + Email + "] GetSockName failed with error " + std::to_string(error));
      }
      NextStep(true);
      break;
    }
    case smtpStepHelo:
      SMTPCli->SignOn = HeloSignOn();
      if (IsHelo(Settings().HeloType))
        SMTPCli->Helo();
      else
        SMTPCli->Ehlo();
      break;
    case smtpStepMailFrom:
      SMTPCli->FromName = FromEmail;
      SMTPCli->MailFrom();
      break;
    case smtpStepRcptTo:
      SMTPCli->RcptName = {Email};
      SMTPCli->RcptTo();
      break;
    case smtpStepQuit:
      SMTPCli->Quit();
      break;
    // The probe is sent on the same connection, after the real recipient was accepted, with the
    // cache's made-up local part at the same domain.
    case smtpStepCatchAllProbe:
      SMTPCli->RcptName = {Owner()->FCatchAll.ProbeLocalPart() + "@" + Domain};
      SMTPCli->RcptTo();
      break;
    default:
      Complete();
  }
}

// An empty sign-on makes the client use the local host name.
std::string TKaruExtSMTPCli::HeloSignOn() {
  switch (Settings().HeloType) {
    case heloIP:
    case ehloIP:
      return "[" + localIP_ + "]";
    case heloCustom:
    case ehloCustom:
      return Owner()->FSMTPRequest.GetHeloDomain();
    case heloFromDomain:
    case ehloFromDomain:
      return FromDomain;
    default:
      return std::string();  // the client sends the local host name
  }
}

// The order matters: temporary_ reads VerifyErrorCode before this reply is recorded, so only a
// first failure can be temporary. Example: RCPT TO answered 450 gives temporary_ true and -4, or
// -5 when the reply matches a no-mailbox pattern; NextStep(false) then reaches Deferred. MAIL FROM
// answered 451 records 451 and is retried only when it is a blocking reply.
void TKaruExtSMTPCli::OnRequestDone(TSmtpRequest request, int32_t error) {
  if (Completed()) return;
  Guarded([&] {
    const std::string& reply = SMTPCli->LastResponse();
    std::string detail;
    if (request == smtpConnect) {
      detail = " [" + SMTPCli->Host + "]";
    } else if (request == smtpMailFrom) {
      detail = " [" + SMTPCli->FromName + "]";
    } else if (request == smtpRcptTo) {
      std::string list;
      for (const auto& name : SMTPCli->RcptName) list += (list.empty() ? "" : ",") + name;
      detail = " [" + list + "]";
    }
    LogLine("[" + Email + "] " + SmtpRequestName(request) + detail + ": " +
            (error == 0 ? reply : "ERROR " + std::to_string(error)));
    if (SMTPStep == smtpStepCatchAllProbe) return OnProbeDone(error, reply);
    NoteBlockReply(error, reply);
    const bool temporaryReply =
        (request == smtpConnect || request == smtpRcptTo) && error >= 400 && error <= 499;
    temporary_ =
        error != 0 && VerifyErrorCode == -1 && (temporaryReply || Policy().IsBlockReply(error, reply));

    // Only the first failure counts: a failing QUIT does not spoil an accepted recipient.
    if (request == smtpRcptTo && error == 0) {
      VerifyErrorCode = 0;
      VerifyErrorMessage = "No error";
    } else if (error != 0 && VerifyErrorCode == -1) {
      if (request == smtpRcptTo)
        VerifyErrorCode = Settings().IsNoMailbox(reply) ? -5 : -4;
      else
        VerifyErrorCode = error;
      VerifyErrorMessage = reply;
    }
    NextStep(error == 0);
  });
}

// The code 10060 is set before Abort, so the abort's own error does not replace it. Since
// VerifyErrorCode is then no longer -1, temporary_ stays false and the time-out is never retried.
// During a probe, the abort ends the probe through OnProbeDone.
void TKaruExtSMTPCli::OnSocketTimeout(TSocketTimeout kind) {
  if (Completed()) return;
  const char* text = kind == TSocketTimeout::Connect ? "Connect timeout" : "Idle timeout";
  // A probe that times out tells nothing about the domain; the address stays accepted.
  if (SMTPStep != smtpStepCatchAllProbe) {
    VerifyErrorCode = 10060;
    VerifyErrorMessage = text;
  }
  LogLine("[" + Email + "] " + text);
  SMTPCli->Abort();  // its request ends with an error, which completes the check
}

// Teardown order: cancel the DNS query, close the client (which also drops its event handlers),
// free the MX slot, then release anyone waiting on this check's probe.
void TKaruExtSMTPCli::CloseConnections() noexcept {
  DNSQuery.Cancel();
  SMTPCli->Close();
  LeaveMX();
  AbandonProbe();
}

}  // namespace brenvik
