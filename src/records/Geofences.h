#pragma once
// Geofence polygons as stored: "(lat,lng),(lat,lng),..." in decimal degrees.
#include <QString>
#include <vector>

namespace vantrel {

struct TGeoPoint {
  double lat = 0, lng = 0;
};

// Splits the text at "),(" and drops every "(" and ")"; each part is "lat,lng".
// Parts that do not read as two numbers are left out.
std::vector<TGeoPoint> ParseGeofencePoints(const QString &data);

// Even-odd ray casting with x = latitude, y = longitude over the closed polygon.
bool PointInGeofence(const std::vector<TGeoPoint> &points, double lat, double lng);

}  // namespace vantrel
