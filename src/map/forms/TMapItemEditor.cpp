/*
 * Runs one store edit at a time on a worker thread for the map item editors. RunEdit disables the
 * dialog and starts the edit; when the watcher reports the end, the dialog is enabled, a failure
 * is shown, and then the caller's callback and EditDone follow on the user-interface thread.
 */
#include "map/forms/TMapItemEditor.h"

#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>

#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"

namespace vantrel {

TMapItemEditor::TMapItemEditor(ITrackingMap &map, QWidget *parent) : QDialog(parent), FMap(map) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  Store = [] {
    TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    const auto account = config.ActiveAccount();
    return TMapItemStore({TConfigDatabase::FileNameIn(AppSettings.AppPath), account ? account->username : QString(),
                          TCentralLogin::FromAppSettings()},
                         Schemas::InfoDatabasePath(AppSettings.Path));
  };
  connect(&FWatcher, &QFutureWatcher<TEditOutcome>::finished, this, [this] {
    setEnabled(true);
    const TEditOutcome outcome = FWatcher.result();
    if (!outcome.Done) QMessageBox::warning(this, windowTitle(), outcome.Message);
    if (FFinished) FFinished(outcome);
    emit EditDone(outcome.Done);
  });
}

void TMapItemEditor::RunEdit(std::function<TEditOutcome(TMapItemStore &)> edit,
                             std::function<void(const TEditOutcome &)> finished) {
  if (Busy()) return;
  FFinished = std::move(finished);
  setEnabled(false);
  // The store is made here, on the calling thread, and moved into the task.
  TMapItemStore store = Store();
  FWatcher.setFuture(QtConcurrent::run([store = std::move(store), edit = std::move(edit)]() mutable {
    try {
      return edit(store);
    } catch (const std::exception &e) {
      // An exception becomes a failed outcome, so it reaches the user as a message rather than
      // being thrown again by result().
      return TEditOutcome{false, QString::fromUtf8(e.what()), {}};
    }
  }));
}

}  // namespace vantrel
