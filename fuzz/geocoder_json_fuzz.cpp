// Answers of the address service: any body as a search and as a reverse
// answer, and the addresses asked for a found place and for any query text
// (checked when the base address makes a valid one: an unusable base address
// fails as a request, as an unreachable one does).
#include <QUrlQuery>
#include <cmath>

#include "FuzzInput.h"
#include "map/TGeocoder.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::TFuzzInput in(data, size);
  static TGeocoder geocoder;  // one network manager for the whole run
  geocoder.SetBaseUrl(in.Text());
  const QString query = in.Text();
  const std::string_view rest = in.Rest();
  const QByteArray body(rest.data(), qsizetype(rest.size()));
  ParseReverseAnswer(body);
  for (const TGeoPlace &p : ParseSearchAnswer(body)) {
    // A place goes onto the map and back to the service: a real position only.
    if (!std::isfinite(p.lat) || !std::isfinite(p.lng) || std::abs(p.lat) > 90 || std::abs(p.lng) > 180)
      __builtin_trap();
    const QUrl reverse = geocoder.ReverseUrl(p.lat, p.lng);
    const QUrlQuery asked(QUrl::fromEncoded(reverse.toEncoded()));
    if (reverse.isValid() && (std::abs(asked.queryItemValue(QStringLiteral("lat")).toDouble() - p.lat) > 1e-7 ||
                              std::abs(asked.queryItemValue(QStringLiteral("lon")).toDouble() - p.lng) > 1e-7))
      __builtin_trap();
  }
  // The query reaches the service exactly as typed, whatever it holds.
  const QUrl url = geocoder.SearchUrl(query);
  const QUrlQuery sent(QUrl::fromEncoded(url.toEncoded()));
  if (url.isValid() && sent.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded) != query) __builtin_trap();
  return 0;
}
