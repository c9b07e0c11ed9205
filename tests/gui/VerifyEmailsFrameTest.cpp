// SPDX-License-Identifier: GPL-3.0-or-later
// The Verify Emails page in the main window: its lists and start rules, and a Start that checks
// addresses against Postfix on loopback, with dnsmasq for the MX records.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "net/LoopbackDns.h"
#include "net/LoopbackSmtp.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"
#include "ui/MainForm.h"
#include "ui/pages/VerifyEmailsFrame.h"
#include "ui/widgets/FilterListBox.h"
#include "ui/widgets/InputListView.h"

namespace brenvik {
namespace {

// Loopback addresses for the test DNS server and the Postfix server. kDns is what the DNS list box
// is given, and kPostfix is where the MX record points.
constexpr const char* kDns = "127.0.20.73";
constexpr const char* kPostfix = "127.0.20.75";

class VerifyEmailsFrameTest : public test::TMainWindowTest {
 protected:
  // The extension is loaded before the window is built. StartChecksTheAddresses asserts that it
  // loaded and prints LoadError if it did not.
  void BeforeWindow() override { ExtensionHost().Load(BRENVIK_KARUE_PATH); }  // the engine finds it
  // Every test starts on the Verify Emails page, and page_ is checked for null once here.
  void SetUp() override {
    TMainWindowTest::SetUp();
    ASSERT_TRUE(window_->SelectAction("Verify Emails"));
    page_ = dynamic_cast<TVerifyEmailsFrame*>(window_->CurrentPage());
    ASSERT_NE(page_, nullptr);
  }
  // Types `entry` into a list box and presses its Add.
  void AddEntry(const char* box, const QString& entry) {
    // Both child names are looked up inside the given box, so each list box is driven through its
    // own line edit and Add button.
    auto* list = Find<TFilterListBox>(box);
    list->findChild<QLineEdit*>(QStringLiteral("txtAddFilter"))->setText(entry);
    list->findChild<QPushButton*>(QStringLiteral("btnAddFilter"))->click();
  }

  TVerifyEmailsFrame* page_ = nullptr;
};

TEST_F(VerifyEmailsFrameTest, ListsAndStartRules) {
  test::WriteFile(Path("in.txt"), "a@a.test\n");
  AddInputFile(Path("in.txt"));
  SetText("txtOutputFileName", QString::fromStdString(Path("good.txt").string()));
  EXPECT_FALSE(page_->IsStartEnabled());  // no DNS server, no sender
  // Start turns on only when both a DNS server and a sender address are listed.
  AddEntry("boxDNSServers", kDns);
  EXPECT_FALSE(page_->IsStartEnabled());
  AddEntry("boxFromAddresses", "checker@from.test");
  EXPECT_TRUE(page_->IsStartEnabled());

  // An entry already listed is refused with the kind and title of its list.
  AddEntry("boxDNSServers", kDns);
  // The repeated server brings up one message titled after its list, and the list still holds a
  // single entry.
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title.toStdString(), "Add DNS Server");
  EXPECT_EQ(Find<TListView>("lvDNSServers")->Count(), 1);

  // A ticked reject-file box needs a file name before Start turns on. An empty parallel-request
  // count also blocks Start, so 4 is put back for FillSettings below.
  Find<QCheckBox>("chkSaveRejected")->setChecked(true);
  EXPECT_FALSE(page_->IsStartEnabled());  // ticked without a name
  SetText("txtRejectFileName", QString::fromStdString(Path("failed.txt").string()));
  EXPECT_TRUE(page_->IsStartEnabled());
  SetText("txtParallelRequests", "");
  EXPECT_FALSE(page_->IsStartEnabled());
  SetText("txtParallelRequests", "4");

  // The controls become the engine's settings.
  Find<QRadioButton>("rbEhloCustomDomain")->setChecked(true);
  // Blank lines are dropped and surrounding spaces are trimmed, so this text gives {"one.test",
  // "two.test"}.
  Find<QPlainTextEdit>("memCustomDomains")->setPlainText("one.test\n\n two.test \n");
  Find<QPlainTextEdit>("memProxies")->setPlainText("127.0.0.9:1080");
  TVerifyEmailsSettings settings;
  page_->FillSettings(settings);
  EXPECT_EQ(settings.HeloType, ehloCustom);
  EXPECT_EQ(settings.HeloDomains, (TLineList{"one.test", "two.test"}));
  EXPECT_TRUE(settings.SocksProxies.empty());  // "Socks Proxies" is not ticked
  EXPECT_EQ(settings.ParallelSessions, 4);
  // Neither timeout is set by the test, so both come out as 15 from the page itself.
  EXPECT_EQ(settings.TimeoutConnect, 15);
  EXPECT_EQ(settings.TimeoutIdle, 15);
  // Once chkProxies is ticked, the same proxies text reaches SocksProxies.
  Find<QCheckBox>("chkProxies")->setChecked(true);
  page_->FillSettings(settings);
  EXPECT_EQ(settings.SocksProxies, (TLineList{"127.0.0.9:1080"}));
}

TEST_F(VerifyEmailsFrameTest, LargeListSwitchesAreOffUntilTickedAndReachTheEngine) {
  test::WriteFile(Path("in.txt"), "a@a.test\n");
  AddInputFile(Path("in.txt"));
  SetText("txtOutputFileName", QString::fromStdString(Path("good.txt").string()));
  AddEntry("boxDNSServers", kDns);
  AddEntry("boxFromAddresses", "checker@from.test");
  TVerifyEmailsSettings settings;
  page_->FillSettings(settings);
  // All six switches are false while their boxes are unticked.
  EXPECT_FALSE(settings.CatchAllCheck || settings.RetryTemporary || settings.LimitPerMX ||
               settings.ContinuePrevious || settings.ShowRate || settings.SelfCheck);
  // The retry delay field and the catch-all file box stay disabled while their switches are off.
  EXPECT_FALSE(Find<QLineEdit>("txtRetryDelay")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("chkSaveCatchAll")->isEnabled());

  // A catch-all file ticked without a name keeps Start off.
  Find<QCheckBox>("chkCatchAll")->setChecked(true);
  // With the catch-all check on, ticking its save box asks for a file name just as the reject file
  // does.
  Find<QCheckBox>("chkSaveCatchAll")->setChecked(true);
  EXPECT_FALSE(page_->IsStartEnabled());
  SetText("txtCatchAllFileName", QString::fromStdString(Path("catchall.txt").string()));
  EXPECT_TRUE(page_->IsStartEnabled());

  for (const char* box :
       {"chkRetryTemporary", "chkLimitPerMX", "chkContinuePrevious", "chkShowRate", "chkSelfCheck"})
    Find<QCheckBox>(box)->setChecked(true);
  SetText("txtRetryDelay", "2");
  SetText("txtMXSessions", "7");
  // Surrounding spaces are trimmed from the host, and the blank line in the block expressions is
  // dropped.
  SetText("txtSelfCheckHost", " 127.0.0.9:2525 ");
  Find<QPlainTextEdit>("memBlockExpressions")->setPlainText("blocked\n\nspamhaus\n");
  page_->FillSettings(settings);
  EXPECT_TRUE(settings.CatchAllCheck && settings.RetryTemporary && settings.LimitPerMX &&
              settings.ContinuePrevious && settings.ShowRate && settings.SelfCheck);
  EXPECT_EQ(settings.RetryDelay, 2);
  // The test sets neither RetryCount nor BlockPause, so 3 and 300 are the values the page fills in
  // by itself.
  EXPECT_EQ(settings.RetryCount, 3);
  EXPECT_EQ(settings.MXSessions, 7);
  EXPECT_EQ(settings.BlockPause, 300);
  EXPECT_EQ(settings.BlockExpressions, (TLineList{"blocked", "spamhaus"}));
  EXPECT_EQ(settings.SelfCheckHost, "127.0.0.9:2525");

  // Numbers that are not whole numbers refuse the start.
  SetText("txtMXSessions", "0");
  // A session count of zero makes Start return false, and the message names the field it refused.
  EXPECT_FALSE(page_->Start(nullptr, false, true));
  EXPECT_NE(prompter_.LastMessage().toStdString().find("sessions per MX host"), std::string::npos);
}

TEST_F(VerifyEmailsFrameTest, StartChecksTheAddresses) {
  ASSERT_TRUE(window_->Engine().Karu->ExtensionLoaded()) << ExtensionHost().LoadError();
  // dnsmasq answers for a.test with an MX record pointing at kPostfix, with preference 10.
  test::TDnsmasq dns(kDns, {"--mx-host=a.test," + std::string(kPostfix) + ",10"});
  test::TPostfix postfix(kPostfix, Path("postfix"), {"alice@a.test"});
  // The field after each address is kept in the output lines.
  test::WriteFile(Path("in.txt"), "alice@a.test,1\nbob@a.test,2\n");
  AddInputFile(Path("in.txt"));
  SetText("txtOutputFileName", QString::fromStdString(Path("good.txt").string()));
  AddEntry("boxDNSServers", kDns);
  AddEntry("boxFromAddresses", "checker@from.test");
  Find<QCheckBox>("chkSaveRejected")->setChecked(true);
  SetText("txtRejectFileName", QString::fromStdString(Path("failed.txt").string()));
  // The option that shows in the output: the reason after each failed line.
  Find<QCheckBox>("chkOutFailReason")->setChecked(true);

  EXPECT_EQ(RunToEnd(), "Process completed.");
  // alice's line is copied unchanged with a CRLF ending. bob's line gets the error code and the
  // server's 550 reply appended as extra fields, because chkOutFailReason is ticked.
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "alice@a.test,1\r\n");
  EXPECT_EQ(test::ReadFile(Path("failed.txt")),
            "bob@a.test,2,ERROR-4,550 5.1.1 <bob@a.test>: Recipient address rejected: User unknown in relay "
            "recipient table\r\n");
}

}  // namespace
}  // namespace brenvik
