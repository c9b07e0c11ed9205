// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tables against the pages: every control a table names exists on its page
// with the kind the option needs, and a state built from a command line is read back by the
// page as the options say.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "engine/MailListUtils.h"
#include "netverify/VerifyEmailsSettings.h"
#include "shared/KaruExtHTTPResponse.h"
#include "ui/cli/CliArguments.h"
#include "ui/cli/CliCommand.h"
#include "ui/cli/CliPage.h"
#include "ui/cli/CliPageState.h"
#include "ui/dialogs/FrmVerifyDomainsOptions.h"
#include "ui/pages/APICallFrame.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/DomainVerifyFrame.h"
#include "ui/pages/PageCatalogue.h"
#include "ui/pages/VerifyEmailsFrame.h"

namespace brenvik {
namespace {

class CliTablesTest : public test::TGuiTest {
 protected:
  void SetUp() override {
    TGuiTest::SetUp();
    RegisterPages();
  }

  // Looks a command table up by its name; a name with no table is reported as a test failure that
  // carries the name.
  static const TCliCommand& Command(std::string_view name) {
    const TCliCommand* command = FindCliCommand(name);
    EXPECT_NE(command, nullptr) << name;
    return *command;
  }

  // The page of `command` loaded from the state the command line `args` builds.
  std::unique_ptr<TActionFrameTemplate> PageAfter(const TCliCommand& command,
                                                  const std::vector<std::string>& args) {
    // A first page only supplies its default lines, so the start state holds what an untouched
    // page would persist and the arguments change only what they name.
    std::unique_ptr<TActionFrameTemplate> page = CreateCliPage(command, &engine_);
    TCliPageState state = CliStartState(command, PageDefaultLines(*page));
    ApplyCliArguments(command, ParseCliArguments(command, args), state,
                      [&](std::string_view control) { return PageHasControl(*page, control); });
    // The state's lines go under a "[Task]" header because LoadState below looks the section up by
    // the name "Task".
    TLines lines{"[Task]"};
    lines.insert(lines.end(), state.Lines().begin(), state.Lines().end());
    // A second, fresh page is loaded rather than reusing the first, so every check sees only what
    // reached the page through the saved lines.
    std::unique_ptr<TActionFrameTemplate> loaded = CreateCliPage(command, &engine_);
    bool found = false;
    loaded->LoadState("Task", lines, found);
    // found tells whether the section was read; without it the returned page would just show its
    // defaults and the later checks could pass by chance.
    EXPECT_TRUE(found);
    return loaded;
  }

  // Engine given to every page the fixture creates; as a member it outlives the pages a test body
  // holds.
  TMailListUtils engine_;

  template <class TWidget>
  static TWidget* Child(TActionFrameTemplate& page, const char* name) {
    // findChild matches both the object name and the widget type, so a control of another kind
    // fails here just as a missing one does.
    auto* widget = page.findChild<TWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
};

TEST_F(CliTablesTest, EveryTableFitsItsPage) {
  // Every command needs a page matching its ActionTitle and a table with no problems; each problem
  // is added as its own failure so one run lists them all.
  for (const TCliCommand& command : CliCommands()) {
    std::unique_ptr<TActionFrameTemplate> page = CreateCliPage(command, &engine_);
    ASSERT_NE(page, nullptr) << command.Name << ": no page \"" << command.ActionTitle << "\"";
    for (const std::string& problem : CliTableProblems(command, *page)) ADD_FAILURE() << problem;
  }
}

TEST_F(CliTablesTest, TheCheckReportsATableThatDriftedFromItsPage) {
  struct TCase {
    const char* What;
    TCliOption Option;
    const char* Expected;
  };
  // Cases: a control absent from the page, a control of the wrong kind, a bad control named only
  // in an option's implied lines, a radio choice aimed at a check box, and a memo entry aimed at
  // an edit box.
  const std::vector<TCase> cases = {
      {"missing control", CliTick("gone", "chkNoSuchBox", "x"),
       "--gone: the page has no persisted control chkNoSuchBox"},
      {"wrong kind", CliTick("column-tick", "txtSortColumn", "x"),
       "--column-tick: txtSortColumn is an edit box, not a check box"},
      {"implied line", CliText("col", "N", "txtSortColumn", "x", {{"chkSortByColumns", "Checked", "True"}}),
       "--col: the page has no persisted control chkSortByColumns"},
      {"radio", CliRadio("pick", "x", {{"a", "chkSortByDomain"}, {"b", "rbNone"}}),
       "--pick: chkSortByDomain is a check box"},
      {"memo entry", WithMemoEntries(CliTick("entry", "chkSortByDomain", "x"), {{"txtSortColumn", "A", "1"}}),
       "--entry: txtSortColumn is an edit box, not a memo"},
  };
  for (const TCase& c : cases) {
    // Command returns the registered table, but this is a copy, so the option pushed next never
    // reaches the "sort" table used by later tests.
    TCliCommand command = Command("sort");
    command.Options.push_back(c.Option);
    const auto page = CreateCliPage(command, &engine_);
    const auto problems = CliTableProblems(command, *page);
    // Stopping on an empty list keeps front() from being read from it; only the first problem is
    // compared with the expected text.
    ASSERT_FALSE(problems.empty()) << c.What;
    EXPECT_NE(problems.front().find(c.Expected), std::string::npos) << c.What << ": " << problems.front();
  }

  // A combo whose choices no longer match the page's items, and an option listed twice.
  TCliCommand merge = Command("merge");
  // "merge" already has --duplicates, and this entry gives two choices for a combo with three
  // items, so exactly these two problems are expected, in this order.
  merge.Options.push_back(CliCombo("duplicates", "cmbRemoveDuplicates", "x", {"emails", "rows"}));
  const auto problems = CliTableProblems(merge, *CreateCliPage(merge, &engine_));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "merge option --duplicates is listed twice");
  EXPECT_EQ(problems[1], "merge --duplicates: cmbRemoveDuplicates has 3 items, the table 2 choices");

  // A table pointed at another page.
  TCliCommand wrongPage = Command("sort");
  // Aimed at the "Split File" page, the sort table's first problem is the control for its file
  // arguments, lvInputFiles, which that page lacks.
  wrongPage.ActionTitle = "Split File";
  const auto page = CreateCliPage(wrongPage, &engine_);
  const auto wrong = CliTableProblems(wrongPage, *page);
  ASSERT_FALSE(wrong.empty());
  EXPECT_EQ(wrong.front(), "sort arguments: the page has no persisted control lvInputFiles");
}

TEST_F(CliTablesTest, PageReadsTheCommandLineStateBack) {
  // Radio options must win over the default button whatever the line order.
  auto sample = PageAfter(Command("sample"), {"--random", "25", "in.txt"});
  EXPECT_TRUE(Child<QRadioButton>(*sample, "rbRandom")->isChecked());
  EXPECT_FALSE(Child<QRadioButton>(*sample, "rbSelectEvery")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(*sample, "txtRandom")->text(), "25");
  EXPECT_EQ(Child<QLineEdit>(*sample, "txtEvery")->text(), "10") << "an untouched default";

  // --files and --lines pick radios of one group; --lines comes last, so rbNumberOfAddresses is
  // the checked one.
  auto split = PageAfter(Command("split"), {"--files", "3", "--lines", "7", "in.txt"});
  EXPECT_TRUE(Child<QRadioButton>(*split, "rbNumberOfAddresses")->isChecked()) << "the later option wins";
  EXPECT_FALSE(Child<QRadioButton>(*split, "rbNumberOfFiles")->isChecked());

  // The value "tab" picks the tab radio and must clear the comma radio.
  auto join = PageAfter(Command("join"), {"--delimiter", "tab", "a.txt", "b.txt"});
  EXPECT_TRUE(Child<QRadioButton>(*join, "rbTabDelimiter")->isChecked());
  EXPECT_FALSE(Child<QRadioButton>(*join, "rbCommaDelimiter")->isChecked());

  // --utility picks a radio, --min-fields matches a combo by its text "3", and --hash sha256
  // leaves the hash combo at index 2.
  auto misc =
      PageAfter(Command("misc"), {"--utility", "lines", "--min-fields", "3", "--hash", "sha256", "in.txt"});
  EXPECT_TRUE(Child<QRadioButton>(*misc, "rbExtractLines")->isChecked());
  EXPECT_EQ(Child<QComboBox>(*misc, "cmbMinFields")->currentText(), "3");
  EXPECT_EQ(Child<QComboBox>(*misc, "cmbHashType")->currentIndex(), 2);

  // --no-remove-duplicates clears a box that --column does not touch, while --column both ticks
  // chkSortByColumn and fills txtSortColumn with 4; the two file names become two input rows.
  auto sort = PageAfter(Command("sort"), {"--no-remove-duplicates", "--column", "4", "x.txt", "y.txt"});
  EXPECT_FALSE(Child<QCheckBox>(*sort, "chkRemoveDuplicates")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(*sort, "chkSortByColumn")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(*sort, "txtSortColumn")->text(), "4");
  auto* inputs = Child<QTreeWidget>(*sort, "lvInputFiles");
  ASSERT_EQ(inputs->topLevelItemCount(), 2);
  // The expected path is built in the test's own working directory, the same one the relative name
  // "y.txt" is resolved against.
  EXPECT_EQ(inputs->topLevelItem(1)->text(0).toStdString(), std::filesystem::absolute("y.txt").string())
      << "relative names are made absolute";

  // One page, two commands: each names its mode.
  EXPECT_TRUE(Child<QRadioButton>(*PageAfter(Command("keep"), {"in.txt"}), "rbKeepAddresses")->isChecked());
  EXPECT_TRUE(
      Child<QRadioButton>(*PageAfter(Command("filter"), {"in.txt"}), "rbFilterAddresses")->isChecked());

  // Counting starts over all domains; naming a domain restricts it.
  EXPECT_FALSE(Child<QCheckBox>(*PageAfter(Command("count"), {"in.txt"}), "chkFilterCount")->isChecked());
  // --domain is enough to tick chkFilterCount; no other argument is needed.
  EXPECT_TRUE(
      Child<QCheckBox>(*PageAfter(Command("count"), {"--domain", "x.com", "in.txt"}), "chkFilterCount")
          ->isChecked());

  // NAME=VALUE splits at the first "=" into the item and its sub-item.
  auto api = PageAfter(Command("call-api"), {"--param", "q=a=b", "--method", "post", "in.txt"});
  EXPECT_EQ(Child<QComboBox>(*api, "cmbHTTPMethod")->currentText(), "POST");
  auto* params = Child<QTreeWidget>(*api, "lvParams");
  ASSERT_EQ(params->topLevelItemCount(), 1);
  EXPECT_EQ(params->topLevelItem(0)->text(0), "q");
  EXPECT_EQ(params->topLevelItem(0)->text(1), "a=b");
}

// Extraction rules keep the command line's order across both kinds, as the engine reads them.
TEST_F(CliTablesTest, CallApiExtractionRulesReachTheEngine) {
  // JSON and XML rules are interleaved on purpose, so a result grouped by kind would fail the
  // order check.
  auto page = PageAfter(Command("call-api"), {"--extract-json", "data.id", "--extract-xml", "//item/@id",
                                              "--extract-json", "ok", "in.txt"});
  TKaruExtHTTPResponse response;
  // FillResponse belongs to TAPICallFrame, so the generic page is cast; a reference dynamic_cast
  // to the wrong page type throws std::bad_cast and fails the test.
  dynamic_cast<TAPICallFrame&>(*page).FillResponse(response);
  // Each rule keeps its command-line position and gains a "JSON:" or "XML:" prefix for the engine.
  EXPECT_EQ(response.ExtractRules, (TLineList{"JSON:data.id", "XML://item/@id", "JSON:ok"}));
}

// --dns switches the custom servers on and leaves every other additional option as it was,
// including ones given through --set in any order.
TEST_F(CliTablesTest, VerifyDomainsDnsKeepsTheOtherAdditionalOptions) {
  // A default-constructed value set is the baseline for options no argument touches, such as
  // ConnectPort.
  const TVerifyDomainsOptionValues defaults;
  auto plain = PageAfter(Command("verify-domains"), {"--dns", "127.0.0.7", "--dns", "127.0.0.8", "in.txt"});
  const TVerifyDomainsOptionValues values = dynamic_cast<TDomainVerifyFrame&>(*plain).OptionValues();
  EXPECT_TRUE(values.CustomDNS);
  EXPECT_EQ(values.DnsServers, (QStringList{"127.0.0.7", "127.0.0.8"}));
  EXPECT_EQ(values.ConnectPort, defaults.ConnectPort);
  // The additional options live as NAME=VALUE lines in scOptions; CustomDNS must appear there
  // once, not as a second appended line, and DNSRetries must still be present.
  const QString text = Child<QPlainTextEdit>(*plain, "scOptions")->toPlainText();
  EXPECT_EQ(text.count(QStringLiteral("CustomDNS=")), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("DNSRetries="))) << text.toStdString();

  // The --set text comes once before and once after --dns, uses "\n" in one case and "\r\n" in the
  // other, and in the first even says CustomDNS=0; --dns must still win for CustomDNS while
  // DNSTimeout=9 and ConnectPort=2525 survive.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--set", "scOptions.Text=DNSTimeout=9\nConnectPort=2525\nCustomDNS=0",
                                 "--dns", "127.0.0.7", "in.txt"},
        std::vector<std::string>{"--dns", "127.0.0.7", "--set",
                                 "scOptions.Text=DNSTimeout=9\r\nConnectPort=2525", "in.txt"}}) {
    auto page = PageAfter(Command("verify-domains"), args);
    const TVerifyDomainsOptionValues set = dynamic_cast<TDomainVerifyFrame&>(*page).OptionValues();
    // args[1] is the --set text in the first case and the DNS address in the second, so it labels
    // which case failed.
    EXPECT_TRUE(set.CustomDNS) << args[1];
    EXPECT_EQ(set.DnsTimeout, 9) << args[1];
    EXPECT_EQ(set.ConnectPort, 2525) << args[1];
    EXPECT_EQ(set.DnsServers, QStringList{"127.0.0.7"}) << args[1];
  }
}

// What the Verify Emails page hands the engine after a command line: repeatable lists keep
// their order, a proxy switches proxies on, the greeting radio and its domains arrive together.
TEST_F(CliTablesTest, VerifyEmailsOptionsReachTheEngineSettings) {
  // Each repeatable option is given twice to prove order is kept; --fail-reason is a bare switch
  // with no value.
  auto page = PageAfter(Command("verify-emails"), {"--dns",
                                                   "127.0.0.5",
                                                   "--dns",
                                                   "127.0.0.6",
                                                   "--from",
                                                   "a@from.test",
                                                   "--from",
                                                   "b@from.test:hi.test",
                                                   "--greeting",
                                                   "ehlo-custom",
                                                   "--greeting-domain",
                                                   "one.test",
                                                   "--greeting-domain",
                                                   "two.test",
                                                   "--proxy",
                                                   "127.0.0.9:1080:u:p",
                                                   "--sessions",
                                                   "4",
                                                   "--connect-timeout",
                                                   "7",
                                                   "--fail-reason",
                                                   "in.txt"});
  TVerifyEmailsSettings settings;
  // FillSettings copies the page's state into the engine's settings, the same values a run would
  // start from.
  dynamic_cast<TVerifyEmailsFrame&>(*page).FillSettings(settings);
  EXPECT_EQ(settings.DNSServers, (TLineList{"127.0.0.5", "127.0.0.6"}));
  EXPECT_EQ(settings.FromAddresses, (TLineList{"a@from.test", "b@from.test:hi.test"}));
  EXPECT_EQ(settings.HeloType, ehloCustom);
  EXPECT_EQ(settings.HeloDomains, (TLineList{"one.test", "two.test"}));
  // The proxy value, with its port, user and password fields, reaches the engine as one unsplit
  // line.
  EXPECT_EQ(settings.SocksProxies, (TLineList{"127.0.0.9:1080:u:p"}));
  EXPECT_EQ(settings.ParallelSessions, 4);
  EXPECT_EQ(settings.TimeoutConnect, 7);
  EXPECT_EQ(settings.TimeoutIdle, 15) << "an untouched default";
  EXPECT_TRUE(settings.OutFailReason);
  // No argument asks for the SMTP log, so it stays off beside the requested fail reason.
  EXPECT_FALSE(settings.OutSMTPLog);

  // Without --proxy the page's proxies stay off.
  TVerifyEmailsSettings direct;
  // With only a file name, proxies stay empty, the greeting is heloLocalDomain, and all six
  // large-list switches are off.
  dynamic_cast<TVerifyEmailsFrame&>(*PageAfter(Command("verify-emails"), {"in.txt"})).FillSettings(direct);
  EXPECT_TRUE(direct.SocksProxies.empty());
  EXPECT_EQ(direct.HeloType, heloLocalDomain);
  EXPECT_FALSE(direct.CatchAllCheck || direct.RetryTemporary || direct.LimitPerMX ||
               direct.ContinuePrevious || direct.ShowRate || direct.SelfCheck);

  // The large-list switches: a number switches its option on.
  TVerifyEmailsSettings large;
  // --retry-delay 2 turns RetryTemporary on, --per-mx 3 turns LimitPerMX on, --port-check-host
  // turns SelfCheck on, and --catch-all and --continue are plain switches.
  dynamic_cast<TVerifyEmailsFrame&>(
      *PageAfter(Command("verify-emails"),
                 {"--catch-all", "--retry-delay", "2", "--per-mx", "3", "--block-reply", "spamhaus",
                  "--continue", "--port-check-host", "127.0.0.9:2525", "in.txt"}))
      .FillSettings(large);
  EXPECT_TRUE(large.CatchAllCheck && large.RetryTemporary && large.LimitPerMX && large.ContinuePrevious &&
              large.SelfCheck);
  // No argument names the rate display, so it stays off while the others are on.
  EXPECT_FALSE(large.ShowRate);
  EXPECT_EQ(large.RetryDelay, 2);
  EXPECT_EQ(large.RetryCount, 3);
  EXPECT_EQ(large.MXSessions, 3);
  EXPECT_EQ(large.BlockExpressions, (TLineList{"spamhaus"}));
  EXPECT_EQ(large.SelfCheckHost, "127.0.0.9:2525");
}

}  // namespace
}  // namespace brenvik
