// SPDX-License-Identifier: GPL-3.0-or-later
// The Test API page in the main window: its controls become the request and response
// templates, and a Start runs the requests on the user-interface thread against nginx.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest/QtTest>
#include <memory>
#include <optional>

#include "engine/MailListUtils.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowFixture.h"
#include "net/LoopbackHttp.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"
#include "ui/MainForm.h"
#include "ui/pages/APICallFrame.h"
#include "ui/pages/ActionFrameTemplate.h"
#include "ui/pages/PageCatalogue.h"

namespace brenvik {
namespace {

// The main window with its Test API page already chosen. page_ points at that page, and the window
// owns it.
class APICallFrameTest : public test::TMainWindowTest {
 protected:
  // Runs before TMainWindowTest builds the window, so the library named by BRENVIK_KARUE_PATH is
  // in place when the engine is created. StartCallsTheApiForEveryLine asserts ExtensionLoaded() on
  // the strength of this.
  void BeforeWindow() override { ExtensionHost().Load(BRENVIK_KARUE_PATH); }  // the engine finds it
  void SetUp() override {
    TMainWindowTest::SetUp();
    ASSERT_TRUE(window_->SelectAction("Test API"));
    // dynamic_cast gives null when the selected page is of another class, and the ASSERT then ends
    // the test before page_ is used.
    page_ = dynamic_cast<TAPICallFrame*>(window_->CurrentPage());
    ASSERT_NE(page_, nullptr);
  }

  TAPICallFrame* page_ = nullptr;
};

// Index 3 of the method box maps to rmPATCH. The URL loses its surrounding spaces, and the blank
// line between the raw lines is dropped. Raw type index 2 maps to rbtHTML, and the rule taken from
// index 1 of the source box gets the "XML:" prefix.
TEST_F(APICallFrameTest, ControlsBecomeTheTemplates) {
  Find<QComboBox>("cmbHTTPMethod")->setCurrentIndex(3);
  SetText("txtHTTPURL", " http://127.0.0.1/x ");
  SetText("txtAddParamName", "a");
  SetText("txtAddParamValue", "{%COLUMN1%}");
  Click("btnAddParam");
  SetText("txtAddParamName", "b");
  // The expected list shows "b" added with an empty value, which the replace below then fills with
  // "2".
  Click("btnAddParam");
  SetText("txtAddParamValue", "2");
  // Selecting row 1 makes "b" the row that btnReplaceParam rewrites.
  Find<QTreeWidget>("lvParams")->setCurrentItem(Find<QTreeWidget>("lvParams")->topLevelItem(1));
  Click("btnReplaceParam");  // b= becomes b=2
  SetText("txtAddHeader", "X-One: 1");
  Click("btnAddHeader");
  SetText("txtAddHeader", "X-Two: 2");
  Click("btnAddHeader");
  Find<QTreeWidget>("lvHeaders")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // left out
  Find<QPlainTextEdit>("memRawText")->setPlainText("line 1\n\nline 2");
  Find<QComboBox>("cmbRawType")->setCurrentIndex(2);
  Find<QRadioButton>("rbBodyRaw")->setChecked(true);
  Find<QComboBox>("cmbExtractRuleFrom")->setCurrentIndex(1);
  SetText("txtExtractRulePath", "/r/@id");
  Click("btnAddExtractRule");
  Find<QCheckBox>("chkNoVerifyTLS")->setChecked(true);

  TKaruExtHTTPRequest request;
  TKaruExtHTTPResponse response;
  page_->FillRequest(request);
  page_->FillResponse(response);
  EXPECT_EQ(request.RequestMethod, rmPATCH);
  EXPECT_EQ(request.RequestURL, "http://127.0.0.1/x");
  EXPECT_EQ(request.Params, (TLineList{"a={%COLUMN1%}", "b=2"}));
  EXPECT_EQ(request.Headers, (TLineList{"X-Two: 2"}));
  EXPECT_EQ(request.Raw, (TLineList{"line 1", "line 2"}));
  EXPECT_EQ(request.RawBodyType, rbtHTML);
  EXPECT_EQ(request.BodyType, btRaw);
  EXPECT_FALSE(request.VerifyTLS);
  // No control in this test sets the connect timeout, so 15 is the page's own value.
  EXPECT_EQ(request.TimeoutConnect, 15);
  EXPECT_EQ(response.ExtractRules, (TLineList{"XML:/r/@id"}));
  // Source columns only while their box is ticked.
  SetText("txtOutColumns", "2,1");
  page_->FillResponse(response);
  EXPECT_EQ(response.OutColumns(), "");
  Find<QCheckBox>("chkOutColumns")->setChecked(true);
  page_->FillResponse(response);
  EXPECT_EQ(response.OutColumns(), "1-2");
}

TEST_F(APICallFrameTest, StartRules) {
  test::WriteFile(Path("in.txt"), "x\n");
  SetText("txtInputFileName", QString::fromStdString(Path("in.txt").string()));
  SetText("txtOutputFileName", QString::fromStdString(Path("out.txt").string()));
  // One explicit check is enough: every later edit below changes IsStartEnabled without calling it
  // again.
  page_->CheckStartEnabled();
  EXPECT_FALSE(page_->IsStartEnabled());  // no URL
  SetText("txtHTTPURL", "http://127.0.0.1/");
  EXPECT_TRUE(page_->IsStartEnabled());
  // Each of the three fields refuses a negative number but accepts 0.
  for (const char* name : {"txtRequestsPerSecond", "txtRequestsPerMinute", "txtIdleTimeout"}) {
    SetText(name, "-1");
    EXPECT_FALSE(page_->IsStartEnabled()) << name;
    SetText(name, "0");
    EXPECT_TRUE(page_->IsStartEnabled()) << name;
  }
  Find<QCheckBox>("chkOutColumns")->setChecked(true);
  EXPECT_FALSE(page_->IsStartEnabled());  // ticked but empty
  SetText("txtOutColumns", "1");
  EXPECT_TRUE(page_->IsStartEnabled());
}

// Two input lines each make one request to the local nginx. The output keeps source column 1 and
// appends the value that the "data.name" rule extracts from the JSON answer.
TEST_F(APICallFrameTest, StartCallsTheApiForEveryLine) {
  ASSERT_TRUE(window_->Engine().Karu->ExtensionLoaded()) << ExtensionHost().LoadError();
  test::TNginx server(Path("nginx"));
  test::WriteFile(Path("in.txt"), "first,1\nsecond,2\n");
  SetText("txtInputFileName", QString::fromStdString(Path("in.txt").string()));
  SetText("txtOutputFileName", QString::fromStdString(Path("out.txt").string()));
  SetText("txtHTTPURL", QString::fromStdString(server.HttpURL("/json")));
  SetText("txtRequestsPerSecond", "0");
  // The option that shows in the output: a JSON value after the first source column.
  Find<QCheckBox>("chkOutColumns")->setChecked(true);
  SetText("txtOutColumns", "1");
  SetText("txtExtractRulePath", "data.name");
  Click("btnAddExtractRule");

  page_->CheckStartEnabled();
  ASSERT_TRUE(window_->StartButton()->isEnabled());
  QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
  QElapsedTimer timer;
  timer.start();
  // The run ends only when the window has stopped and the status line holds a final "Process …"
  // text. Events are pumped in 20 ms slices, for at most 30 s, so that the run can advance.
  const auto ended = [&] {
    return !window_->Running() && window_->StatusLine()->text().startsWith("Process ");
  };
  while (!ended() && timer.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(ended()) << "the process did not end";
  EXPECT_EQ(window_->StatusLine()->text().toStdString(), "Process completed.");
  std::string output = test::ReadFile(Path("out.txt"));
  // Either line order is accepted, since the test does not fix the order in which the two answers
  // are written.
  EXPECT_TRUE(output == "first,a b\r\nsecond,a b\r\n" || output == "second,a b\r\nfirst,a b\r\n") << output;
}

}  // namespace
}  // namespace brenvik
