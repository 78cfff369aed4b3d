#pragma once
// What the options window asks of windows that come from elsewhere: the
// automatic update check and the first-use hand-off. The options window runs
// its loading while it is being created, so these live in one process-wide
// object that the other windows connect to before (or while) it exists.
#include <QObject>
#include <QString>
#include <functional>

namespace vantrel {

class TOptionsHooks : public QObject {
  Q_OBJECT
 public:
  static TOptionsHooks &Instance();

  // What the synchronisation window shows: the active account (empty = none)
  // and how many data folders it lists. Installed by that window; without it
  // the options window never starts the first-use hand-off.
  struct TAccountState {
    QString activeAccount;
    int dataFolders = 0;
  };
  std::function<TAccountState()> AccountState;

 signals:
  // Automatic update check due (AutoUpdate on, more than 15 whole days since
  // LastCheck); emitted by the options window's loading. The update check
  // connects here; it must be connected before the options window is created,
  // because creating it runs the loading.
  void updateCheckRequested();
  // Apply found no account and no data folder: switch the ribbon to the
  // synchronisation page and show the synchronisation window and the
  // add-account dialog.
  void firstUseRequested();

 private:
  TOptionsHooks() = default;
};

}  // namespace vantrel
