// The simulator's map service: tiles of the city and Nominatim-shaped geocoding.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <cmath>

#include "SimHttp.h"
#include "SimTestApp.h"

namespace vantrel::sim {
namespace {

// Asks the simulator's server for answers by calling Answer with a request path, and checks them
// against the world it serves. Options builds that world from a fixed seed and start, and the
// tests count on a second call giving the same city, from which they take the expected places and
// positions. Tiles are decoded and judged by size and colour; search and reverse answers are
// parsed as JSON and compared with the world, and at the end with each other. Each test calls
// App() before it makes a server.
TServeOptions Options() {
  TSimParams p;
  p.seed = 5;
  p.start = 1700000000;
  p.dateBase = p.start + 3 * 86400;
  TServeOptions o;
  o.world = TSimWorld::Build(p);
  return o;
}

// The tile holding a point at zoom z.
QString TileAt(double lat, double lng, int z) {
  const double n = std::ldexp(1.0, z), s = std::sin(lat * M_PI / 180);
  // Web Mercator: n tiles to a side, x from the west and y from the north. At zoom 1, 0, 0 gives n
  // = 2 and tile 1/1. The poles have no finite y, so lat must stay short of 90.
  const int x = int((lng + 180) / 360 * n), y = int((0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * n);
  return QStringLiteral("/tiles/%1/%2/%3.png").arg(z).arg(x).arg(y);
}

// A body that does not parse gives a null document, whose array() and object() are empty.
QJsonDocument Json(const THttpAnswer &a) { return QJsonDocument::fromJson(a.body); }

// The text is percent-encoded, so quotes, spaces, commas and Arabic arrive whole: "store cold" is
// sent as store%20cold. More parameters can be added at the end.
QByteArray Query(const QString &path, const QString &q) {
  return (path + QStringLiteral("?format=json&q=") + QString::fromLatin1(QUrl::toPercentEncoding(q))).toUtf8();
}

TEST(SimMap, TilesAreWholePngsAndBadAddressesAreRefused) {
  App();
  TSimHttpServer server(Options());
  const TSimWorld w = Options().world;
  // The last address is the far corner of the deepest zoom: 2^19 = 524288 tiles a side, so 524287
  // is the highest index.
  for (const QString &path : {QStringLiteral("/tiles/0/0/0.png"), TileAt(w.center.lat, w.center.lng, 12),
                              TileAt(w.center.lat, w.center.lng, 16), QStringLiteral("/tiles/19/524287/524287.png")}) {
    const THttpAnswer a = server.Answer(path.toUtf8(), 0);
    ASSERT_EQ(a.status, 200) << path.toStdString();
    EXPECT_EQ(a.contentType, "image/png");
    const QImage image = QImage::fromData(a.body, "PNG");
    EXPECT_EQ(image.size(), QSize(256, 256)) << path.toStdString();
  }
  // A tile-shaped path with a bad or out-of-range number gives 400, and a path of another shape or
  // suffix gives 404. Zoom 1 has tiles 0 and 1, so 2 is the first one refused.
  const struct {
    const char *path;
    int status;
  } refused[] = {
      {"/tiles/20/0/0.png", 400},       {"/tiles/1/2/0.png", 400},  {"/tiles/1/0/2.png", 400},
      {"/tiles/-1/0/0.png", 400},       {"/tiles/a/0/0.png", 400},  {"/tiles/3/1/1.5.png", 400},
      {"/tiles/12345678/0/0.png", 400}, {"/tiles/3/1/1.jpg", 404},  {"/tiles/3/1.png", 404},
      {"/tiles/3/1/1/1.png", 404},
  };
  for (const auto &r : refused) EXPECT_EQ(server.Answer(r.path, 0).status, r.status) << r.path;
}

// The city centre shows streets; the coast's tile water and land; asking again gives the same bytes.
TEST(SimMap, TilesShowTheCity) {
  App();
  TSimHttpServer server(Options());
  const TSimWorld w = Options().world;
  const auto colours = [&](const QString &path) {
    const QImage image = QImage::fromData(server.Answer(path.toUtf8(), 0).body, "PNG");
    QSet<QRgb> seen;
    // Every fourth pixel each way, 64 x 64 samples of a tile, is enough to meet the wide areas and
    // the streets.
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4) seen.insert(image.pixel(x, y));
    return seen;
  };
  const QString centre = TileAt(w.center.lat, w.center.lng, 15);  // streets from zoom 14
  EXPECT_GT(colours(centre).size(), 2);
  EXPECT_TRUE(colours(centre).contains(qRgb(255, 255, 255)));  // a street
  const TGeoPoint shore = OffsetKm(w.center, 0, 12);            // on the coast line
  const QSet<QRgb> coast = colours(TileAt(shore.lat, shore.lng, 13));
  EXPECT_TRUE(coast.contains(qRgb(170, 211, 223)));              // water
  EXPECT_TRUE(coast.contains(qRgb(242, 239, 233)));              // land
  EXPECT_EQ(server.Answer(centre.toUtf8(), 0).body, server.Answer(centre.toUtf8(), 0).body);
}

TEST(SimMap, SearchFindsPlacesByEveryWordWhateverTheirScript) {
  App();
  TSimHttpServer server(Options());
  const TSimWorld w = Options().world;
  const struct {
    // The words may come in any order and case: "store cold" and "d'silva" both find D'Silva Cold
    // Store.
    const char *query, *name;
  } found[] = {
      {"Al Barsha \"Mall\"", "Al Barsha \"Mall\" loading bay"}, {"d'silva", "D'Silva Cold Store"},
      {"سوق", "سوق الذهب"},  {"store cold", "D'Silva Cold Store"},
  };
  for (const auto &f : found) {
    const THttpAnswer a = server.Answer(Query("/search", QString::fromUtf8(f.query)), 0);
    ASSERT_EQ(a.status, 200) << f.query;
    const QJsonArray hits = Json(a).array();
    // Fatal, as hits[0] is read next; it also shows that the query matches no other place.
    ASSERT_EQ(hits.size(), 1) << f.query;
    const QJsonObject hit = hits[0].toObject();
    EXPECT_EQ(hit["name"].toString(), QString::fromUtf8(f.name));
    EXPECT_TRUE(hit["display_name"].toString().startsWith(QString::fromUtf8(f.name)));
    const auto place = std::find_if(w.places.begin(), w.places.end(), [&](const TPlace &p) { return p.name == QString::fromUtf8(f.name); });
    ASSERT_NE(place, w.places.end());
    EXPECT_NEAR(hit["lat"].toString().toDouble(), place->pos.lat, 1e-6);  // numbers as text, as Nominatim sends them
    EXPECT_NEAR(hit["lon"].toString().toDouble(), place->pos.lng, 1e-6);
  }
  EXPECT_EQ(Json(server.Answer(Query("/search", "nowhere at all"), 0)).array().size(), 0);
  EXPECT_GE(Json(server.Answer(Query("/search", "a"), 0)).array().size(), 2);
  EXPECT_EQ(Json(server.Answer(Query("/search", "a") + "&limit=1", 0)).array().size(), 1);
  // A blank query is an error, not a search that matches every place.
  EXPECT_EQ(server.Answer(Query("/search", "  "), 0).status, 400);
  EXPECT_EQ(server.Answer(Query("/search", "a") + "&limit=x", 0).status, 400);
  EXPECT_EQ(server.Answer("/search?q=a&format=xml", 0).status, 400);
}

TEST(SimMap, ReverseNamesThePlaceTheStreetOrNothing) {
  App();
  TSimHttpServer server(Options());
  const TSimWorld w = Options().world;
  const auto reverse = [&](double lat, double lng) {
    return server.Answer(QStringLiteral("/reverse?format=json&lat=%1&lon=%2").arg(lat, 0, 'f', 7).arg(lng, 0, 'f', 7).toUtf8(), 0);
  };
  // Depends on the order of the world's places: the sixth must stay the one with the Arabic name.
  const TPlace &gold = w.places[5];  // Arabic name
  const QJsonObject atPlace = Json(reverse(gold.pos.lat, gold.pos.lng)).object();
  EXPECT_EQ(atPlace["name"].toString(), gold.name);
  EXPECT_TRUE(atPlace["display_name"].toString().startsWith(gold.name + ", Street "));
  const TGeoPoint inland = OffsetKm(w.center, -10, -25);
  EXPECT_TRUE(Json(reverse(inland.lat, inland.lng)).object()["display_name"].toString().startsWith("Street "));
  // The coast is 12 km out in this direction, so the first point lies 8 km out at sea, and the
  // second is far off the other way.
  const TGeoPoint sea = OffsetKm(w.center, 0, 20), far = OffsetKm(w.center, 0, -200);
  EXPECT_EQ(Json(reverse(sea.lat, sea.lng)).object()["error"].toString(), "Unable to geocode");
  EXPECT_EQ(Json(reverse(far.lat, far.lng)).object()["error"].toString(), "Unable to geocode");
  // Not a number, beyond 90, a nan that number parsing would accept, no longitude, and a decimal
  // comma.
  for (const char *bad : {"/reverse?lat=abc&lon=55", "/reverse?lat=91&lon=55", "/reverse?lat=nan&lon=55",
                          "/reverse?lat=25", "/reverse?lat=25,2&lon=55"})
    EXPECT_EQ(server.Answer(bad, 0).status, 400) << bad;
}

// What Reverse says is an address Search finds again, so "go to address"
// works with what the program showed.
TEST(SimMap, EveryAddressReverseGivesIsFoundBySearch) {
  App();
  TSimHttpServer server(Options());
  const TSimWorld w = Options().world;
  const auto reverse = [&](TGeoPoint p) {
    return Json(server.Answer(QStringLiteral("/reverse?format=json&lat=%1&lon=%2")
                                  .arg(p.lat, 0, 'f', 7)
                                  .arg(p.lng, 0, 'f', 7)
                                  .toUtf8(),
                              0))
        .object()["display_name"]
        .toString();
  };
  std::vector<TGeoPoint> points = {OffsetKm(w.center, -10, -25), OffsetKm(w.center, 3, -7), OffsetKm(w.center, -20, -10)};
  // Every third place, to cover the named addresses without asking for all of them.
  for (size_t i = 0; i < w.places.size(); i += 3) {
    points.push_back(w.places[i].pos);
    points.push_back(OffsetKm(w.places[i].pos, 0.2, 0.15));  // near it, often in the next block
  }
  for (const TGeoPoint &p : points) {
    const QString address = reverse(p);
    // An error answer has no display_name and reads as empty, so each of these points has to be on
    // land within the city.
    ASSERT_FALSE(address.isEmpty()) << p.lat << "," << p.lng;
    const QJsonArray hits = Json(server.Answer(Query("/search", address), 0)).array();
    ASSERT_EQ(hits.size(), 1) << address.toStdString();
    const QJsonObject hit = hits[0].toObject();
    const TGeoPoint there{hit["lat"].toString().toDouble(), hit["lon"].toString().toDouble()};
    // The hit is the named place, or the named block (whose centre Reverse names the same).
    EXPECT_LE(DistanceM(there, p), 1000) << address.toStdString();
    // endsWith, because a named place near the centre would stand before the street, as in "name,
    // Street ...".
    if (address.startsWith("Street "))
      EXPECT_TRUE(reverse(there).endsWith(address)) << address.toStdString() << ": the centre lies in that block";
  }
  EXPECT_EQ(Json(server.Answer(Query("/search", "Street 68, Block 67"), 0)).array().size(), 1);
  // A well-formed address whose block is not on land must find nothing, as Reverse would not give
  // it either.
  EXPECT_EQ(Json(server.Answer(Query("/search", "Street 1, Block 170"), 0)).array().size(), 0) << "out at sea";
}

}  // namespace
}  // namespace vantrel::sim
