/*
 * Draws a city laid out in kilometres around the world's centre and answers address questions
 * about the same ground. Tile looks in a least-recently-used cache and calls Draw on a miss; Draw
 * projects shapes and places to the tile's pixels and clips lines and sea before painting. Search
 * and Reverse share one numbered street grid, written by StreetName and read back by
 * TakeStreetBlock. The coast and grid constants have to suit picture and addresses alike.
 */
#include "SimMap.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vantrel::sim {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double EarthRadiusM = 6371008.8;
constexpr int TileSize = 256;
constexpr double CityKm = 45;      // beyond this from the centre nothing is known
constexpr double StreetKm = 0.5;   // the street grid's spacing
constexpr double GridOriginKm = -40;
constexpr double PlaceNearM = 300;  // a point this close to a place is named after it

// The city's shapes in km east (x) and north (y) of the world's centre.
// The coast runs south-west to north-east with the sea to the north-west.
double CoastExcess(double x, double y) { return y - (0.6 * x + 12); }  // > 0: sea
const QPointF SeaPolygon[] = {{-80, -36}, {80, 60}, {80, 140}, {-80, 140}};
const QPointF Creek[] = {{5.5, 15.3}, {4, 10}, {5, 7.5}, {8, 6}, {11, 7}};
constexpr double CreekWidthKm = 0.35;
struct TRoad {
  QPointF a, b;
};
const TRoad Highways[] = {{{-60, -34}, {60, 38}}, {{-60, -48}, {60, 24}}};
const TRoad Arterials[] = {{{-30, -40}, {-30, -6}}, {{-15, -40}, {-15, 3}}, {{0, -40}, {0, 12}},
                           {{12, -40}, {12, 19}},   {{-40, -20}, {40, -20}}, {{-40, -6}, {20, -6}},
                           {{-20, 4}, {25, 4}}};
const QPointF Park{-4, 1};
constexpr double ParkRadiusKm = 0.8;

struct TKm {
  double x, y;
};

// Longitude is scaled by the cosine of the centre's latitude, not the point's own, so x depends on
// lng alone and a meridian keeps one x.
TKm ToKm(const TGeoPoint &centre, double lat, double lng) {
  const double perDegree = EarthRadiusM * Pi / 180.0 / 1000.0;
  return {(lng - centre.lng) * perDegree * std::cos(centre.lat * Pi / 180.0), (lat - centre.lat) * perDegree};
}

// Where a world point falls on one tile, in that tile's pixels.
class TTileProjection {
 public:
  // FWorldPx is the width of the whole world at this zoom, 256 * 2^14 = 4194304 px at zoom 14.
  // FLeft and FTop are the tile's north-west corner in it, so points outside the tile come out
  // negative or above 256.
  TTileProjection(const TGeoPoint &centre, TTileKey key)
      : FCentre(centre), FWorldPx(TileSize * std::ldexp(1.0, key.z)), FLeft(double(key.x) * TileSize),
        FTop(double(key.y) * TileSize) {}
  QPointF Pixel(double lat, double lng) const {
    const double s = std::sin(lat * Pi / 180.0);
    return {(lng + 180.0) / 360.0 * FWorldPx - FLeft,
            (0.5 - std::log((1 + s) / (1 - s)) / (4 * Pi)) * FWorldPx - FTop};
  }
  QPointF Pixel(QPointF km) const {
    const TGeoPoint p = OffsetKm(FCentre, km.x(), km.y());
    return Pixel(p.lat, p.lng);
  }
  double MetresPerPixel() const {
    return 2 * Pi * EarthRadiusM * std::cos(FCentre.lat * Pi / 180.0) / FWorldPx;
  }
  // The tile's corners in km, for picking the street lines that cross it.
  TKm KmAt(double px, double py) const {
    const double lng = (px + FLeft) / FWorldPx * 360.0 - 180.0;
    const double n = Pi - 2 * Pi * (py + FTop) / FWorldPx;
    const double lat = 180.0 / Pi * std::atan(std::sinh(n));
    return ToKm(FCentre, lat, lng);
  }

 private:
  TGeoPoint FCentre;
  double FWorldPx, FLeft, FTop;
};

// Shapes are clipped to a margin around the tile before painting, so the
// painter only ever sees small coordinates, whatever the zoom.
const QRectF ClipRect(-TileSize, -TileSize, 3 * TileSize, 3 * TileSize);

QPolygonF ClipPolygon(const QPolygonF &in) {
  QPolygonF out = in;
  // Each pass cuts along one side and hands its result to the next through out. The point before
  // the first is the last one, which closes the outline.
  const auto clipEdge = [&](auto inside, auto cross) {
    const QPolygonF src = out;
    out.clear();
    for (qsizetype i = 0; i < src.size(); ++i) {
      const QPointF cur = src[i], prev = src[(i + src.size() - 1) % src.size()];
      if (inside(cur)) {
        if (!inside(prev)) out << cross(prev, cur);
        out << cur;
      } else if (inside(prev)) {
        out << cross(prev, cur);
      }
    }
  };
  // cross is called only when the edge's two ends lie on different sides of the cut, so q.x() -
  // p.x() cannot be zero here, nor the y difference in atY.
  const auto atX = [](double x) {
    return [x](QPointF p, QPointF q) { return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x())); };
  };
  const auto atY = [](double y) {
    return [y](QPointF p, QPointF q) { return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y); };
  };
  const QRectF r = ClipRect;
  clipEdge([&](QPointF p) { return p.x() >= r.left(); }, atX(r.left()));
  clipEdge([&](QPointF p) { return p.x() <= r.right(); }, atX(r.right()));
  clipEdge([&](QPointF p) { return p.y() >= r.top(); }, atY(r.top()));
  clipEdge([&](QPointF p) { return p.y() <= r.bottom(); }, atY(r.bottom()));
  return out;
}

// Liang–Barsky: the part of segment a–b inside the clip rectangle, if any.
std::optional<QLineF> ClipSegment(QPointF a, QPointF b) {
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  // Entries go left, right, top, bottom. A negative p means the segment enters across that side
  // and raises t0, a positive one that it leaves and lowers t1. From x = -512 to 256 the left side
  // gives -256 / -768 = 1/3, so the kept part starts at x = -256.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x() - ClipRect.left(), ClipRect.right() - a.x(), a.y() - ClipRect.top(),
                      ClipRect.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return std::nullopt;
  }
  return QLineF(a + QPointF(dx, dy) * t0, a + QPointF(dx, dy) * t1);
}

void DrawLine(QPainter &p, const TTileProjection &proj, QPointF aKm, QPointF bKm, const QPen &pen) {
  if (const auto line = ClipSegment(proj.Pixel(aKm), proj.Pixel(bKm))) {
    p.setPen(pen);
    p.drawLine(*line);
  }
}

QPen RoadPen(const TTileProjection &proj, QColor colour, double widthM, double minPx) {
  QPen pen(colour, std::max(minPx, widthM / proj.MetresPerPixel()));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QString Coordinate(double v) { return QString::number(v, 'f', 7); }

QString StreetName(TKm km) {
  return QStringLiteral("Street %1, Block %2")
      .arg(int(std::floor((km.x - GridOriginKm) / StreetKm)) + 1)
      .arg(int(std::floor((km.y - GridOriginKm) / StreetKm)) + 1);
}

// Streets and blocks as StreetName gives them, read back: "Street N, Block M"
// is taken out of the query and stands for the centre of that block.
std::optional<TKm> TakeStreetBlock(QString &query) {
  static const QRegularExpression named(QStringLiteral("\\bStreet\\s+([0-9]{1,4})\\s*,?\\s*Block\\s+([0-9]{1,4})\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = named.match(query);
  if (!m.hasMatch()) return std::nullopt;
  query.remove(m.capturedStart(), m.capturedLength());
  return TKm{GridOriginKm + (m.captured(1).toInt() - 0.5) * StreetKm,
             GridOriginKm + (m.captured(2).toInt() - 0.5) * StreetKm};
}

// A place Reverse may name for some point of the block around centre.
bool NearBlock(TKm place, TKm centre) {
  // Distance is measured to the block's edge, not its centre, and is 0 inside it. A place 0.5 km
  // east of the centre is 0.25 km past the edge, so 250 m, and still counts.
  const double dx = std::max(0.0, std::abs(place.x - centre.x) - StreetKm / 2);
  const double dy = std::max(0.0, std::abs(place.y - centre.y) - StreetKm / 2);
  return std::hypot(dx, dy) * 1000 <= PlaceNearM;
}

bool OnLand(TKm km) {
  return std::hypot(km.x, km.y) <= CityKm && CoastExcess(km.x, km.y) <= 0;
}

// Reverse names a block when some of it is land: its centre or a corner.
bool BlockHasLand(TKm centre) {
  const double h = StreetKm / 2;
  for (const TKm p : {centre, TKm{centre.x - h, centre.y - h}, TKm{centre.x + h, centre.y - h},
                      TKm{centre.x - h, centre.y + h}, TKm{centre.x + h, centre.y + h}})
    if (OnLand(p)) return true;
  return false;
}

}  // namespace

std::optional<TTileKey> ParseTileKey(const QString &z, const QString &x, const QString &y) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
  for (const QString *s : {&z, &x, &y})
    if (!digits.match(*s).hasMatch()) return std::nullopt;
  const TTileKey key{z.toInt(), x.toInt(), y.toInt()};
  if (key.z > MaxTileZoom) return std::nullopt;
  // The zoom has to be checked before this shift, which is undefined for large values. Zoom 2 has
  // 4 columns and rows, so x = 4 is refused.
  const int count = 1 << key.z;
  if (key.x >= count || key.y >= count) return std::nullopt;
  return key;
}

// The world is kept by reference and must outlive the map; tiles already cached do not follow
// later changes to it.
TSimMap::TSimMap(const TSimWorld &world, int cacheTiles) : FWorld(world), FCacheTiles(std::max(1, cacheTiles)) {}

// FRecent and FCache hold the same keys, and each cache entry keeps its key's position in the
// list. Nothing locks them, so calls must not overlap; even a hit reorders the list.
QByteArray TSimMap::Tile(TTileKey key) {
  if (auto it = FCache.find(key); it != FCache.end()) {
    FRecent.splice(FRecent.begin(), FRecent, it->second.second);
    return it->second.first;
  }
  QByteArray png = Draw(key);
  FRecent.push_front(key);
  FCache.emplace(key, std::make_pair(png, FRecent.begin()));
  if (int(FCache.size()) > FCacheTiles) {
    // The map entry goes first, because its key is read from the list node that pop_back destroys.
    FCache.erase(FRecent.back());
    FRecent.pop_back();
  }
  return png;
}

QByteArray TSimMap::Draw(TTileKey key) const {
  const TTileProjection proj(FWorld.center, key);
  QImage image(TileSize, TileSize, QImage::Format_RGB32);
  image.fill(QColor(242, 239, 233));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // Park, creek, then roads under the sea so that no road runs into the water.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 226, 186));
  const QPointF park = proj.Pixel(Park);
  const double parkPx = ParkRadiusKm * 1000 / proj.MetresPerPixel();
  // Growing the rectangle by the radius keeps a park whose centre lies outside it but whose edge
  // reaches in. At 4 m per pixel the radius is 200 px.
  if (ClipRect.adjusted(-parkPx, -parkPx, parkPx, parkPx).contains(park)) p.drawEllipse(park, parkPx, parkPx);
  for (size_t i = 0; i + 1 < std::size(Creek); ++i)
    DrawLine(p, proj, Creek[i], Creek[i + 1], RoadPen(proj, QColor(170, 211, 223), CreekWidthKm * 1000, 1));

  if (key.z >= 14) {  // the street grid, only the lines that cross this tile
    // a is the north-west and b the south-east corner of the clip margin, so x runs from a to b
    // but y from b to a.
    const TKm a = proj.KmAt(-TileSize, -TileSize), b = proj.KmAt(2 * TileSize, 2 * TileSize);
    const QPen street = RoadPen(proj, Qt::white, 12, 1.5);
    // Rounds up to the next grid line: -39.8 gives ceil(0.4) = 1 and so -39.5.
    const auto first = [](double km) { return std::ceil((km - GridOriginKm) / StreetKm) * StreetKm + GridOriginKm; };
    for (double x = first(std::max(a.x, -CityKm)); x <= std::min(b.x, CityKm); x += StreetKm)
      DrawLine(p, proj, {x, std::max(b.y, -CityKm)}, {x, std::min(a.y, CityKm)}, street);
    for (double y = first(std::max(b.y, -CityKm)); y <= std::min(a.y, CityKm); y += StreetKm)
      DrawLine(p, proj, {std::max(a.x, -CityKm), y}, {std::min(b.x, CityKm), y}, street);
  }
  if (key.z >= 9) {
    const QPen arterial = RoadPen(proj, QColor(249, 205, 140), 30, 2);
    for (const TRoad &r : Arterials) DrawLine(p, proj, r.a, r.b, arterial);
  }
  const QPen highway = RoadPen(proj, QColor(232, 146, 162), 40, key.z >= 9 ? 3 : 1);
  for (const TRoad &r : Highways) DrawLine(p, proj, r.a, r.b, highway);

  QPolygonF sea;
  for (const QPointF &km : SeaPolygon) sea << proj.Pixel(km);
  sea = ClipPolygon(sea);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(170, 211, 223));
  if (sea.size() >= 3) p.drawPolygon(sea);

  // Places: a dot from zoom 11, a label beside it from zoom 12 (depots from 10).
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  for (const TPlace &place : FWorld.places) {
    const int dotZoom = place.depot ? 10 : 11;
    if (key.z < dotZoom) continue;
    const QPointF at = proj.Pixel(place.pos.lat, place.pos.lng);
    // Tiles are drawn one by one, so a label running over an edge must be painted by both. The
    // wide side margin lets in places from the neighbouring tile whose labels continue here.
    if (!QRectF(-TileSize, -32, 3 * TileSize, TileSize + 64).contains(at)) continue;
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(place.depot ? QColor(192, 57, 43) : QColor(52, 73, 94));
    p.drawEllipse(at, 4, 4);
    if (key.z < dotZoom + 1) continue;
    QPainterPath label;
    label.addText(at + QPointF(7, 4), font, place.name);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 220), 3));
    p.drawPath(label);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawPath(label);
  }
  p.end();

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

QJsonArray TSimMap::Search(const QString &query, int limit) const {
  QString rest = query;
  // "Harbour, Street 81, Block 81" leaves "Harbour, " in rest, which becomes the one word Harbour;
  // the block is then a filter on the places found.
  const std::optional<TKm> block = TakeStreetBlock(rest);
  // Commas separate the parts of an address as Reverse writes it.
  const QStringList words = rest.replace(u',', u' ').simplified().split(' ', Qt::SkipEmptyParts);
  QJsonArray found;
  // With no words left there is either a lone block or a blank query, and the latter finds
  // nothing. The limit is not consulted here.
  if (words.isEmpty()) {
    if (!block || !BlockHasLand(*block)) return found;
    const TGeoPoint centre = OffsetKm(FWorld.center, block->x, block->y);
    const QString street = StreetName(*block);
    found.append(QJsonObject{{"place_id", int(FWorld.places.size()) + 1},
                             {"lat", Coordinate(centre.lat)},
                             {"lon", Coordinate(centre.lng)},
                             {"name", street},
                             {"display_name", street}});
    return found;
  }
  for (size_t i = 0; i < FWorld.places.size() && found.size() < limit; ++i) {
    const TPlace &place = FWorld.places[i];
    const bool all = std::all_of(words.begin(), words.end(),
                                 [&](const QString &w) { return place.name.contains(w, Qt::CaseInsensitive); });
    if (!all) continue;
    const TKm km = ToKm(FWorld.center, place.pos.lat, place.pos.lng);
    if (block && !NearBlock(km, *block)) continue;
    found.append(QJsonObject{{"place_id", int(i) + 1},
                             {"lat", Coordinate(place.pos.lat)},
                             {"lon", Coordinate(place.pos.lng)},
                             {"name", place.name},
                             {"display_name", place.name + QStringLiteral(", ") + StreetName(km)}});
  }
  return found;
}

QJsonObject TSimMap::Reverse(double lat, double lng) const {
  const TKm km = ToKm(FWorld.center, lat, lng);
  const TPlace *nearest = nullptr;
  double nearestM = 0;
  for (const TPlace &place : FWorld.places) {
    const double m = DistanceM({lat, lng}, place.pos);
    if (!nearest || m < nearestM) nearest = &place, nearestM = m;
  }
  const bool atPlace = nearest && nearestM <= PlaceNearM;
  // A place within 300 m gives an address even to a point in the sea or beyond 45 km. With no
  // places in the world only the land test counts.
  if (!atPlace && !OnLand(km)) return QJsonObject{{"error", "Unable to geocode"}};
  // The street is that of the point asked, not of the place, so the two may lie in different
  // blocks; NearBlock lets Search allow for that.
  const QString street = StreetName(km);
  return QJsonObject{{"lat", Coordinate(lat)},
                     {"lon", Coordinate(lng)},
                     {"name", atPlace ? nearest->name : street},
                     {"display_name", atPlace ? nearest->name + QStringLiteral(", ") + street : street}};
}

}  // namespace vantrel::sim
