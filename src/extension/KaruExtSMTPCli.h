// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <asio/io_context.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "extension/CatchAllCache.h"
#include "extension/DnsQuery.h"
#include "extension/KaruExtCli.h"
#include "extension/KaruSMTPCli.h"
#include "shared/KaruExtSMTPPolicy.h"
#include "shared/KaruExtSMTPRequest.h"

namespace brenvik {

enum TSMTPStep {
  smtpStepInitialized,
  smtpStepMXQuery,
  smtpStepConnect,
  smtpStepGetIP,
  smtpStepHelo,
  smtpStepMailFrom,
  smtpStepRcptTo,
  smtpStepQuit,
  smtpStepDone,
  smtpStepCatchAllProbe  // a second RCPT TO with a made-up mailbox of the same domain
};

// One sender entry split into its parts: "address", "address:domain", "address:domain:proxy"
// or "address::proxy". The domain comes from the address (after its first "@") when the entry
// has no ":" or an empty part between two ":"; with one ":" it is the rest of the entry.
struct TSenderEntry {
  std::string Address;
  std::string Domain;
  std::string Proxy;
  bool HasProxy = false;  // two ":" or more: Proxy is the entry's own (possibly empty)
};
// Raises EKaruExtError("Bad from address") when the domain must come from an address without
// "@" (an empty entry included).
TSenderEntry SplitSenderEntry(std::string_view entry);

// A proxy entry server[:port[:user[:password]]] (anything after a fourth ":" is ignored). A
// missing or empty port means 1080. Raises EKaruExtError for a port that is not 1..65535.
TSocksProxy ParseProxyEntry(std::string_view entry);
// The entry as it may be shown in a log: a password is replaced by "***".
std::string MaskedProxyEntry(std::string_view entry);

// One mailbox check: MX lookup of the address's domain through the DNS rotation, connection to
// the first MX host (directly or through a SOCKS5 proxy), greeting, MAIL FROM with the next
// sender entry, RCPT TO with the address, optionally QUIT. The first failure decides the
// result; a refused recipient is -5 when the reply matches a no-mailbox expression, else -4.
class TKaruExtSMTPCli final : public TKaruExtCli {
 public:
  TKaruExtSMTPCli(TKaruExtImpl* owner, std::u16string srcLine, std::string email);

  // Takes the next sender entry and DNS server and sends the MX query for `domain`. Errors end
  // the check through FailWithException (reported once, -3).
  void Start(const std::string& domain);

  void NextStep(bool ok) override;
  void SetDoneStep() override { SMTPStep = smtpStepDone; }
  bool Waiting() const noexcept override { return wait_ != TWait::None; }
  // Called after every pump while the run's policy is in force: a check waiting for its
  // retry or for a free session of its MX host goes on when it may. After a stop the waiting
  // check ends: one that waits for a catch-all answer reports its result, the others are
  // dropped unreported (their lines were never decided).
  void Poll(TClock::time_point now, bool terminated);

  TSMTPStep SMTPStep = smtpStepInitialized;
  const std::string Email;
  std::string Domain;
  std::string FromEmail;
  std::string FromDomain;
  std::string Proxy;
  std::string MX;

 protected:
  void CloseConnections() noexcept override;

 private:
  const TKaruExtSMTPRequest& Settings() const;
  const TKaruExtSMTPPolicy& Policy() const;
  void LogLine(const std::string& text) const;  // with OutSMTPLog only
  void BindClient();
  void Connect();
  bool EnterMX();
  void LeaveMX() noexcept;
  void Failed();
  bool Deferred();
  void Accepted();
  void Finish();
  void Park();
  void ApplyCatchAll(TCatchAll state);
  void OnProbeDone(int32_t error, const std::string& reply);
  void AbandonProbe() noexcept;
  void NoteBlockReply(int32_t error, const std::string& reply);
  void RunStep(TSMTPStep step);
  void DoStep(TSMTPStep step);
  void OnMXAnswer(int32_t error, const TDnsMessage& answer);
  void OnRequestDone(TSmtpRequest request, int32_t error);
  void OnSocketTimeout(TSocketTimeout kind);
  std::string HeloSignOn();
  template <class TBody>
  void Guarded(TBody&& body);

  std::shared_ptr<asio::io_context> context_;  // declared first: outlives the sockets below
  TDnsQuery DNSQuery;
  std::shared_ptr<TKaruSMTPCli> SMTPCli;
  std::string localIP_;

  // The run's policy at work: what the check waits for, its retries, its MX session slot and
  // its part in the catch-all probe of its domain.
  enum class TWait { None, Retry, MX, CatchAll };
  TWait wait_ = TWait::None;
  TClock::time_point retryAt_{};
  int32_t attempts_ = 0;
  bool temporary_ = false;  // the failure just recorded may go away if tried later
  bool holdsMX_ = false;
  bool probing_ = false;     // this check probes its domain
  bool awaitProbe_ = false;  // accepted while another check probes the domain
};

}  // namespace brenvik
