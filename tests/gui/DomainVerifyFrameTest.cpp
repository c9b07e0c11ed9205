// SPDX-License-Identifier: GPL-3.0-or-later
// The Verify Domains page and its options dialog offscreen: a run against dnsmasq on loopback,
// the rules between its options, the labels that follow the country filter, range clamping and
// the question before a result file is overwritten.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "engine/MailListUtils.h"
#include "gui/MainWindowFixture.h"
#include "net/LoopbackDns.h"
#include "support/TestDir.h"
#include "ui/MainForm.h"
#include "ui/dialogs/FrmVerifyDomainsOptions.h"
#include "ui/pages/DomainVerifyFrame.h"

namespace brenvik {
namespace {

using test::Crlf;
using test::ReadFile;
using test::WriteFile;

// Each test that starts dnsmasq has an address of its own: ctest runs them side by side.
constexpr const char* kDnsAddress = "127.0.22.101";
// Exercises the Verify Domains page and its options dialog inside the main window fixture. SetUp
// selects the page and keeps a typed pointer to it. UseTestDns rewrites the page's option values
// so that lookups go only to a given loopback address. DomainListRun writes a domain list, adds it
// as input, picks domain mode and names the good and bad files. Tests that run a process start a
// TDnsmasq on their own address for the length of the test body; the others only click widgets and
// read states and texts.
constexpr const char* kOverwriteDnsAddress = "127.0.22.102";

class DomainVerifyFrameTest : public test::TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    ASSERT_TRUE(window_->SelectAction("Verify Domains"));
    // A fatal assertion in SetUp makes gtest skip the test body, so page_ is never used while
    // null. The cast holds once the Verify Domains action has been selected.
    page_ = static_cast<TDomainVerifyFrame*>(window_->CurrentPage());
  }
  // Custom DNS servers only: nothing may be asked of the system's servers.
  void UseTestDns(const char* address = kDnsAddress) {
    // Copies the whole option set and changes only the DNS fields, so every other option keeps its
    // value.
    TVerifyDomainsOptionValues options = page_->OptionValues();
    options.CustomDNS = true;
    options.DnsServers = {QString::fromLatin1(address)};
    // A DnsTimeout of 2 keeps any lookup that goes unanswered short.
    options.DnsTimeout = 2;
    page_->SetOptionValues(options);
  }
  void DomainListRun(const std::string& lines, const char* dnsAddress = kDnsAddress) {
    WriteFile(Path("domains.txt"), lines);
    AddInputFile(Path("domains.txt"));
    // Domain mode needs no e-mail output file, as the Start rules test shows.
    Find<QRadioButton>("rbVerifyDomains")->setChecked(true);
    SetPath("txtGoodFileName", Path("good.txt"));
    SetPath("txtBadFileName", Path("bad.txt"));
    UseTestDns(dnsAddress);
  }

  TDomainVerifyFrame* page_ = nullptr;
};

TEST_F(DomainVerifyFrameTest, ARunWritesGoodAndBadDomainsAndTheResolvedOptionShows) {
  // dnsmasq serves an MX record only for good.test, so missing.test resolves to nothing and is
  // written to the bad file.
  test::TDnsmasq dns(kDnsAddress, {"--mx-host=good.test,mx.good.test,10"});
  DomainListRun(Crlf({"good.test", "missing.test"}));
  // With this option the good file carries the resolved host after each domain, as in
  // "good.test,mx.good.test".
  Find<QCheckBox>("chkSaveResolvedIPDomains")->setChecked(true);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(ReadFile(Path("good.txt")), Crlf({"good.test,mx.good.test"}));
  EXPECT_EQ(ReadFile(Path("bad.txt")), Crlf({"missing.test"}));
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(DomainVerifyFrameTest, AnExistingResultFileIsOfferedForOverwritingOnce) {
  test::TDnsmasq dns(kOverwriteDnsAddress, {"--mx-host=good.test,mx.good.test,10"});
  DomainListRun(Crlf({"good.test"}), kOverwriteDnsAddress);
  WriteFile(Path("good.txt"), "old\r\n");
  // The queued No answers the overwrite question for good.txt. The start is abandoned and the old
  // content stays.
  prompter_.answers.push_back(IPrompter::TAnswer::No);
  window_->CurrentPage()->CheckStartEnabled();
  // Clicks directly rather than through RunToEnd, because no process should start here.
  QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(prompter_.questions.size(), 1u);
  EXPECT_EQ(ReadFile(Path("good.txt")), "old\r\n");
  // The second press asks again and this Yes lets the run replace the file.
  prompter_.answers.push_back(IPrompter::TAnswer::Yes);
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(prompter_.questions.size(), 2u);
  EXPECT_EQ(ReadFile(Path("good.txt")), Crlf({"good.test"}));
  // Confirmed once: the next start does not ask again.
  EXPECT_EQ(RunToEnd(), "Process completed.");
  EXPECT_EQ(prompter_.questions.size(), 2u);
}

TEST_F(DomainVerifyFrameTest, RulesBetweenOptions) {
  auto* resolved = Find<QCheckBox>("chkSaveResolvedIPDomains");
  auto* sameMX = Find<QCheckBox>("chkRemoveDomainMX");
  auto* mxRecords = Find<QRadioButton>("rbMXRecords");
  // Starts from A records so the next click shows same-MX removal switching MX records back on.
  Find<QRadioButton>("rbARecords")->click();
  // Turning on same-MX removal also turns on saving of resolved domains, checked below.
  sameMX->click();
  EXPECT_TRUE(mxRecords->isChecked()) << "same-MX removal needs MX records";
  EXPECT_TRUE(resolved->isChecked());
  Find<QCheckBox>("chkRemoveMX")->click();
  Find<QCheckBox>("chkSaveDupMXFile")->click();
  Find<QCheckBox>("chkSaveResolvedEmailIPDomains")->click();
  resolved->click();  // off: everything that needs resolved lists goes off too
  for (const char* name :
       {"chkRemoveDomainMX", "chkRemoveMX", "chkSaveDupMXFile", "chkSaveResolvedEmailIPDomains"})
    EXPECT_FALSE(Find<QCheckBox>(name)->isChecked()) << name;
  // These two options depend on MX records and are cleared when A records are chosen.
  Find<QCheckBox>("chkRemoveOtherDomainMX")->click();
  Find<QCheckBox>("chkRemoveMXIP")->click();
  Find<QRadioButton>("rbARecords")->click();
  for (const char* name : {"chkRemoveOtherDomainMX", "chkRemoveMXIP"})
    EXPECT_FALSE(Find<QCheckBox>(name)->isChecked()) << name;

  auto* keep = Find<QCheckBox>("chkUSADomains");
  auto* exclude = Find<QCheckBox>("chkNonUSADomains");
  // Keeping and excluding the country exclude each other: checking the exclude box clears the keep
  // box.
  keep->click();
  exclude->click();
  EXPECT_FALSE(keep->isChecked());
  auto* greeting = Find<QCheckBox>("chkCheckSMTPGreeting");
  // The SMTP greeting check can only be used together with Try Connect.
  EXPECT_FALSE(greeting->isEnabled());
  Find<QCheckBox>("chkTryConnect")->click();
  EXPECT_TRUE(greeting->isEnabled());

  // Domain mode disables multi-column support and makes the e-mail output names read-only; e-mail
  // mode makes them editable again.
  Find<QRadioButton>("rbVerifyDomains")->click();
  EXPECT_FALSE(Find<QCheckBox>("chkMultiColumnSupport")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("txtOutputFileName")->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>("txtRemovedNSEmailsFileName")->isReadOnly());
  Find<QRadioButton>("rbVerifyEmails")->click();
  EXPECT_FALSE(Find<QLineEdit>("txtOutputFileName")->isReadOnly());
}

TEST_F(DomainVerifyFrameTest, LabelsFollowTheCountryFilter) {
  auto* output = Find<QLabel>("lblOutputFile");
  auto* good = Find<QLabel>("lblGoodFileName");
  auto* bad = Find<QLabel>("lblBadFileName");
  EXPECT_EQ(output->text(), "Save email addresses of good domains to file:");
  EXPECT_EQ(good->text(), "Save good domains to this file (leave blank to prevent creating this file)");
  // The typed code is taken into the captions once a country filter is checked.
  SetText("txtUSADomains", "DE");
  Find<QCheckBox>("chkUSADomains")->click();
  EXPECT_EQ(output->text(), "Save email addresses from DE domains to file:");
  EXPECT_EQ(good->text(), "Save DE domains to this file (leave blank to prevent creating this file)");
  EXPECT_EQ(bad->text(),
            "Save non-DE and bad domains to this file (leave blank to prevent creating this file)");
  // Checking the exclude box clears the keep box and turns the captions around: non-DE domains
  // count as good and DE goes with the bad.
  Find<QCheckBox>("chkNonUSADomains")->click();
  EXPECT_EQ(output->text(), "Save email addresses from non-DE domains to file:");
  EXPECT_EQ(good->text(), "Save non-DE domains to this file (leave blank to prevent creating this file)");
  EXPECT_EQ(bad->text(), "Save DE and bad domains to this file (leave blank to prevent creating this file)");
}

TEST_F(DomainVerifyFrameTest, StartNeedsInputsOutputAndTheListOfEveryCheckedRemoval) {
  WriteFile(Path("in.txt"), "a@good.test\r\n");
  AddInputFile(Path("in.txt"));
  // Called once here; the edits below update Start by themselves, as the next checks show without
  // another call.
  page_->CheckStartEnabled();
  EXPECT_FALSE(window_->StartButton()->isEnabled()) << "e-mail mode needs the output";
  SetPath("txtOutputFileName", Path("out.txt"));
  EXPECT_TRUE(window_->StartButton()->isEnabled());
  // Each checked removal needs the name of its own file before Start comes on.
  Find<QCheckBox>("chkRemoveNS")->click();
  EXPECT_FALSE(window_->StartButton()->isEnabled());
  SetPath("txtRemoveNSFileName", Path("ns.txt"));
  EXPECT_TRUE(window_->StartButton()->isEnabled());
  // In domain mode a blank output name still allows Start.
  Find<QRadioButton>("rbVerifyDomains")->click();
  SetText("txtOutputFileName", "");
  EXPECT_TRUE(window_->StartButton()->isEnabled());
}

TEST_F(DomainVerifyFrameTest, ThreadsAndTimeOutAreKeptInTheirRanges) {
  // Rows run in order on shared widgets, so a text that is not a number falls back to the value
  // kept by the row before: "many" keeps 250 and "x" keeps 300.
  const struct {
    const char* edit;
    const char* upDown;
    const char* typed;
    const char* kept;
  } cases[] = {{"txtThreads", "udThreads", "5000", "1000"}, {"txtThreads", "udThreads", "0", "1"},
               {"txtThreads", "udThreads", "250", "250"},   {"txtThreads", "udThreads", "many", "250"},
               {"txtTimeOut", "udTimeOut", "301", "300"},   {"txtTimeOut", "udTimeOut", "x", "300"}};
  for (const auto& c : cases) {
    auto* edit = Find<QLineEdit>(c.edit);
    edit->setText(QString::fromLatin1(c.typed));
    // Emitting editingFinished directly runs the page's validation without moving focus.
    emit edit->editingFinished();
    EXPECT_EQ(edit->text().toStdString(), c.kept) << c.edit << " " << c.typed;
    // The spin box is kept in step with the edited text.
    EXPECT_EQ(Find<QSpinBox>(c.upDown)->value(), QString::fromLatin1(c.kept).toInt());
  }
}

TEST_F(DomainVerifyFrameTest, OptionsDialogKeepsItsValuesOnlyWithOK) {
  TVerifyDomainsOptionValues stored;  // empty lists: the dialog fills them from the system
  {
    TFrmVerifyDomainsOptions dialog(stored);
    const TVerifyDomainsOptionValues shown = dialog.Values();
    // The dialog fills empty lists from the system's DNS servers and the machine's own IPv4
    // addresses, leaving loopback out.
    EXPECT_EQ(shown.DnsServers, TFrmVerifyDomainsOptions::SystemDnsServers());
    EXPECT_EQ(shown.BindAddresses, TFrmVerifyDomainsOptions::OwnIPv4Addresses());
    EXPECT_FALSE(shown.BindAddresses.contains("127.0.0.1"));
    EXPECT_FALSE(shown.WhoisServer.isEmpty());
    // Unchecking the table checks WHOIS, and back.
    auto* table = dialog.findChild<QCheckBox*>("chkUseIP2CountryDB");
    auto* whois = dialog.findChild<QCheckBox*>("chkUseWhoisLookup");
    table->click();
    EXPECT_TRUE(whois->isChecked());
    whois->click();
    EXPECT_TRUE(table->isChecked());
    // The dialog is shown so that its widgets get real geometry before widths are compared.
    dialog.show();
    QApplication::processEvents();
    // Nothing of the dialog's texts is cut off at its own size.
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
      auto* button = qobject_cast<QAbstractButton*>(widget);
      auto* label = qobject_cast<QLabel*>(widget);
      // Only visible buttons and labels are measured.
      if (!widget->isVisible() || (!button && !label)) continue;
      const int needed =
          button ? button->sizeHint().width() : label->fontMetrics().horizontalAdvance(label->text());
      EXPECT_GE(widget->width(), needed) << widget->objectName().toStdString();
    }
  }
  // Cancel through the page keeps the page's values; OK stores the dialog's.
  const QString before = Find<QPlainTextEdit>("scOptions")->toPlainText();
  auto answerDialog = [](bool ok) {
    // The zero-delay timer fires inside the modal loop that the click starts, so the dialog is the
    // active modal widget when the lambda runs.
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<TFrmVerifyDomainsOptions*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // Twenty-five retries are typed so that the clamp to 10 can be seen in the stored values.
      dialog->findChild<QLineEdit*>("txtDNSRetries")->setText("25");
      dialog->findChild<QCheckBox*>("chkCustomDNS")->setChecked(true);
      dialog->findChild<QPlainTextEdit*>("memDNS")->setPlainText("127.0.22.1\n127.0.22.2");
      ok ? dialog->accept() : dialog->reject();
    });
  };
  answerDialog(false);
  Click("btnAdditionalOptions");
  // After Cancel, the options summary on the page is unchanged.
  EXPECT_EQ(Find<QPlainTextEdit>("scOptions")->toPlainText(), before);
  answerDialog(true);
  Click("btnAdditionalOptions");
  const TVerifyDomainsOptionValues saved = page_->OptionValues();
  // The typed 25 was stored as 10.
  EXPECT_EQ(saved.DnsRetries, 10) << "retries are kept within 0..10";
  EXPECT_TRUE(saved.CustomDNS);
  EXPECT_EQ(saved.DnsServers, (QStringList{"127.0.22.1", "127.0.22.2"}));
  EXPECT_NE(Find<QPlainTextEdit>("scOptions")->toPlainText(), before);
}

}  // namespace
}  // namespace brenvik
