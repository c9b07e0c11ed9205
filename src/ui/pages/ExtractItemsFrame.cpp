// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/ExtractItemsFrame.h"

#include <QCheckBox>
#include <QLayout>

#include "engine/MailListUtils.h"
#include "lang/LangTexts.h"
#include "ui/QtText.h"
#include "ui_UtilityFrameTemplate.h"

namespace brenvik {

using namespace qtext;

TExtractItemsFrame::TExtractItemsFrame(QWidget* parent) : TUtilityFrameTemplate(parent) {
  // The output is always a file of its own: the inputs are never rewritten in place.
  utilityUi_->chkSameAsInput->setChecked(false);
  utilityUi_->chkSameAsInput->setVisible(false);
  // The start check is the base utility check only; the sort boxes never block a start.
  Events.OnCheckStartEnabled = [this](TActionFrameTemplate&) { SetStartEnabled(UtilityStartEnabled()); };
}

// Each derived constructor must call this before sort_ or removeDuplicates_ is used, because
// UpdateEnabling dereferences both pointers.
void TExtractItemsFrame::SetOptions(QWidget* options, QCheckBox* sort, QCheckBox* removeDuplicates) {
  OptionsArea()->layout()->addWidget(options);
  sort_ = sort;
  removeDuplicates_ = removeDuplicates;
  connect(sort_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  UpdateEnabling();
}

void TExtractItemsFrame::UpdateEnabling() {
  // For example, when Sort is unticked, Remove Duplicates is greyed out but keeps its tick.
  removeDuplicates_->setEnabled(sort_->isChecked());
}

std::vector<TPersistedControl> TExtractItemsFrame::PersistedControls() const {
  return {{"lvInputFiles", TControlKind::ListView},
          {"txtOutputFileName", TControlKind::Edit},
          {"chkSort", TControlKind::CheckBox},
          {"chkRemoveDuplicates", TControlKind::CheckBox}};
}

void TExtractItemsFrame::LoadState(const std::string& section, const TLines& lines, bool& found) {
  TUtilityFrameTemplate::LoadState(section, lines, found);
  // A saved section may restore the hidden same-as-input box as ticked, so it is forced off again
  // after loading.
  utilityUi_->chkSameAsInput->setChecked(false);
  UpdateEnabling();
  CheckStartEnabled();
}

TMailListUtils* TExtractItemsFrame::PrepareStart(TMLThread* thread, bool inThread, bool interactive) {
  if (!TUtilityFrameTemplate::Start(thread, inThread, interactive)) return nullptr;
  TMailListUtils* engine = EngineObject();
  if (!engine || !CollectIntoEngine()) {
    ReportStartError({}, T(cYouMustSpecifyInputFile), interactive);
    return nullptr;
  }
  // Extract is reset first so that no field left by an earlier run carries over into this one.
  engine->Extract = TExtractSettings();
  engine->Extract.Sort = sort_->isChecked();
  // A ticked but disabled Remove Duplicates does not count. Sort on with Remove on gives 1; Sort
  // off with Remove ticked gives 0.
  engine->DuplicateMode = sort_->isChecked() && removeDuplicates_->isChecked() ? 1 : 0;
  engine->SortByDomain = false;
  engine->MultiColumn = false;
  return engine;
}

}  // namespace brenvik
