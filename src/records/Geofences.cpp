/*
 * Turns stored polygon text into points and counts edge crossings to decide whether a position
 * lies inside.
 */
#include "records/Geofences.h"

#include <QStringList>

namespace vantrel {

std::vector<TGeoPoint> ParseGeofencePoints(const QString &data) {
  std::vector<TGeoPoint> points;
  if (data.isEmpty()) return points;
  const QStringList parts = data.split(QStringLiteral("),("));
  points.reserve(static_cast<size_t>(parts.size()));
  // Only the exact "),(" separates points: "(1,2), (3,4)" stays one part with four numbers and is
  // skipped.
  for (QString part : parts) {
    part.remove('(').remove(')');
    const QStringList xy = part.split(',');
    if (xy.size() != 2) continue;
    bool okLat = false, okLng = false;
    const TGeoPoint p{xy[0].trimmed().toDouble(&okLat), xy[1].trimmed().toDouble(&okLng)};
    if (okLat && okLng) points.push_back(p);
  }
  return points;
}

bool PointInGeofence(const std::vector<TGeoPoint> &points, double lat, double lng) {
  bool inside = false;
  const size_t n = points.size();
  if (n == 0) return false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TGeoPoint &a = points[i], &b = points[j];
    // The half-open ranges count a shared vertex once and skip edges of constant lng, so the
    // divisor is never zero.
    if (((a.lng < lng && lng <= b.lng) || (b.lng < lng && lng <= a.lng)) &&
        lat > a.lat + (lng - a.lng) / (b.lng - a.lng) * (b.lat - a.lat))
      inside = !inside;
  }
  return inside;
}

}  // namespace vantrel
