// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmVerifyDomainsOptions.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "netverify/WhoisQuery.h"
#include "netverify/actions/DomainCheckPass.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui_FrmVerifyDomainsOptions.h"

namespace brenvik {

using namespace qtext;

namespace {

// Parses the trimmed text as an integer and clamps it to [low, high]. Text that is not an integer
// returns fallback unclamped. With 1..300, "500" gives 300, "0" gives 1 and "abc" gives fallback.
int NumberOr(const QString& text, int fallback, int low, int high) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::clamp(value, low, high) : fallback;
}

// Splits on LF, trims each line and drops blank ones. Order and duplicates are kept.
QStringList Entries(const QString& text) {
  QStringList entries;
  for (const QString& line : text.split('\n')) {
    const QString entry = line.trimmed();
    if (!entry.isEmpty()) entries << entry;
  }
  return entries;
}

// Writes flags as "1" or "0". Read treats only an exact "1" as true.
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// Starts from the struct's defaults. Each line is split at its first '=' and both sides are
// trimmed. Unknown keys are ignored, and a repeated key keeps its last value. A number that does
// not parse keeps the value already held.
TVerifyDomainsOptionValues TVerifyDomainsOptionValues::Read(const QString& options, const QString& dns,
                                                            const QString& ip) {
  TVerifyDomainsOptionValues values;
  for (const QString& line : options.split('\n')) {
    const int equals = line.indexOf('=');
    // equals is -1 when the line has no '=' and 0 when the key is empty; both lines are skipped.
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    // Any value other than "1", "true" included, turns the flag off.
    if (key == QLatin1String("IP2CountryDB"))
      values.UseTable = value == QLatin1String("1");
    else if (key == QLatin1String("IP2CountryDBFileName"))
      values.TableFile = value;
    else if (key == QLatin1String("WhoisLookup"))
      values.Whois = value == QLatin1String("1");
    else if (key == QLatin1String("WhoisServer"))
      values.WhoisServer = value;
    else if (key == QLatin1String("DNSTimeout"))
      values.DnsTimeout = NumberOr(value, values.DnsTimeout, 1, 300);
    else if (key == QLatin1String("DNSRetries"))
      values.DnsRetries = NumberOr(value, values.DnsRetries, 0, 10);
    else if (key == QLatin1String("CustomDNS"))
      values.CustomDNS = value == QLatin1String("1");
    else if (key == QLatin1String("ConnectPort"))
      values.ConnectPort = NumberOr(value, values.ConnectPort, 1, 65535);
    else if (key == QLatin1String("IPRotation"))
      values.IPRotation = value == QLatin1String("1");
  }
  // The DNS servers and bind addresses come from their own texts, not from the name=value lines.
  values.DnsServers = Entries(dns);
  values.BindAddresses = Entries(ip);
  return values;
}

// Writes all nine keys, one per line and LF-joined, under the same names Read looks for. The two
// lists are not part of this text; DnsText and IPText give them.
QString TVerifyDomainsOptionValues::OptionsText() const {
  QStringList lines;
  lines << QStringLiteral("IP2CountryDB=") + Flag(UseTable)
        << QStringLiteral("IP2CountryDBFileName=") + TableFile << QStringLiteral("WhoisLookup=") + Flag(Whois)
        << QStringLiteral("WhoisServer=") + WhoisServer
        << QStringLiteral("DNSTimeout=") + QString::number(DnsTimeout)
        << QStringLiteral("DNSRetries=") + QString::number(DnsRetries)
        << QStringLiteral("CustomDNS=") + Flag(CustomDNS)
        << QStringLiteral("ConnectPort=") + QString::number(ConnectPort)
        << QStringLiteral("IPRotation=") + Flag(IPRotation);
  return lines.join('\n');
}

// A blank WhoisServer becomes kDefaultWhoisServer; any other value is returned trimmed.
QString TVerifyDomainsOptionValues::EffectiveWhoisServer() const {
  return WhoisServer.trimmed().isEmpty() ? Q(std::string(kDefaultWhoisServer)) : WhoisServer.trimmed();
}

TFrmVerifyDomainsOptions::TFrmVerifyDomainsOptions(const TVerifyDomainsOptionValues& values, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FrmVerifyDomainsOptions>()) {
  ui_->setupUi(this);
  auto& ui = *ui_;
  ui.chkUseIP2CountryDB->setChecked(values.UseTable);
  ui.txtIP2CountryFileName->setText(values.TableFile);
  ui.chkUseWhoisLookup->setChecked(values.Whois);
  // The box shows the effective server, so after OK, Values() holds the default server's name
  // rather than an empty string.
  ui.txtWhoisServer->setText(values.EffectiveWhoisServer());
  ui.txtDNSTimeout->setText(QString::number(values.DnsTimeout));
  ui.txtDNSRetries->setText(QString::number(values.DnsRetries));
  ui.chkCustomDNS->setChecked(values.CustomDNS);
  ui.txtConnectPort->setText(QString::number(values.ConnectPort));
  ui.chkIPRotation->setChecked(values.IPRotation);
  // An empty stored list is shown as the system's DNS servers, or as the computer's own addresses
  // for the IP memo. After OK, what is shown becomes the stored list.
  ui.memDNS->setPlainText((values.DnsServers.isEmpty() ? SystemDnsServers() : values.DnsServers).join('\n'));
  ui.memIP->setPlainText(
      (values.BindAddresses.isEmpty() ? OwnIPv4Addresses() : values.BindAddresses).join('\n'));

  // At least one country source stays on: unchecking one checks the other.
  connect(ui.chkUseIP2CountryDB, &QCheckBox::clicked, this, [this](bool on) {
    // The handlers listen to clicked, which only user clicks emit; setChecked from code does not.
    // So the two handlers never set each other off, and at least one box stays checked.
    if (!on) ui_->chkUseWhoisLookup->setChecked(true);
  });
  connect(ui.chkUseWhoisLookup, &QCheckBox::clicked, this, [this](bool on) {
    if (!on) ui_->chkUseIP2CountryDB->setChecked(true);
  });
  connect(ui.btnGetDNS, &QPushButton::clicked, this,
          [this] { ui_->memDNS->setPlainText(SystemDnsServers().join('\n')); });
  connect(ui.btnGetIP, &QPushButton::clicked, this,
          [this] { ui_->memIP->setPlainText(OwnIPv4Addresses().join('\n')); });
  // The file dialog starts at the current name. An empty result, such as a cancel, leaves the box
  // unchanged.
  connect(ui.btnIP2CountryFile, &QToolButton::clicked, this, [this] {
    const QString name =
        Prompter().OpenFileName(this, tr("IP to country database"), ui_->txtIP2CountryFileName->text(),
                                QStringLiteral("Text Files (*.txt *.csv);;All Files (*)"));
    if (!name.isEmpty()) ui_->txtIP2CountryFileName->setText(name);
  });
  connect(ui.btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui.btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TFrmVerifyDomainsOptions::~TFrmVerifyDomainsOptions() = default;

// Reads every widget back. A number box without an integer falls back to the struct default (5, 2
// or 25), and one out of range is clamped.
TVerifyDomainsOptionValues TFrmVerifyDomainsOptions::Values() const {
  const auto& ui = *ui_;
  TVerifyDomainsOptionValues values;
  values.UseTable = ui.chkUseIP2CountryDB->isChecked();
  values.TableFile = ui.txtIP2CountryFileName->text().trimmed();
  values.Whois = ui.chkUseWhoisLookup->isChecked();
  values.WhoisServer = ui.txtWhoisServer->text().trimmed();
  values.DnsTimeout = NumberOr(ui.txtDNSTimeout->text(), values.DnsTimeout, 1, 300);
  values.DnsRetries = NumberOr(ui.txtDNSRetries->text(), values.DnsRetries, 0, 10);
  values.CustomDNS = ui.chkCustomDNS->isChecked();
  values.ConnectPort = NumberOr(ui.txtConnectPort->text(), values.ConnectPort, 1, 65535);
  values.IPRotation = ui.chkIPRotation->isChecked();
  values.DnsServers = Entries(ui.memDNS->toPlainText());
  values.BindAddresses = Entries(ui.memIP->toPlainText());
  return values;
}

// Converts the engine's list of servers to QStrings, keeping its order.
QStringList TFrmVerifyDomainsOptions::SystemDnsServers() {
  QStringList servers;
  for (const std::string& server : brenvik::SystemDnsServers()) servers << Q(server);
  return servers;
}

// Walks every interface address the system reports. An empty list is returned when getifaddrs
// fails, and then there is nothing to free.
QStringList TFrmVerifyDomainsOptions::OwnIPv4Addresses() {
  QStringList addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // Skips entries without an address and all non-IPv4 families.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    const uint32_t value = ntohl(address.s_addr);
    if (value == 0 || value == 0x7F000001) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    // An address found on several interfaces is listed once, in first-seen order.
    if (!addresses.contains(QString::fromLatin1(text))) addresses << QString::fromLatin1(text);
  }
  freeifaddrs(list);
  return addresses;
}

}  // namespace brenvik
