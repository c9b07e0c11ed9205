// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run/QtSyncInvoker.h"

#include <QThread>

namespace brenvik {

TQtSyncInvoker::TQtSyncInvoker(QObject* parent) : QObject(parent) {}

void TQtSyncInvoker::Invoke(const std::function<void()>& work) {
  // On the object's own thread the work runs directly, because a blocking queued call to its own
  // thread would deadlock.
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  // Capturing `work` by reference holds up because this call blocks until the lambda has run.
  QMetaObject::invokeMethod(
      this, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void TQtSyncInvoker::Post(std::function<void()> work) {
  // Moves the work into the queued lambda and returns at once. The work runs later, when the
  // object's thread runs its event loop.
  QMetaObject::invokeMethod(
      this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

}  // namespace brenvik
