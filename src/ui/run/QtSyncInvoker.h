// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "engine/runtime/SyncInvoker.h"

namespace brenvik {

// Hands engine notifications to the thread this object lives in (the user-interface thread).
// Invoke() from a worker blocks until the work has run there; the user-interface thread must
// therefore never wait for a worker without running its event loop.
class TQtSyncInvoker : public QObject, public ISyncInvoker {
  Q_OBJECT
 public:
  explicit TQtSyncInvoker(QObject* parent = nullptr);
  void Invoke(const std::function<void()>& work) override;
  void Post(std::function<void()> work) override;
};

}  // namespace brenvik
