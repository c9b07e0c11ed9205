// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmReferenceList.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "engine/runtime/Errors.h"
#include "ui/run/Prompter.h"

namespace brenvik {

// The caption gets " - " and the path only when a file already exists at fileName_, so a list
// never saved shows the bare title.
TFrmReferenceList::TFrmReferenceList(TReferenceList kind, const QString& title,
                                     const std::vector<std::string>& list, std::filesystem::path fileName,
                                     QWidget* parent)
    : QDialog(parent), kind_(kind), fileName_(std::move(fileName)) {
  QString caption = title;
  if (std::filesystem::exists(fileName_))
    caption += QStringLiteral(" - ") + QString::fromStdString(fileName_.string());
  setWindowTitle(caption);
  resize(360, 480);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(title, this);
  auto* groupLayout = new QVBoxLayout(group);
  memo_ = new QPlainTextEdit(group);
  memo_->setObjectName(QStringLiteral("memList"));
  // With NoWrap, each entry stays on one visual line, so what the user sees matches what Entries()
  // splits.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& entry : list) lines << QString::fromUtf8(entry.c_str());
  // Entries are joined with LF, the same character Entries() splits on.
  memo_->setPlainText(lines.join('\n'));
  groupLayout->addWidget(memo_);
  layout->addWidget(group, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through the overridden accept, which saves before closing; Cancel goes straight to
  // QDialog::reject.
  connect(buttons, &QDialogButtonBox::accepted, this, &TFrmReferenceList::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::vector<std::string> TFrmReferenceList::Entries() const {
  std::vector<std::string> entries;
  // Empty lines in the middle are kept as empty entries. Only trailing ones are dropped, so
  // "a\nb\n" gives {"a","b"} and an empty memo gives no entries.
  const QStringList lines = memo_->toPlainText().split('\n');
  for (const QString& line : lines) entries.push_back(line.toUtf8().toStdString());
  while (!entries.empty() && entries.back().empty()) entries.pop_back();
  return entries;
}

void TFrmReferenceList::accept() {
  try {
    // SaveReferenceList receives the kind and the folder that holds fileName_, not the file name
    // itself.
    SaveReferenceList(kind_, Entries(), fileName_.parent_path());
  } catch (const std::exception& ex) {
    Prompter().Message(this, IPrompter::TKind::Error, windowTitle(),
                       QString::fromStdString(ExceptionText(ex)));
    // Skipping QDialog::accept keeps the dialog open with the user's text intact, so the save can
    // be retried.
    return;
  }
  QDialog::accept();
}

// Each subclass only fixes the list kind and the title, translated in TFrmReferenceList's context,
// and sets its own object name.
TFrmTopLevelDomains::TFrmTopLevelDomains(const std::vector<std::string>& list, std::filesystem::path fileName,
                                         QWidget* parent)
    : TFrmReferenceList(TReferenceList::TopLevelDomains, TFrmReferenceList::tr("Top Level Domains"), list,
                        std::move(fileName), parent) {
  setObjectName(QStringLiteral("FrmTopLevelDomains"));
}

TFrmDomainSuffixList::TFrmDomainSuffixList(const std::vector<std::string>& list,
                                           std::filesystem::path fileName, QWidget* parent)
    : TFrmReferenceList(TReferenceList::DomainSuffixes, TFrmReferenceList::tr("Domain Suffix List"), list,
                        std::move(fileName), parent) {
  setObjectName(QStringLiteral("FrmDomainSuffixList"));
}

}  // namespace brenvik
