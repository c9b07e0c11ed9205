// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <vector>

#include "engine/io/FileOps.h"

class QTreeWidget;

namespace brenvik {

// A window listing files with their sizes (the files an action created); a double click views
// one with the page's viewer.
class TFrmFileList : public QDialog {
  Q_OBJECT
 public:
  TFrmFileList(QWidget* parent, const QString& title, const std::vector<TFileName>& files);

  QTreeWidget& List() const { return *list_; }

 signals:
  void ViewRequested(const QString& name);

 private:
  QTreeWidget* list_;
};

}  // namespace brenvik
