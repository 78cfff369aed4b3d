#pragma once
// The start and exit steps of the program shell that touch no window: the
// configuration the synchronisation window's creation prepares, and the exit
// sequence's release of databases and shared objects.
#include <QString>

#include "storage/ConfigSetup.h"

namespace vantrel {

// Creation of the synchronisation window, configuration part: opens the
// configuration database, reads its lists and the active account, prepares
// the central connection and sets up the account folder. A failure of the
// central parameters lands in centralError; one of the account folder set-up
// in setupError (the lists are still returned, as far as they were read).
TConfigLists OpenConfiguration(QString &centralError, QString &setupError);

// True when an account is active and at least one data folder is listed (the
// start waits for the lists then; the exit keeps the configuration).
bool HaveAccountAndFolder();

// Exit steps 4, 7 and 8: wipes the configuration database when no account is
// active or no data folder is listed, releases the three connections, empties
// the shared dictionaries. Returns whether it wiped.
bool RunExitSteps();

}  // namespace vantrel
