#pragma once
// The simulated city as a map service, so the program's map works offline:
// raster tiles in the usual web-map layout (256 × 256 PNG, spherical Mercator,
// z/x/y from the north-west corner) with water, roads and the world's places,
// and a Nominatim-shaped geocoder over those places. Everything is drawn from
// the world alone, so the same seed gives the same tiles.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <list>
#include <map>
#include <optional>
#include <tuple>

#include "SimWorld.h"

namespace vantrel::sim {

inline constexpr int MaxTileZoom = 19;

// z/x/y of a tile, or nothing when the numbers are not a tile of the world
// (z 0..MaxTileZoom, x and y 0..2^z − 1, decimal digits only).
struct TTileKey {
  int z = 0, x = 0, y = 0;
  auto operator<=>(const TTileKey &) const = default;
};
std::optional<TTileKey> ParseTileKey(const QString &z, const QString &x, const QString &y);

class TSimMap {
 public:
  explicit TSimMap(const TSimWorld &world, int cacheTiles = 512);
  // The tile as PNG bytes; recently asked tiles come from a bounded cache.
  QByteArray Tile(TTileKey key);
  // Places whose name holds every word of the query (case-insensitive), at
  // most limit of them, each {"place_id","lat","lon","display_name","name"}
  // with the numbers as text, as Nominatim answers. A "Street N, Block M" in
  // the query, as Reverse names the street grid, keeps the places Reverse
  // names in that block; alone it finds the block itself, so every address
  // Reverse gives is found again.
  QJsonArray Search(const QString &query, int limit) const;
  // The address at a point: the nearest place when it is close, and the
  // street grid's names; {"error":"Unable to geocode"} outside the city.
  QJsonObject Reverse(double lat, double lng) const;

 private:
  QByteArray Draw(TTileKey key) const;
  const TSimWorld &FWorld;
  int FCacheTiles;
  std::list<TTileKey> FRecent;  // most recently used first
  std::map<TTileKey, std::pair<QByteArray, std::list<TTileKey>::iterator>> FCache;
};

}  // namespace vantrel::sim
