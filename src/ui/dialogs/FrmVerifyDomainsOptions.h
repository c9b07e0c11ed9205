// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui {
class FrmVerifyDomainsOptions;
}

namespace brenvik {

// The additional options of Verify Domains as the page stores them: name=value lines plus the
// DNS server and bind address lists (one entry a line).
struct TVerifyDomainsOptionValues {
  bool UseTable = true;
  QString TableFile = QStringLiteral("ip2cntrs.txt");
  bool Whois = false;
  QString WhoisServer;  // empty: the built-in default
  int DnsTimeout = 5;   // seconds
  int DnsRetries = 2;   // 0..10
  bool CustomDNS = false;
  int ConnectPort = 25;
  bool IPRotation = false;
  QStringList DnsServers, BindAddresses;

  // Missing keys keep their defaults; numbers out of range are brought into it.
  static TVerifyDomainsOptionValues Read(const QString& options, const QString& dns, const QString& ip);
  QString OptionsText() const;
  QString DnsText() const { return DnsServers.join('\n'); }
  QString IPText() const { return BindAddresses.join('\n'); }
  QString EffectiveWhoisServer() const;
};

// The "Verify Domains Options" dialog. Values go back to the caller only through Values()
// after the dialog was accepted with OK.
class TFrmVerifyDomainsOptions : public QDialog {
  Q_OBJECT
 public:
  TFrmVerifyDomainsOptions(const TVerifyDomainsOptionValues& values, QWidget* parent = nullptr);
  ~TFrmVerifyDomainsOptions() override;

  TVerifyDomainsOptionValues Values() const;

  // The system's DNS servers (resolv.conf, IPv4, not 0.0.0.0).
  static QStringList SystemDnsServers();
  // The computer's own IPv4 addresses except 127.0.0.1 and 0.0.0.0.
  static QStringList OwnIPv4Addresses();

 private:
  std::unique_ptr<Ui::FrmVerifyDomainsOptions> ui_;
};

}  // namespace brenvik
