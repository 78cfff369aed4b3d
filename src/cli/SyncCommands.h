#pragma once
#include <QStringList>

#include "storage/TConfigDatabase.h"

namespace vantrel::cli {

// "sync [--tracker ID]... [--quiet] [--wait]", "repair [--tracker ID]... [--wait]"
// and "trackers [--format csv|json]".
int SyncCommand(const QStringList &args);
int RepairCommand(const QStringList &args);
int TrackersCommand(const QStringList &args);

// The active account, its data folders and its account folder.
struct TActiveState {
  TStoredAccount Account;
  QStringList Folders;
  QString AccountPath;
};
// Sets AppSettings to the active account and prepares its folder; refused
// (TCliError) when there is no active account or no data folder.
TActiveState ActiveState();
// Tracker ids in the list's order (by vehicle), as the window would check them.
QStringList TrackerIdsByVehicle();

}  // namespace vantrel::cli
