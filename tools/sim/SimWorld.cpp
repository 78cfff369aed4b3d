/*
 * Builds the whole simulated world from its parameters and supplies the geometry that goes with
 * it. The build runs in a fixed order: places, companies with their users, then trackers, then
 * geofences, because trackers copy company names and geofences list tracker ids. POIs and polygons
 * share one random generator, so adding or moving a draw changes what comes after it, while a
 * tracker draws from a generator seeded with its own index. The other functions measure distances
 * and bearings, test a point against a polygon and format text.
 */
#include "SimWorld.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "SimRandom.h"

namespace vantrel::sim {

namespace {

constexpr double EarthRadiusM = 6371008.8;
constexpr double Pi = 3.14159265358979323846;
double Rad(double deg) { return deg * Pi / 180.0; }

QString Md5(const QString &text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A square-ish polygon of half-size km around a point, slightly irregular.
std::vector<TGeoPoint> Around(TGeoPoint c, double halfKm, TRng &rng) {
  std::vector<TGeoPoint> pts;
  // Corners in units of halfKm, listed in ring order so that the outline does not cross itself.
  // With halfKm 0.4, a factor of 1 lands between 0.34 and 0.46 km from the centre on that axis.
  const double d[][2] = {{-1, -1}, {1, -1}, {1.2, 0}, {1, 1}, {-1, 1}, {-1.2, 0}};
  for (const auto &p : d)
    pts.push_back(OffsetKm(c, p[0] * halfKm * rng.Uniform(0.85, 1.15), p[1] * halfKm * rng.Uniform(0.85, 1.15)));
  return pts;
}

QString Fixed6(double v) { return QString::number(v, 'f', 6); }

}  // namespace

double DistanceM(TGeoPoint a, TGeoPoint b) {
  const double dLat = Rad(b.lat - a.lat), dLng = Rad(b.lng - a.lng);
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(Rad(a.lat)) * std::cos(Rad(b.lat)) * std::sin(dLng / 2) * std::sin(dLng / 2);
  // For nearly opposite points rounding can push the root just above 1, where asin would return
  // NaN; min prevents that.
  return 2 * EarthRadiusM * std::asin(std::min(1.0, std::sqrt(h)));
}

int BearingDeg(TGeoPoint a, TGeoPoint b) {
  const double y = std::sin(Rad(b.lng - a.lng)) * std::cos(Rad(b.lat));
  const double x = std::cos(Rad(a.lat)) * std::sin(Rad(b.lat)) - std::sin(Rad(a.lat)) * std::cos(Rad(b.lat)) * std::cos(Rad(b.lng - a.lng));
  const double deg = std::atan2(y, x) * 180.0 / Pi;
  // atan2 gives -180 to 180, so due west is -90 and becomes 270. The remainder also folds 360 back
  // to 0, for example when -0.4 degrees rounds to 0.
  return (static_cast<int>(std::lround(deg)) + 360) % 360;
}

TGeoPoint OffsetKm(TGeoPoint origin, double dxKm, double dyKm) {
  const double dLat = dyKm * 1000.0 / EarthRadiusM * 180.0 / Pi;
  // A degree of longitude shrinks with the cosine of the latitude, so the origin must not be a
  // pole. The flat approximation suits distances within a city.
  const double dLng = dxKm * 1000.0 / (EarthRadiusM * std::cos(Rad(origin.lat))) * 180.0 / Pi;
  return {origin.lat + dLat, origin.lng + dLng};
}

// Worked out here rather than with the program's own geofence test, so that
// reports are checked against a second implementation.
bool TGeofence::Contains(double lat, double lng) const {
  bool inside = false;
  const size_t n = points.size();
  // j trails i by one corner and starts at the last, which closes the ring. With no points n - 1
  // wraps around, but the loop body does not run and the result is false.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TGeoPoint &pi = points[i], &pj = points[j];
    // The half-open range counts a corner shared by two edges once, and it skips edges whose ends
    // have the same longitude, so the division below cannot be by zero.
    if (((pi.lng < lng && lng <= pj.lng) || (pj.lng < lng && lng <= pi.lng)) &&
        lat > pi.lat + (lng - pi.lng) / (pj.lng - pi.lng) * (pj.lat - pi.lat))
      inside = !inside;
  }
  return inside;
}

QString TGeofence::DataText() const {
  QStringList parts;
  for (const TGeoPoint &p : points) parts << QStringLiteral("(%1,%2)").arg(Fixed6(p.lat), Fixed6(p.lng));
  return parts.join(',');
}

QString DayMonthYear(int64_t unixSeconds, int tzOffset) {
  // The offset is added first and the result formatted as UTC, which keeps the time zone of the
  // machine out of the date.
  return QDateTime::fromSecsSinceEpoch(unixSeconds + tzOffset, Qt::UTC).toString(QStringLiteral("dd/MM/yyyy"));
}

QString TSimWorld::CentralDatabase() const { return params.prefix + QStringLiteral("_central"); }

const TTrackerSpec *TSimWorld::TrackerByUnit(const QString &unit) const {
  // The result points into trackers and is valid until that vector changes; an unknown unit gives
  // nullptr.
  for (const TTrackerSpec &t : trackers)
    if (t.unit == unit) return &t;
  return nullptr;
}

TSimWorld TSimWorld::Build(const TSimParams &params) {
  TSimWorld w;
  w.params = params;
  w.center = {25.2048, 55.2708};
  TRng rng(Hash(params.seed, 0xC17));
  // Dates count from dateBase, not from the clock, so a later rebuild with the same parameters
  // gives the same expiry dates.
  auto date = [&](int days) { return DayMonthYear(params.dateBase + int64_t(days) * 86400, w.tzOffset); };

  // Depots on the industrial edge, customers all over the city; names in
  // English and Arabic, some with quotes.
  struct P {
    const char *name;
    double dx, dy;
    bool depot, underground;
  };
  const P places[] = {
      {"Al Quoz Depot", -6, -7, true, false},        {"Jebel Ali Yard", -28, -20, true, false},
      {"Harbour Warehouse 7", 2, 6, false, false},   {"Airport Cargo Gate", 10, 2, false, false},
      {"Marina Tower (basement)", -22, -14, false, true}, {"سوق الذهب", 1, 8, false, false},
      {"Trade Centre", -2, -2, false, true},         {"مستشفى الأمل", 5, -4, false, false},
      {"Karama Market", 0, 3, false, false},         {"Silicon Park", 8, -16, false, false},
      {"Al Barsha \"Mall\" loading bay", -14, -9, false, false}, {"D'Silva Cold Store", 12, 9, false, false},
      {"Free Zone Office 12", -25, -18, false, false}, {"Creek Side Bakery", 3, 7, false, false},
  };
  // Positions in this list matter: homeDepot selects 0 or 1, the geofences use 0 to 3, and the
  // POIs are drawn from 2 onwards.
  for (const P &p : places)
    w.places.push_back({QString::fromUtf8(p.name), OffsetKm(w.center, p.dx, p.dy), p.depot, p.underground});

  // --- companies ---------------------------------------------------------------
  const QString pre = params.prefix + '_';
  auto company = [&](const char *name, const QString &key, const QString &active, const QString &expiry) {
    TCompany c;
    c.cmpname = QString::fromUtf8(name);
    c.cmpdbname = pre + key;
    c.cmpactive = active;
    c.cmpexpiredate = expiry;
    c.cmphost = QStringLiteral("1");
    return c;
  };
  // One hash serves the users of the three companies, so they share the demo password.
  const QString password = Md5(QString::fromLatin1(DemoPassword));
  auto user = [&](const TCompany &c, int uid, const char *name, int umain, int priv, const QString &expiry,
                  const QString &active) {
    TUser u;
    u.uid = uid;
    u.uname = QString::fromUtf8(name);
    u.password = password;
    u.email = QStringLiteral("user%1@%2.example").arg(uid).arg(c.cmpdbname);
    u.umain = umain;
    u.upriv = priv;
    u.timezone = QString::number(w.tzOffset / 3600);
    u.createdate = date(-400 + uid);
    u.expiredate = expiry;
    u.active = active;
    u.udbs = c.cmpdbname + QStringLiteral("_u%1").arg(uid);
    return u;
  };

  TCompany main = company(DemoCompany, QStringLiteral("falcon"), "1", date(730));
  // A parent tree over the four privilege levels, with expiring, expired and inactive users.
  main.users.push_back(user(main, 1, DemoUser, 1, 1, QString(), "1"));
  // The numbers are uid, parent uid and privilege; the root user above names itself as parent.
  // Further down, one account has five days left, one ran out ten days ago and one is switched
  // off.
  main.users.push_back(user(main, 2, "manager", 1, 2, date(365), "1"));
  main.users.push_back(user(main, 3, "dispatch", 2, 3, date(180), "1"));
  main.users.push_back(user(main, 4, "driver", 3, 4, date(90), "1"));
  main.users.push_back(user(main, 5, "O'Neil", 2, 3, date(5), "1"));
  main.users.push_back(user(main, 6, "سالم", 5, 4, date(-10), "1"));
  main.users.push_back(user(main, 7, "nightshift", 3, 4, date(60), "0"));
  TCompany expired = company("O'Brien & Sons \"Transport\"", QStringLiteral("obrien"), "1", date(-30));
  expired.users.push_back(user(expired, 1, "owner", 1, 1, QString(), "1"));
  TCompany inactive = company("شركة النور للنقل", QStringLiteral("alnoor"), "0", QString());
  inactive.users.push_back(user(inactive, 1, "مدير", 1, 1, QString(), "1"));

  const std::vector<TCollection> collections = {
      {1, QStringLiteral("Trucks"), QStringLiteral("Heavy vehicles")},
      {2, QStringLiteral("Vans"), QStringLiteral("City deliveries")},
      {3, QStringLiteral("Refrigerated"), QStringLiteral("Cold chain \"reefer\" units")},
      {4, QString::fromUtf8("نوبة ليلية"), QStringLiteral("Night shift")},
  };
  for (TCompany *c : {&main, &expired, &inactive}) {
    for (TUser &u : c->users) {
      // Lower privileges see fewer collections and POIs.
      const int n = c == &main ? 5 - u.upriv : 2;
      // In the main company privilege 1 gets four collections and privilege 4 gets one; the other
      // companies get two.
      for (int i = 0; i < n && i < int(collections.size()); ++i) u.collections.push_back(collections[size_t(i)]);
      const int pois = c == &main ? 10 - 2 * u.upriv : 3;
      for (int i = 0; i < pois; ++i) {
        // Skips the two depots and steps by three through the other twelve places, which repeats
        // after four: user 1 gets places 3, 6, 9, 12 and then 3 again. The offset below, up to 50
        // m on each axis, keeps repeated POIs apart.
        const TPlace &p = w.places[size_t(2 + (i * 3 + u.uid) % (w.places.size() - 2))];
        const TGeoPoint at = OffsetKm(p.pos, rng.Uniform(-0.05, 0.05), rng.Uniform(-0.05, 0.05));
        u.pois.push_back({QString::number((3 * i + u.uid) % 21), Fixed6(at.lat), Fixed6(at.lng),
                          i == 0 ? p.name + QStringLiteral(" (gate)") : p.name,
                          i % 3 == 1 ? QString::fromUtf8("Contact: Ahmed's desk — مكتب") : QStringLiteral("Delivery point")});
      }
    }
  }
  // These are copies, so later changes, such as the geofences below, have to go through
  // w.companies. A tracker's company field indexes this order.
  w.companies = {main, expired, inactive};

  // --- trackers ----------------------------------------------------------------
  // Every model, ttype 4 and both input-wiring variants within the first twelve.
  struct M {
    const char *ttype;
    const char *inputs;
  };
  const M models[] = {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""},
                      {"6", "25"}, {"7", ""}, {"8", ""}, {"8", "23"}, {"9", ""}, {"10", ""}};
  const char *drivers[] = {"Rashid Al Mansoori", "Joseph D'Souza", "محمد علي", "Anil Kumar", "O'Connor \"Big Mike\"",
                           "فاطمة حسن", "Li Wei", "Samuel Okoro", "Yusuf Demir", "Maria Santos"};
  const char *vehicleModels[] = {"Actros 1845", "Hiace Van", "Canter 7.5t", "Sprinter 316", "FH16", "Urvan"};
  // With 12 requested trackers, indexes 0 to 11 belong to the main company, 12 and 13 to the
  // expired one and 14 to the inactive one.
  const int mainCount = std::max(1, params.trackers);
  const int total = mainCount + 3;
  int tid = 0;
  for (int i = 0; i < total; ++i) {
    TTrackerSpec t;
    t.index = i;
    t.company = i < mainCount ? 0 : (i < mainCount + 2 ? 1 : 2);
    const M &m = models[i % 12];
    t.ttype = QString::fromLatin1(m.ttype);
    t.inputs = QString::fromLatin1(m.inputs);
    // The result is dereferenced at once, so each ttype in the table above has to be one that
    // ModelOfTType knows.
    t.model = *ModelOfTType(t.ttype);
    // Seeding with the index keeps a tracker's habits the same when the number of trackers
    // changes. The draws below depend on their order, so a new one belongs at the end.
    TRng tr(Hash(params.seed, 0x7A, uint64_t(i)));
    t.tid = QString::number(++tid);
    // "86" and 13 zero-padded digits make a unit number of constant length, 15 digits.
    t.unit = QStringLiteral("86%1").arg(Hash(params.seed, 0x51, uint64_t(i)) % 10000000000000ull, 13, 10, QChar('0'));
    t.vehiclereg = QStringLiteral("%1 %2").arg(QChar('A' + i % 26)).arg(10000 + int(Hash(params.seed, 0x52, uint64_t(i)) % 89999));
    if (i == 4) t.vehiclereg = QStringLiteral("O'Hara's Van 7");
    t.driver = QString::fromUtf8(drivers[i % 10]);
    t.owner = w.companies[size_t(t.company)].cmpname;
    t.vehiclemodel = QString::fromLatin1(vehicleModels[i % 6]);
    t.simno = QStringLiteral("0501%1").arg(int(Hash(params.seed, 0x53, uint64_t(i)) % 1000000), 6, 10, QChar('0'));
    t.simsr = QStringLiteral("8997101%1").arg(Hash(params.seed, 0x54, uint64_t(i)) % 1000000000000ull, 12, 10, QChar('0'));
    t.img = QStringLiteral("car%1").arg(1 + i % 4);
    t.tdbs = pre + QStringLiteral("t%1").arg(t.tid);
    t.dbhost = i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("2");
    t.httphost = QStringLiteral("1");
    t.speedLimit = 80 + 10 * tr.Range(0, 2);
    // The text is the central database's column; the number is what the simulation compares speeds
    // with. Both have to hold the same value.
    t.speedlimit = QString::number(t.speedLimit);
    t.mileageInit = QString::number(1000 * tr.Range(0, 50));
    t.mileageReset = i % 5 == 3 ? QStringLiteral("500") : QStringLiteral("0");
    t.mileagelimit = QString::number(10000 * tr.Range(1, 5));
    // The first match wins: index 2 expires in 10 days, index 5 expired 3 days ago, and index 16,
    // which meets both conditions, gets 10 days.
    t.trkexpiry = date(i % 7 == 2 ? 10 : (i % 11 == 5 ? -3 : 200 + i));
    t.regexpiry = date(i % 6 == 1 ? 20 : 300 + i);
    t.provider = i % 2 ? QStringLiteral("du") : QStringLiteral("Etisalat");
    t.unitpassword = QStringLiteral("0000");
    t.createdate = date(-500 + i);
    t.emails = QStringLiteral("fleet@%1.example").arg(w.companies[size_t(t.company)].cmpdbname);
    // Users that see the tracker: the whole parent chain of a leaf user.
    if (t.company == 0) {
      QStringList users = {"1", "2"};
      if (i % 2 == 0) users << "3" << "4";
      if (i % 3 == 0) users << "5" << "6";
      if (i % 4 == 1) users << "7";
      t.tusers = users.join(',');
    } else {
      t.tusers = QStringLiteral("1");
    }
    // Collections: trucks or vans, plus refrigerated, plus the night shift in a second entry.
    const bool truck = t.model == TTrackerModel::ZR || t.model == TTrackerModel::PX740 || t.model == TTrackerModel::M7;
    t.reefer = i % 3 == 1;
    t.immobilizer = i % 2 == 0;
    QStringList first = {truck ? "1" : "2"};
    if (t.reefer) first << "3";
    QJsonArray entries;
    entries.append(QJsonObject{{"value", first.join(',')}});
    // Index 7 is refrigerated and on the night shift, so its first entry ends in ",3" and a second
    // entry holds "4".
    if (i % 4 == 3) entries.append(QJsonObject{{"value", "4"}});
    t.tcollections = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    t.homeDepot = i % 3 == 2 ? 1 : 0;
    t.shiftStartMin = 6 * 60 + tr.Range(0, 150);
    // Index 4 works every day, index 3 rests on day 6 and index 1 on day 5. The test for 0 comes
    // first, so index 9 has no rest day although it is a multiple of three.
    t.restDay = i % 5 == 4 ? 0 : 5 + (i % 3 == 0 ? 1 : 0);
    t.aggression = tr.Uniform();
    t.odoStartKm = 20000 + tr.Range(0, 180000) + tr.Range(0, 999) / 1000.0;
    // Staggers the trackers within one interval so that they do not all record at the same second.
    t.phase = tr.Range(0, std::max(0, params.interval - 1));
    w.trackers.push_back(t);
  }

  // --- geofences per company (polygons around the places the vehicles visit) ---
  for (size_t ci = 0; ci < w.companies.size(); ++ci) {
    TCompany &c = w.companies[ci];
    int id = 0;
    auto add = [&](const QString &name, std::vector<TGeoPoint> pts) {
      TGeofence g;
      g.id = ++id;
      g.name = name;
      g.points = std::move(pts);
      QStringList trks;
      // Fences and trackers are paired by parity of fence id and tracker index. As tid is index +
      // 1, fence 1 of a main company with 12 trackers lists "2,4,6,8,10,12".
      for (const TTrackerSpec &t : w.trackers)
        if (t.company == int(ci) && t.index % 2 == id % 2) trks << t.tid;
      g.trks = trks.join(',');
      c.geofences.push_back(g);
    };
    // The order of these calls sets the fence ids and the random draws. Each company gets the same
    // five fences, with outlines that differ slightly.
    add(QStringLiteral("Al Quoz Depot"), Around(w.places[0].pos, 0.4, rng));
    add(QStringLiteral("Jebel Ali Yard"), Around(w.places[1].pos, 0.5, rng));
    add(QStringLiteral("Harbour \"Zone A\""), Around(w.places[2].pos, 1.2, rng));
    // Large enough to overlap the harbour fence, so one position can lie inside two fences at
    // once.
    add(QString::fromUtf8("وسط المدينة"), Around(OffsetKm(w.center, 0.5, 4), 3.0, rng));
    add(QStringLiteral("Airport's cargo area"), Around(w.places[3].pos, 0.8, rng));
  }
  return w;
}

}  // namespace vantrel::sim
