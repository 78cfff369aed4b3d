#pragma once
// Address search and reverse geocoding against a Nominatim-compatible
// service ("/search?q=…&format=json", "/reverse?lat=…&lon=…&format=json") at
// the base address of settings.ini [map] GeocodeUrl. Requests are
// asynchronous with a timeout; each answer goes to the callback of its own
// request, on the thread that made it.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "map/TServiceProbe.h"

class QNetworkAccessManager;

namespace vantrel {

struct TGeoPlace {
  double lat = 0, lng = 0;
  QString name;  // display_name
};

// Parses a search answer (a JSON array of places whose lat and lon are
// numbers written as text); places without a readable position are left out.
std::vector<TGeoPlace> ParseSearchAnswer(const QByteArray &json);
// Parses a reverse answer (one place object; an "error" member or no
// display_name gives an empty name).
QString ParseReverseAnswer(const QByteArray &json);

class TGeocoder : public QObject {
  Q_OBJECT
 public:
  explicit TGeocoder(QObject *parent = nullptr);

  // Base address; empty means "no geocoder configured".
  void SetBaseUrl(const QString &url) { FBase = url.trimmed(); }
  bool Configured() const { return !FBase.isEmpty(); }
  const QString &BaseUrl() const { return FBase; }
  void SetTimeout(int milliseconds) { FTimeout = milliseconds; }

  struct TAnswer {
    bool ok = false;
    QString error;                  // for the user when !ok
    std::vector<TGeoPlace> places;  // search
    QString address;                // reverse ("" when the service knows none)
    TServiceFailure failure;        // what went wrong with the service (none when not configured)
  };
  using TCallback = std::function<void(const TAnswer &)>;

  // The callback runs once, later, also when not configured or on failure.
  void Search(const QString &query, TCallback done);
  void Reverse(double lat, double lng, TCallback done);

  QUrl SearchUrl(const QString &query) const;
  QUrl ReverseUrl(double lat, double lng) const;

  static QString NotConfiguredText();

 private:
  void Get(const QUrl &url, std::function<void(TAnswer &, const QByteArray &)> parse, TCallback done);

  QNetworkAccessManager *FNet;
  QString FBase;
  int FTimeout = 10000;
};

}  // namespace vantrel
