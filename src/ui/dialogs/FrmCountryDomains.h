// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/dialogs/FrmReferenceList.h"

namespace brenvik {

// The "Country Domains" editor of the Extract And Clean page.
class TFrmCountryDomains : public TFrmReferenceList {
  Q_OBJECT
 public:
  TFrmCountryDomains(const std::vector<std::string>& list, std::filesystem::path fileName,
                     QWidget* parent = nullptr);
};

}  // namespace brenvik
