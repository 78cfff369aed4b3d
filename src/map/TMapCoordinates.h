#pragma once
// Positions on their way to the map: texts from grids, the live host or the
// settings are read as finite numbers in the C locale (or refused), and the
// location panel's three notations are converted into each other.
#include <QLocale>
#include <QString>
#include <optional>

namespace vantrel {

// A latitude (-90..90) or longitude (-180..180) written with "." as decimal
// separator; nothing when the text is not such a number.
std::optional<double> ParseLatitude(const QString &text);
std::optional<double> ParseLongitude(const QString &text);

struct TMapCenter {
  double lat = 25.30;
  double lng = 51.49;
  int zoom = 10;
};
// "lat,lng,zoom" (zoom 0..19); nothing when malformed.
std::optional<TMapCenter> ParseMapCenter(const QString &text);

enum class TNotation { Decimal, DegreesMinutesSeconds, DegreesMinutes };

// The location panel's edits as texts in the user's number format.
struct TCoordinateTexts {
  QString Latitude, Longitude;                    // decimal degrees
  QString latD, latM, latS, longD, longM, longS;  // degrees, minutes, seconds
  QString DLat, MLat, DLong, MLong;               // degrees, minutes
  int LatHemisphere = 0;                          // 0 "N", 1 "S"
  int LongHemisphere = 1;                         // 0 "W", 1 "E"
  bool operator==(const TCoordinateTexts &) const = default;
};

// Reads the notation selected and rewrites the other two from it (numbers
// with up to 5 decimals). Degree-minute-second degrees carry the sign of a
// negative value as well as the hemisphere; either one makes the value
// negative (not both undoing each other). Degree-minute minutes keep the
// value's sign. Throws std::invalid_argument for a text that is not a number
// in the locale.
TCoordinateTexts ConvertCoordinates(const TCoordinateTexts &in, TNotation selected, const QLocale &locale);

}  // namespace vantrel
