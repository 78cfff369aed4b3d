#pragma once
// Reload of the shared dictionaries from the account information database,
// by module (what the synchronisation window does when a worker asks for it).
#include <QString>

#include "storage/SharedModel.h"
#include "storage/TConnection.h"

namespace vantrel {

// Replaces the dictionaries module selects (mUsers selects none) with the
// rows of info; udbs names the POI table. Each dictionary is swapped whole, so
// readers on other threads never see it half filled.
void ReloadLists(TConnection &info, TModules module, const QString &udbs);

}  // namespace vantrel
