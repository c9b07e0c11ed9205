// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/SystemActionFrame.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextCursor>

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui_SystemActionFrame.h"

namespace brenvik {

using namespace qtext;

// FrameClass describes the page without building it: Caption, GroupName and Description are
// lambdas, so T() runs each time a text is asked for, and Create builds a new page under the given
// owner.
TFrameClass TSystemActionFrame::FrameClass() {
  TFrameClass frameClass;
  frameClass.ActionTitle = "System Actions";
  frameClass.Caption = [] { return T(cSystemActions); };
  frameClass.GroupName = [] { return T(cUtilities); };
  frameClass.IconName = "IDI_CONTROL_PANEL";
  frameClass.Description = [] { return T(cSystemActionsTooltip); };
  frameClass.Create = [](QWidget* owner) -> TActionFrameTemplate* { return new TSystemActionFrame(owner); };
  return frameClass;
}

TSystemActionFrame::TSystemActionFrame(QWidget* parent)
    : TDwepActionFrameTemplate(parent), ui_(std::make_unique<Ui::SystemActionFrame>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("SystemActionFrame"));
  // Each edit of the commands re-runs the start check, which the constructor routes to
  // UpdateStartEnabled through OnCheckStartEnabled.
  connect(ui_->memSystemActions, &QPlainTextEdit::textChanged, this, [this] { CheckStartEnabled(); });
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { UpdateStartEnabled(); };
}

TSystemActionFrame::~TSystemActionFrame() = default;

QString TSystemActionFrame::GetCaption() const {
  return T(cSystemActions);
}
QString TSystemActionFrame::GetGroupName() const {
  return T(cUtilities);
}
QString TSystemActionFrame::GetDescription() const {
  return T(cSystemActionsTooltip);
}
QString TSystemActionFrame::ConsoleText() const {
  return ui_->memConsoleOutput->toPlainText();
}

void TSystemActionFrame::UpdateStartEnabled() {
  // Start turns on once the box holds anything but whitespace, so a box of only blank lines keeps
  // it off.
  SetStartEnabled(!ui_->memSystemActions->toPlainText().trimmed().isEmpty());
}

std::vector<TPersistedControl> TSystemActionFrame::PersistedControls() const {
  return {{"memSystemActions", TControlKind::Memo}, {"chkOemToAnsi", TControlKind::CheckBox}};
}

bool TSystemActionFrame::Start(TMLThread* thread, bool inThread, bool interactive) {
  if (!TDwepActionFrameTemplate::Start(thread, inThread, interactive)) return false;
  TMailListUtils* engine = EngineObject();
  if (!engine) return false;
  // Commands is emptied first so a second run does not append to the first run's lines; every line
  // of the box, blank ones included, is then pushed in box order.
  engine->Commands.clear();
  for (const QString& line : ui_->memSystemActions->toPlainText().split(QLatin1Char('\n')))
    engine->Commands.push_back(line.toUtf8().toStdString());
  engine->OemToAnsi = ui_->chkOemToAnsi->isChecked();
  // Reset on every start so a non-interactive run gets no console callback, even after an
  // interactive run set one.
  engine->ConsoleOutput = nullptr;
  if (interactive) {
    ui_->memConsoleOutput->clear();
    // Output arrives on the action's thread; the box is written on the user-interface thread.
    QPointer<QPlainTextEdit> box = ui_->memConsoleOutput;
    engine->ConsoleOutput = [box](const std::string& text) {
      QString piece = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
      // Carriage returns are dropped so CR LF line ends show as one line break in the box.
      piece.remove(QLatin1Char('\r'));
      // The call is queued to the box, or to the application object once the box is gone, so the
      // lambda runs on that object's thread; it checks the QPointer again because the box may be
      // destroyed between posting and running.
      QMetaObject::invokeMethod(
          box.data() ? static_cast<QObject*>(box.data()) : QCoreApplication::instance(),
          [box, piece] {
            if (!box) return;
            QTextCursor cursor(box->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(piece);
          },
          Qt::QueuedConnection);
    };
  }
  // True means the run was handed on; the commands themselves run later in RunSystemActions.
  StartAction(thread, inThread,
              [engine](TMLThread* worker, IProcessOwner* owner) { engine->RunSystemActions(worker, owner); });
  return true;
}

}  // namespace brenvik
