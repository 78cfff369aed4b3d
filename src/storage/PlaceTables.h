#pragma once
// The local POI ("pois_" + udbs) and geofence ("gf") tables, one row per
// service id.
#include <QString>

namespace vantrel {

class TConnection;

// Create the table when absent. A table of an earlier version, which kept one
// row per name so that same-named places collapsed into one, is rebuilt in the
// layout keyed by the service id with the rows it holds; the next
// synchronisation brings back the places it had lost.
void CreatePoiTable(TConnection &info, const QString &udbs);
void CreateGfTable(TConnection &info);

}  // namespace vantrel
