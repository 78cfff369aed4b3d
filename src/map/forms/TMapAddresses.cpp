// The map window's address lookups for other windows (a position marked on
// the map with its address; the address of a position as text), and what the
// map area says when the map service or the address service fails: the
// service's address and the cause.
#include <utility>

#include "map/TMapPageHost.h"
#include "map/TServiceProbe.h"
#include "map/forms/TMapToolsForm.h"
#include "options/TAPPlanguages.h"

namespace vantrel {

void TMapToolsForm::TilesFailed(const QString &tileUrl) {
  // The page gives the address of its tile; only the configured service is asked.
  const QUrl tile(tileUrl);
  if (FTileProbing || !IsTileOfTemplate(tile, FTileUrl)) return;
  FTileProbing = true;
  const QString configured = FTileUrl;
  FTileProbe->Probe(tile, [this, configured](const TServiceFailure &failure) {
    FTileProbing = false;
    if (configured != FTileUrl) return;  // the settings changed meanwhile
    if (failure.kind == TServiceFailure::sfNone) return;
    PageCall("showMapNotice", {QStringLiteral("tiles"), ServiceNotice(Lang.maps_labels.mapservicefailed, configured,
                                                                      failure, CurrentLanguageTexts())});
  });
}

QString TMapToolsForm::GeocodingFailureText(const TGeocoder::TAnswer &answer) const {
  // Not configured: no service was asked, so there is no address or cause to name.
  if (answer.failure.kind == TServiceFailure::sfNone) return answer.error;
  return ServiceNotice(Lang.maps_labels.geocodingfailed, FGeocoder->BaseUrl(), answer.failure, CurrentLanguageTexts());
}

void TMapToolsForm::GeocodingNotice(const TGeocoder::TAnswer &answer) {
  if (answer.ok) {
    if (std::exchange(FAddressNoticeShown, false)) PageCall("hideMapNotice", {QStringLiteral("address")});
    return;
  }
  // Not configured is said beside the address tools; a service that failed also over the map.
  if (answer.failure.kind == TServiceFailure::sfNone) return;
  FAddressNoticeShown = true;
  PageCall("showMapNotice", {QStringLiteral("address"), GeocodingFailureText(answer)});
}

QString TMapToolsForm::AddressOrWhy(const TGeocoder::TAnswer &answer) {
  if (!answer.ok) return answer.error;
  return answer.address.isEmpty() ? QStringLiteral("No results found") : answer.address;
}

void TMapToolsForm::ShowLocation(double lat, double lng) {
  PageCall("deletecodeLatLng");
  FGeocoder->Reverse(lat, lng, [this, lat, lng](const TGeocoder::TAnswer &answer) {
    GeocodingNotice(answer);
    // The marker comes also when no address does: the position is what was asked for.
    PageCall("codeLatLng", {lat, lng, answer.ok ? answer.address : QString()});
  });
}

void TMapToolsForm::AddressOf(double lat, double lng, std::function<void(const QString &)> done) {
  FGeocoder->Reverse(lat, lng, [this, done](const TGeocoder::TAnswer &answer) {
    done(answer.ok ? AddressOrWhy(answer) : GeocodingFailureText(answer));
  });
}

}  // namespace vantrel
