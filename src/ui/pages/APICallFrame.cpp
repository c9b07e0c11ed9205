// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/APICallFrame.h"

#include <QAction>

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "netverify/actions/KaruBridge.h"
#include "ui/QtText.h"
#include "ui/run/Prompter.h"
#include "ui/widgets/InputListView.h"
#include "ui_APICallFrame.h"

namespace brenvik {

using namespace qtext;

namespace {

// A whole number >= 0 in a box; -1 when the text is not one.
int NonNegative(const QLineEdit* edit) {
  // Parses the trimmed text: "12" gives 12 and " 3 " gives 3, while "-2", "" or "x" give -1.
  bool ok = false;
  const int value = edit->text().trimmed().toInt(&ok);
  return ok && value >= 0 ? value : -1;
}

// The ticked entries of a list as lines: caption alone, or caption, separator and first sub-item.
TLineList TickedLines(const TListView& list, const QString& separator, bool subItemFirst) {
  // Walks the indexes TakingPart returns. A null separator yields the caption alone, but an empty
  // non-null one still joins. With "=", the parameter "name"/"value" becomes "name=value". With
  // ":" and subItemFirst, rule path "p" from "Body" becomes "Body:p".
  TLineList lines;
  for (const int index : list.TakingPart()) {
    const QTreeWidgetItem* item = list.Item(index);
    QString line = item->text(0);
    if (!separator.isNull())
      line = subItemFirst ? item->text(1) + separator + item->text(0)
                          : item->text(0) + separator + item->text(1);
    lines.push_back(U(line));
  }
  return lines;
}

// "&Add" appends a ticked entry of the given texts; "&Replace" changes the selected one.
void WireEntry(TListView& list, QAbstractButton& add, QAbstractButton& replace,
               const std::function<QStringList()>& texts) {
  // Both handlers use the list as connection context, so they disconnect when the list is
  // destroyed. `texts` is copied into each lambda.
  QObject::connect(&add, &QAbstractButton::clicked, &list, [&list, texts] {
    const QStringList values = texts();
    // An empty first text adds nothing; value(0) also returns an empty string when `texts` returns
    // an empty list. The remaining texts become the new item's sub-items.
    if (values.value(0).isEmpty()) return;
    list.AppendItem(values.value(0), values.mid(1), 0);
  });
  QObject::connect(&replace, &QAbstractButton::clicked, &list, [&list, texts] {
    QTreeWidgetItem* item = list.currentItem();
    const QStringList values = texts();
    // Replacing needs a current item and a non-empty first text. Columns beyond the texts given
    // keep their old text.
    if (!item || values.value(0).isEmpty()) return;
    for (int column = 0; column < values.size(); ++column) item->setText(column, values[column]);
  });
}

}  // namespace

// Captions are lambdas, so each is read from the language table when asked for, in the language
// then active. Create builds a new frame for the given owner.
TFrameClass TAPICallFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "Test API";
  frameClass.Caption = [] { return T(cTestAPI); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_CLOUD_CALL";
  frameClass.Description = [] { return T(cTestAPITooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TAPICallFrame(owner); };
  return frameClass;
}

// Every control that affects starting calls CheckStartEnabled. Through Events.OnCheckStartEnabled,
// set at the end, that runs UpdateStartEnabled.
TAPICallFrame::TAPICallFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::APICallFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("APICallFrame"));
  Properties.InputFile.Edit = ui_->txtInputFileName;
  Properties.InputFile.SizeLabel = ui_->lblInputFileSize;
  WireNameBox(Properties.InputFile, ui_->btnInputFile);
  Properties.OutputFile.Edit = ui_->txtOutputFileName;
  Properties.OutputFile.SizeLabel = ui_->lblOutputFileSize;
  WireNameBox(Properties.OutputFile, ui_->btnOutputFile);
  for (TListView* list : {ui_->lvParams, ui_->lvHeaders, ui_->lvExtractRules}) {
    list->SetHasImages(false);
    list->SetReportView(true);
    // Delete removes the selected entries (these are not file lists: no sizes, no file menu).
    auto* remove = new QAction(list);
    // WidgetShortcut makes Delete act only on the list that has focus, not on all three.
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(remove);
    connect(remove, &QAction::triggered, this, [this, list] {
      // Deleting the selected tree items removes them from the list. Start is then re-checked.
      qDeleteAll(list->selectedItems());
      CheckStartEnabled();
    });
  }
  WireEntryButtons();
  connect(ui_->btnOutputDir, &QAbstractButton::clicked, this, [this] { BrowseOutputDir(); });
  for (QLineEdit* edit : {ui_->txtHTTPURL, ui_->txtRequestsPerSecond, ui_->txtRequestsPerMinute,
                          ui_->txtOutColumns, ui_->txtConnectTimeout, ui_->txtIdleTimeout})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckStartEnabled(); });
  connect(ui_->chkOutColumns, &QAbstractButton::toggled, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
}

TAPICallFrame::~TAPICallFrame() = default;

QString TAPICallFrame::GetCaption() const {
  return T(cTestAPI);
}
QString TAPICallFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TAPICallFrame::GetDescription() const {
  return T(cTestAPITooltip);
}

void TAPICallFrame::WireEntryButtons() {
  WireEntry(*ui_->lvParams, *ui_->btnAddParam, *ui_->btnReplaceParam, [this] {
    return QStringList{ui_->txtAddParamName->text(), ui_->txtAddParamValue->text()};
  });
  WireEntry(*ui_->lvHeaders, *ui_->btnAddHeader, *ui_->btnReplaceHeader,
            [this] { return QStringList{ui_->txtAddHeader->text()}; });
  WireEntry(*ui_->lvExtractRules, *ui_->btnAddExtractRule, *ui_->btnReplaceExtractRule, [this] {
    return QStringList{ui_->txtExtractRulePath->text(), ui_->cmbExtractRuleFrom->currentText()};
  });
}

void TAPICallFrame::BrowseOutputDir() {
  const QString chosen = Prompter().DirectoryName(this, tr("Open Output Directory"),
                                                  tr("Select Output Directory"), ui_->txtOutputDir->text());
  if (!chosen.isEmpty()) ui_->txtOutputDir->setText(chosen);
}

void TAPICallFrame::UpdateStartEnabled() {
  // The column text is only required while its box is checked.
  const bool columnsOk = !ui_->chkOutColumns->isChecked() || !ui_->txtOutColumns->text().trimmed().isEmpty();
  // Start needs input and output names, a URL, and a whole number of zero or more in all four
  // number boxes. An empty number box gives -1 and keeps Start off.
  SetStartEnabled(!GetInputFileName(true).isEmpty() && !GetOutputFileName(true).isEmpty() &&
                  !ui_->txtHTTPURL->text().trimmed().isEmpty() &&
                  NonNegative(ui_->txtRequestsPerSecond) >= 0 &&
                  NonNegative(ui_->txtRequestsPerMinute) >= 0 && NonNegative(ui_->txtConnectTimeout) >= 0 &&
                  NonNegative(ui_->txtIdleTimeout) >= 0 && columnsOk);
}

// Lists, by object name and kind, the controls the frame persists; each name must match an object
// name in the form.
std::vector<TPersistedControl> TAPICallFrame::PersistedControls() const {
  return {{"txtInputFileName", TControlKind::Edit},     {"txtOutputFileName", TControlKind::Edit},
          {"cmbHTTPMethod", TControlKind::ComboBox},    {"txtHTTPURL", TControlKind::Edit},
          {"rbBodyNone", TControlKind::RadioButton},    {"rbBodyMultiPartForm", TControlKind::RadioButton},
          {"rbBodyForm", TControlKind::RadioButton},    {"rbBodyRaw", TControlKind::RadioButton},
          {"lvParams", TControlKind::ListView},         {"lvHeaders", TControlKind::ListView},
          {"cmbRawType", TControlKind::ComboBox},       {"memRawText", TControlKind::Memo},
          {"txtRequestsPerSecond", TControlKind::Edit}, {"txtRequestsPerMinute", TControlKind::Edit},
          {"chkOutHTTPLog", TControlKind::CheckBox},    {"chkOutColumns", TControlKind::CheckBox},
          {"txtOutColumns", TControlKind::Edit},        {"lvExtractRules", TControlKind::ListView},
          {"chkOutputDir", TControlKind::CheckBox},     {"txtOutputDir", TControlKind::Edit},
          {"txtConnectTimeout", TControlKind::Edit},    {"txtIdleTimeout", TControlKind::Edit},
          {"chkNoVerifyTLS", TControlKind::CheckBox},   {"txtCAFile", TControlKind::Edit}};
}

void TAPICallFrame::FillRequest(TKaruExtHTTPRequest& request) const {
  // The combo index is used as the enum value, and -1 (no selection) becomes 0. The combo's item
  // order must therefore follow the enum's order.
  request.RequestMethod = static_cast<TRequestMethod>(std::max(0, ui_->cmbHTTPMethod->currentIndex()));
  request.RequestURL = U(ui_->txtHTTPURL->text().trimmed());
  request.Params = TickedLines(*ui_->lvParams, QStringLiteral("="), false);
  // A null separator makes each header line the caption alone.
  request.Headers = TickedLines(*ui_->lvHeaders, QString(), false);
  request.Raw.clear();
  // Empty memo lines are dropped, so blank lines never reach the raw body.
  for (const QString& line : ui_->memRawText->toPlainText().split(QLatin1Char('\n')))
    if (!line.isEmpty()) request.Raw.push_back(U(line));
  request.RawBodyType = static_cast<TRawBodyType>(std::max(0, ui_->cmbRawType->currentIndex()));
  // The first checked button in this order wins; with none checked, the body type is btNone.
  request.BodyType = ui_->rbBodyMultiPartForm->isChecked() ? btMultiPartForm
                     : ui_->rbBodyForm->isChecked()        ? btForm
                     : ui_->rbBodyRaw->isChecked()         ? btRaw
                                                           : btNone;
  // Either timeout is -1 when its box holds no whole number; UpdateStartEnabled keeps Start off in
  // that case.
  request.TimeoutConnect = NonNegative(ui_->txtConnectTimeout);
  request.TimeoutIdle = NonNegative(ui_->txtIdleTimeout);
  request.VerifyTLS = !ui_->chkNoVerifyTLS->isChecked();
  request.CAFile = U(ui_->txtCAFile->text().trimmed());
}

void TAPICallFrame::FillResponse(TKaruExtHTTPResponse& response) const {
  response.OutHTTPLog = ui_->chkOutHTTPLog->isChecked();
  // An unchecked box passes an empty string to SetOutColumns.
  response.SetOutColumns(ui_->chkOutColumns->isChecked() ? U(ui_->txtOutColumns->text().trimmed())
                                                         : std::string());
  response.ExtractRules = TickedLines(*ui_->lvExtractRules, QStringLiteral(":"), true);
  response.OutResponse = ui_->chkOutputDir->isChecked();
  response.OutputDir = U(ui_->txtOutputDir->text().trimmed());
}

// The base Start runs first, and a false result or a missing engine stops here. All engine fields
// are filled before StartAction, because the action reads them when it calls CallAPI.
bool TAPICallFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  engine->InputFile = PathOf(GetInputFileName());
  engine->OutputFile = PathOf(GetOutputFileName());
  engine->RequestsPerSecond = NonNegative(ui_->txtRequestsPerSecond);
  engine->RequestsPerMinute = NonNegative(ui_->txtRequestsPerMinute);
  FillRequest(engine->Karu->HTTPRequest);
  FillResponse(engine->Karu->HTTPResponse);
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->CallAPI(worker, owner); });
  return true;
}

}  // namespace brenvik
