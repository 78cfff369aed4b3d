/*
 * Builds search and reverse requests for the address service and turns each reply into one answer
 * for the caller's callback. Search and Reverse differ in their URL and parser; Get does the rest,
 * sorting failures into messages for the user and running the parser when the service answered
 * properly.
 */
#include "map/TGeocoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include "map/TMapCoordinates.h"
#include "map/TServiceProbe.h"

namespace vantrel {

// A body that is not a JSON array reads as an empty one and gives no places, the same result as a
// search without hits.
std::vector<TGeoPlace> ParseSearchAnswer(const QByteArray &json) {
  std::vector<TGeoPlace> places;
  for (const QJsonValue &v : QJsonDocument::fromJson(json).array()) {
    const QJsonObject o = v.toObject();
    const auto lat = ParseLatitude(o.value("lat").toString());
    const auto lng = ParseLongitude(o.value("lon").toString());
    if (lat && lng) places.push_back({*lat, *lng, o.value("display_name").toString()});
  }
  return places;
}

QString ParseReverseAnswer(const QByteArray &json) {
  const QJsonObject o = QJsonDocument::fromJson(json).object();
  return o.contains("error") ? QString() : o.value("display_name").toString();
}

TGeocoder::TGeocoder(QObject *parent) : QObject(parent), FNet(new QNetworkAccessManager(this)) {}

QString TGeocoder::NotConfiguredText() {
  return QStringLiteral("No address service is configured (settings.ini, [map] GeocodeUrl).");
}

static QUrl ServiceUrl(const QString &base, const QString &path, const QUrlQuery &query) {
  // Drops one trailing slash so that the base "host/geo/" and the path "/search" join as
  // "host/geo/search".
  QUrl url(base.endsWith('/') ? base.chopped(1) + path : base + path);
  url.setQuery(query);
  return url;
}

QUrl TGeocoder::SearchUrl(const QString &query) const {
  QUrlQuery q;
  // Encoded beforehand because QUrlQuery leaves a "+" as it is, and servers commonly read that as
  // a space.
  q.addQueryItem("q", QString::fromUtf8(QUrl::toPercentEncoding(query)));
  q.addQueryItem("format", "json");
  return ServiceUrl(FBase, "/search", q);
}

QUrl TGeocoder::ReverseUrl(double lat, double lng) const {
  QUrlQuery q;
  // Fixed notation with 7 decimals; the default of 6 significant digits would shorten 25.1234567
  // to 25.1235.
  q.addQueryItem("lat", QString::number(lat, 'f', 7));
  q.addQueryItem("lon", QString::number(lng, 'f', 7));
  q.addQueryItem("format", "json");
  return ServiceUrl(FBase, "/reverse", q);
}

void TGeocoder::Search(const QString &query, TCallback done) {
  Get(
      SearchUrl(query), [](TAnswer &a, const QByteArray &body) { a.places = ParseSearchAnswer(body); },
      std::move(done));
}

void TGeocoder::Reverse(double lat, double lng, TCallback done) {
  Get(
      ReverseUrl(lat, lng), [](TAnswer &a, const QByteArray &body) { a.address = ParseReverseAnswer(body); },
      std::move(done));
}

void TGeocoder::Get(const QUrl &url, std::function<void(TAnswer &, const QByteArray &)> parse, TCallback done) {
  if (!Configured()) {
    // Still later, as every answer is, so callers need no second path.
    QTimer::singleShot(0, this, [done] { done({false, NotConfiguredText(), {}, {}, {}}); });
    return;
  }
  QNetworkReply *reply = FNet->get(ServiceRequest(url, FTimeout));
  // With this as the context object, the callback is dropped if the geocoder is destroyed before
  // the reply finishes.
  connect(reply, &QNetworkReply::finished, this, [reply, parse, done] {
    // The reply is still emitting its signal here, so it is deleted later, from the event loop,
    // and stays readable below.
    reply->deleteLater();
    TAnswer answer;
    answer.failure = ReplyFailure(*reply);
    switch (answer.failure.kind) {
      case TServiceFailure::sfTimeout:
        answer.error = QStringLiteral("The address service did not answer in time.");
        break;
      case TServiceFailure::sfUnreachable:
        answer.error = QStringLiteral("The address service cannot be reached: ") + answer.failure.detail;
        break;
      case TServiceFailure::sfStatus:
        answer.error = QStringLiteral("The address service answered with status %1.").arg(answer.failure.detail);
        break;
      case TServiceFailure::sfNone:
        // Means that the service answered, not that it found something: places or address can
        // still be empty.
        answer.ok = true;
        parse(answer, reply->readAll());
    }
    done(answer);
  });
}

}  // namespace vantrel
