// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtSMTPCli.h"

#include "extension/AsyncChecker.h"
#include "extension/ErrorText.h"
#include "extension/KaruExtImpl.h"
#include "shared/KaruText.h"

namespace brenvik {

namespace {

// The entry's parts between ":" (at most `limit`; the last one keeps any further ":").
std::vector<std::string_view> SplitColons(std::string_view entry, size_t limit) {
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

std::string DomainOf(std::string_view address) {
  const size_t at = address.find('@');
  if (at == std::string_view::npos) throw EKaruExtError("Bad from address");
  return std::string(address.substr(at + 1));
}

bool IsHelo(TSMTPHeloType type) { return type <= heloFromDomain; }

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

std::string MaskedProxyEntry(std::string_view entry) {
  const auto parts = SplitColons(entry, 5);
  if (parts.size() < 4 || parts[3].empty()) return std::string(entry);
  // Everything from the password on is hidden: a fifth part is ignored anyway.
  std::string masked;
  for (size_t i = 0; i < 3; ++i) masked.append(parts[i]).append(":");
  return masked + "***";
}

TKaruExtSMTPCli::TKaruExtSMTPCli(TKaruExtImpl* owner, std::u16string srcLine, std::string email)
    : TKaruExtCli(owner, std::move(srcLine)),
      Email(std::move(email)),
      context_(ThreadIoContext()),
      DNSQuery(*context_),
      SMTPCli(TKaruSMTPCli::Create(*context_)) {
  SMTPCli->TimeoutConnect = owner->FSMTPRequest.TimeoutConnect;
  SMTPCli->TimeoutIdle = owner->FSMTPRequest.TimeoutIdle;
}

const TKaruExtSMTPRequest& TKaruExtSMTPCli::Settings() const { return Owner()->FSMTPRequest; }

void TKaruExtSMTPCli::LogLine(const std::string& text) const {
  if (Owner() && Settings().OutSMTPLog) Owner()->Log(text);
}

template <class TBody>
void TKaruExtSMTPCli::Guarded(TBody&& body) {
  try {
    body();
  } catch (...) {
    FailWithException(std::current_exception());
  }
}

void TKaruExtSMTPCli::Start(const std::string& domain) {
  SMTPStep = smtpStepMXQuery;
  Guarded([&] {
    Domain = domain;
    auto& settings = Owner()->FSMTPRequest;
    TSenderEntry sender = SplitSenderEntry(settings.GetFromAddress());
    FromEmail = std::move(sender.Address);
    FromDomain = std::move(sender.Domain);
    Proxy = sender.HasProxy ? std::move(sender.Proxy) : settings.GetSocksProxy();

    // Events reach the check only while it exists; a completed check ignores them.
    const std::weak_ptr<TKaruExtTask> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<TKaruExtSMTPCli>(weak.lock()); };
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
    DNSQuery.Send(Owner()->FDNSRequest.GetDNSServer(), Domain, kDnsTypeMX,
                  [self](int32_t error, const TDnsMessage& answer) {
                    if (const auto alive = self()) alive->OnMXAnswer(error, answer);
                  });
  });
}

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

void TKaruExtSMTPCli::NextStep(bool ok) {
  if (Completed()) return;
  if (!ok) {
    Complete();
    return;
  }
  const TSMTPHeloType helo = Settings().HeloType;
  switch (SMTPStep) {
    case smtpStepMXQuery: return RunStep(smtpStepConnect);
    case smtpStepConnect: return RunStep(helo == heloIP || helo == ehloIP ? smtpStepGetIP : smtpStepHelo);
    case smtpStepGetIP: return RunStep(smtpStepHelo);
    case smtpStepHelo: return RunStep(smtpStepMailFrom);
    case smtpStepMailFrom: return RunStep(smtpStepRcptTo);
    case smtpStepRcptTo:
      if (Settings().Quit) return RunStep(smtpStepQuit);
      return Complete();
    default: return Complete();
  }
}

void TKaruExtSMTPCli::RunStep(TSMTPStep step) {
  SMTPStep = step;
  Guarded([&] { DoStep(step); });
}

void TKaruExtSMTPCli::DoStep(TSMTPStep step) {
  switch (step) {
    case smtpStepConnect:
      SMTPCli->Host = MX;
      if (Proxy.empty()) {
        SMTPCli->Socks = TSocksProxy{};
      } else {
        SMTPCli->Socks = ParseProxyEntry(Proxy);
        // The entry may carry a password: the log never shows it.
        if (Settings().LogProxyUsage) Owner()->Log("[" + Email + "] Using SOCKS5 proxy " + MaskedProxyEntry(Proxy));
      }
      SMTPCli->Connect();
      break;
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
    default:
      Complete();
  }
}

std::string TKaruExtSMTPCli::HeloSignOn() {
  switch (Settings().HeloType) {
    case heloIP:
    case ehloIP: return "[" + localIP_ + "]";
    case heloCustom:
    case ehloCustom: return Owner()->FSMTPRequest.GetHeloDomain();
    case heloFromDomain:
    case ehloFromDomain: return FromDomain;
    default: return std::string();  // the client sends the local host name
  }
}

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

void TKaruExtSMTPCli::OnSocketTimeout(TSocketTimeout kind) {
  if (Completed()) return;
  const char* text = kind == TSocketTimeout::Connect ? "Connect timeout" : "Idle timeout";
  VerifyErrorCode = 10060;
  VerifyErrorMessage = text;
  LogLine("[" + Email + "] " + text);
  SMTPCli->Abort();  // its request ends with an error, which completes the check
}

void TKaruExtSMTPCli::CloseConnections() noexcept {
  DNSQuery.Cancel();
  SMTPCli->Close();
}

}  // namespace brenvik
