// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/FrmCountryDomains.h"

namespace brenvik {

// Builds the Country Domains editor: the shared reference-list dialog gets the CountryDomains
// kind, its translated title, the entries and their file, and only the object name is set here.
TFrmCountryDomains::TFrmCountryDomains(const std::vector<std::string>& list, std::filesystem::path fileName,
                                       QWidget* parent)
    : TFrmReferenceList(TReferenceList::CountryDomains, TFrmReferenceList::tr("Country Domains"), list,
                        std::move(fileName), parent) {
  setObjectName(QStringLiteral("FrmCountryDomains"));
}

}  // namespace brenvik
