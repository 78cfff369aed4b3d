/*
 * Reads positions out of text and rewrites the location panel's edits from one notation into the
 * others. ParseMapCenter goes through the same C-locale range check as single latitudes and
 * longitudes and yields nothing on bad input. ConvertCoordinates instead uses the user's locale
 * and throws: it brings the selected notation to decimal degrees first, then writes the other
 * texts from those two numbers.
 */
#include "map/TMapCoordinates.h"

#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace vantrel {

namespace {

std::optional<double> ParseInRange(const QString &text, double limit) {
  static const QLocale c = [] {
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
  }();
  bool ok = false;
  const double value = c.toDouble(text.trimmed(), &ok);
  // QLocale can read "nan" as a number, and a NaN compares false with the limit, so isfinite has
  // to refuse it. The limit itself passes: 90 is a latitude.
  if (!ok || !std::isfinite(value) || std::fabs(value) > limit) return std::nullopt;
  return value;
}

// An empty edit throws like any other non-number. No range is checked here, so 95 degrees goes
// through.
double Read(const QString &text, const QLocale &locale) {
  bool ok = false;
  const double value = locale.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) throw std::invalid_argument("not a number: " + text.toStdString());
  return value;
}

QString Write(double value, const QLocale &locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  double rounded = std::round(value * 1e5) / 1e5;
  if (rounded == 0) rounded = 0;  // no "-0"
  return plain.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

struct TDms {
  double degrees, minutes, seconds;
};

// Degrees with the value's sign; minutes and seconds of its magnitude, counted
// from the seconds the edits can hold (5 decimals) so 25.3 is 25° 18' 0".
TDms ToDms(double value) {
  // For -1.5 the total is 5400 seconds, so 90 whole minutes: -1 degrees, 30 minutes, 0 seconds.
  const double total = std::round(std::fabs(value) * 3600 * 1e5) / 1e5;
  const double wholeMinutes = std::floor(total / 60);
  return {std::trunc(value), std::fmod(wholeMinutes, 60), total - wholeMinutes * 60};
}

double FromDms(double degrees, double minutes, double seconds, bool negativeHemisphere) {
  // Degrees of -25 with 18 minutes in the southern hemisphere give a magnitude of 25.3, negated
  // once to -25.3.
  const double magnitude = std::fabs(degrees) + minutes / 60 + seconds / 3600;
  return degrees < 0 || negativeHemisphere ? -magnitude : magnitude;
}

void WriteDm(TCoordinateTexts &t, double lat, double lng, const QLocale &locale) {
  t.DLat = Write(std::trunc(lat), locale);
  t.MLat = Write((lat - std::trunc(lat)) * 60, locale);
  t.DLong = Write(std::trunc(lng), locale);
  t.MLong = Write((lng - std::trunc(lng)) * 60, locale);
}

void WriteDms(TCoordinateTexts &t, double lat, double lng, const QLocale &locale) {
  const TDms a = ToDms(lat), o = ToDms(lng);
  t.latD = Write(a.degrees, locale);
  t.latM = Write(a.minutes, locale);
  t.latS = Write(a.seconds, locale);
  // For -0.5 the degrees text is "0", so the hemisphere alone keeps the sign.
  t.LatHemisphere = lat < 0 ? 1 : 0;
  t.longD = Write(o.degrees, locale);
  t.longM = Write(o.minutes, locale);
  t.longS = Write(o.seconds, locale);
  t.LongHemisphere = lng < 0 ? 0 : 1;
}

}  // namespace

std::optional<double> ParseLatitude(const QString &text) {
  return ParseInRange(text, 90);
}
std::optional<double> ParseLongitude(const QString &text) {
  return ParseInRange(text, 180);
}

std::optional<TMapCenter> ParseMapCenter(const QString &text) {
  const QStringList parts = text.split(',');
  if (parts.size() != 3) return std::nullopt;
  const auto lat = ParseLatitude(parts[0]);
  const auto lng = ParseLongitude(parts[1]);
  bool ok = false;
  const int zoom = parts[2].trimmed().toInt(&ok);
  if (!lat || !lng || !ok || zoom < 0 || zoom > 19) return std::nullopt;
  return TMapCenter{*lat, *lng, zoom};
}

TCoordinateTexts ConvertCoordinates(const TCoordinateTexts &in, TNotation selected, const QLocale &locale) {
  TCoordinateTexts out = in;
  double lat = 0, lng = 0;
  switch (selected) {
    case TNotation::DegreesMinutesSeconds:
      lat = FromDms(Read(in.latD, locale), Read(in.latM, locale), Read(in.latS, locale), in.LatHemisphere == 1);
      lng = FromDms(Read(in.longD, locale), Read(in.longM, locale), Read(in.longS, locale), in.LongHemisphere == 0);
      out.Latitude = Write(lat, locale);
      out.Longitude = Write(lng, locale);
      WriteDm(out, lat, lng, locale);
      // Returns before WriteDms, which leaves the selected edits as typed.
      return out;
    case TNotation::Decimal:
      lat = Read(in.Latitude, locale);
      lng = Read(in.Longitude, locale);
      break;
    case TNotation::DegreesMinutes:
      lat = Read(in.MLat, locale) / 60 + Read(in.DLat, locale);
      lng = Read(in.MLong, locale) / 60 + Read(in.DLong, locale);
      out.Latitude = Write(lat, locale);
      out.Longitude = Write(lng, locale);
      break;
  }
  WriteDms(out, lat, lng, locale);
  // After a degree-minute reading this also normalises the edits just read: 25 and 90 make 26.5,
  // written back as 26 and 30.
  WriteDm(out, lat, lng, locale);
  return out;
}

}  // namespace vantrel
