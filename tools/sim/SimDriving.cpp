/*
 * Plans each local day of a vehicle as a list of back-to-back activities and reads the vehicle's
 * state at any second from that list. MakePlan takes its choices from one generator, so the order
 * of draws is part of the result: adding or moving one changes what is drawn after it. At selects
 * the day's plan, finds the activity covering the time and turns elapsed seconds into a place on
 * the route, while OdoAtDayStart adds the kilometres of earlier days. Both caches are filled on
 * demand without a lock, so one instance must not be used by two threads at once.
 */
#include "SimDriving.h"

#include <algorithm>
#include <cmath>

namespace vantrel::sim {

namespace {
constexpr int64_t Day = 86400;
// Rounds down where plain division rounds towards zero: -1 / 86400 gives day -1 instead of 0, so
// times before the epoch land in the right day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// World and tracker are held by reference and must outlive this object.
TVehicleSim::TVehicleSim(const TSimWorld &world, const TTrackerSpec &tracker) : FWorld(world), FTracker(tracker) {
  FFirstDay = DayOf(world.params.start);
}

int64_t TVehicleSim::DayOf(int64_t t) const { return FloorDiv(t + FWorld.tzOffset, Day); }

TVehicleSim::TRoute TVehicleSim::MakeRoute(TGeoPoint a, TGeoPoint b, TRng &rng) const {
  // Out of town on city streets, the long middle part on the highway when the
  // trip is long enough, then city streets again.
  const double straightKm = DistanceM(a, b) / 1000.0;
  const double side = rng.Uniform(-0.15, 0.15);
  // Gives the point at fraction f of the straight line, shifted sideways by off times its length.
  // The two inner points use opposite signs of side, which bends the route into an S.
  auto along = [&](double f, double off) {
    return TGeoPoint{a.lat + (b.lat - a.lat) * f - (b.lng - a.lng) * off, a.lng + (b.lng - a.lng) * f + (b.lat - a.lat) * off};
  };
  const std::vector<TGeoPoint> pts = {a, along(0.12, side), along(0.88, -side), b};
  const bool highway = straightKm > 9;
  TRoute r;
  double km = 0, sec = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    TLeg leg;
    leg.a = pts[i];
    leg.b = pts[i + 1];
    leg.km = DistanceM(leg.a, leg.b) / 1000.0;
    leg.heading = BearingDeg(leg.a, leg.b);
    // With a limit of 90 and an aggression of 0.5 the speed is drawn between 78 and 78 + 27 = 105.
    if (i == 1 && highway)  // careful drivers stay near the limit, others well above it
      leg.kmh = FTracker.speedLimit - 12 + rng.Uniform(0, 14 + 26 * FTracker.aggression);
    else
      leg.kmh = rng.Uniform(32, 62);
    r.cumKm.push_back(km);
    r.cumSec.push_back(sec);
    km += leg.km;
    sec += leg.km / leg.kmh * 3600.0;
    r.legs.push_back(leg);
  }
  // The closing entry makes both lists one longer than legs, so index i + 1 is valid for the last
  // leg and back() holds the trip's totals.
  r.cumKm.push_back(km);
  r.cumSec.push_back(sec);
  return r;
}

// Inverse of KmAt. With 2 km at 40 km/h followed by 10 km at 100 km/h, km 7 is reached after 180 +
// 180 = 360 seconds.
double TVehicleSim::SecondsAt(const TRoute &r, double km) {
  for (size_t i = 0; i < r.legs.size(); ++i)
    if (km <= r.cumKm[i + 1] || i + 1 == r.legs.size())
      return r.cumSec[i] + (km - r.cumKm[i]) / r.legs[i].kmh * 3600.0;
  return 0;
}

double TVehicleSim::KmAt(const TRoute &r, double sec, int &leg) {
  for (size_t i = 0; i < r.legs.size(); ++i)
    if (sec <= r.cumSec[i + 1] || i + 1 == r.legs.size()) {
      leg = int(i);
      return std::min(r.cumKm[i + 1], r.cumKm[i] + (sec - r.cumSec[i]) * r.legs[i].kmh / 3600.0);
    }
  leg = 0;
  return 0;
}

TVehicleSim::TPlan TVehicleSim::MakePlan(int64_t day) const {
  TRng rng(Hash(FWorld.params.seed, 0xDA70000ull + uint64_t(FTracker.index), uint64_t(day)));
  TPlan plan;
  const int64_t dayStart = day * Day - FWorld.tzOffset, dayEnd = dayStart + Day;
  // Monday is 1 and Sunday 7: day 0 gives 3 + 1 = 4. The second modulo keeps negative days in
  // range.
  const int weekday = int(((day + 3) % 7 + 7) % 7) + 1;  // 1970-01-01 was a Thursday
  const TPlace &home = FWorld.places[size_t(FTracker.homeDepot)];
  const bool work = weekday != FTracker.restDay && !rng.Chance(0.04);
  double odo = 0;
  int heading = int(Hash(FWorld.params.seed, uint64_t(FTracker.index)) % 360);
  auto push = [&](TActivity a) {
    a.odoStart = odo;
    plan.acts.push_back(a);
  };
  auto park = [&](const TPlace &p, int64_t from, int64_t to, bool night, bool working, int64_t doorUntil) {
    TActivity a;
    a.kind = TKind::Park;
    a.start = from;
    a.end = to;
    a.at = p.pos;
    a.heading = heading;
    a.night = night;
    a.noFix = p.underground;
    a.working = working;
    a.doorUntil = doorUntil;
    push(a);
  };
  // An empty interval adds nothing. Callers then read plan.acts.back().end, which still equals
  // from because the activity before it ended there.
  auto idle = [&](TGeoPoint at, bool noFix, int64_t from, int64_t to) {
    if (to <= from) return;
    TActivity a;
    a.kind = TKind::Idle;
    a.start = from;
    a.end = to;
    a.at = at;
    a.heading = heading;
    a.noFix = noFix;
    a.working = true;
    push(a);
  };
  // A trip with a few traffic stops (engine running, not moving).
  auto drive = [&](const TPlace &from, const TPlace &to, int64_t t) {
    // Activities store the route's index, since growing the vector may move its elements. The
    // reference r holds only because no route is added before this call returns.
    plan.routes.push_back(MakeRoute(from.pos, to.pos, rng));
    const int ri = int(plan.routes.size()) - 1;
    const TRoute &r = plan.routes.back();
    const double total = r.cumKm.back();
    std::vector<double> stops;
    const int n = rng.Range(0, 1 + int(r.cumSec.back() / 600));
    for (int i = 0; i < n; ++i) stops.push_back(total * rng.Uniform(0.1, 0.9));
    std::sort(stops.begin(), stops.end());
    stops.push_back(total);
    double d = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
      const double d1 = stops[i];
      TActivity a;
      a.kind = TKind::Drive;
      a.start = t;
      // Rounding to whole seconds with a minimum of 1 keeps every piece from being empty. At
      // scales over the stored duration, so the piece still ends exactly at d1.
      a.end = t + std::max<int64_t>(1, std::llround(SecondsAt(r, d1) - SecondsAt(r, d)));
      a.route = ri;
      a.d0 = d;
      a.d1 = d1;
      a.working = true;
      push(a);
      odo += d1 - d;
      t = a.end;
      int leg = 0;
      // Keeps the direction of arrival for the idling and parking that follow.
      KmAt(r, SecondsAt(r, d1), leg);
      heading = r.legs[size_t(leg)].heading;
      if (i + 1 < stops.size()) {
        int legAt = 0;
        const double km = KmAt(r, SecondsAt(r, d1), legAt);
        const TLeg &l = r.legs[size_t(legAt)];
        const double f = l.km > 0 ? (km - r.cumKm[size_t(legAt)]) / l.km : 0;
        idle({l.a.lat + (l.b.lat - l.a.lat) * f, l.a.lng + (l.b.lng - l.a.lng) * f}, false, t, t + rng.Range(30, 120));
        t = plan.acts.back().end;
      }
      d = d1;
    }
    return t;
  };

  if (!work) {
    park(home, dayStart, dayEnd, true, false, 0);
  } else {
    int64_t t = dayStart + FTracker.shiftStartMin * 60 + rng.Range(-15, 15) * 60;
    park(home, dayStart, t, true, false, 0);
    idle(home.pos, home.underground, t, t + rng.Range(3, 8) * 60);
    t = plan.acts.back().end;
    const TPlace *cur = &home;
    const int customers = rng.Range(3, 6);
    for (int c = 0; c < customers && t < dayStart + 18 * 3600; ++c) {
      const TPlace *dest;
      // Places 0 and 1 are not drawn as customers. At least two places must follow them, or the
      // loop could not leave the current one.
      do dest = &FWorld.places[size_t(rng.Range(2, int(FWorld.places.size()) - 1))];
      while (dest == cur);
      t = drive(*cur, *dest, t);
      idle(dest->pos, dest->underground, t, t + rng.Range(0, 3) * 60);
      t = plan.acts.back().end;
      const int64_t parkEnd = t + rng.Range(10, 50) * 60;
      // The door closes after at most 9 minutes and parking lasts at least 10, so it is shut
      // before departure.
      park(*dest, t, parkEnd, false, true, t + rng.Range(3, 9) * 60);
      t = parkEnd;
      idle(dest->pos, dest->underground, t, t + rng.Range(1, 3) * 60);
      t = plan.acts.back().end;
      cur = dest;
    }
    t = drive(*cur, home, t);
    idle(home.pos, home.underground, t, t + rng.Range(1, 2) * 60);
    t = plan.acts.back().end;
    park(home, t, std::max(dayEnd, t + 60), true, false, 0);
    // The panic button, pressed for a minute or two during a trip.
    if (rng.Chance(0.12)) {
      std::vector<const TActivity *> drives;
      for (const TActivity &a : plan.acts)
        if (a.kind == TKind::Drive && a.end - a.start > 300) drives.push_back(&a);
      if (!drives.empty()) {
        const TActivity *a = drives[size_t(rng.Range(0, int(drives.size()) - 1))];
        plan.sosStart = a->start + 60;
        plan.sosEnd = std::min(a->end - 60, plan.sosStart + rng.Range(60, 180));
      }
    }
  }
  // A power cut in the small hours while the vehicle stands at the depot.
  if (rng.Chance(0.25)) {
    plan.cutStart = dayStart + 3600 + rng.Range(0, 7200);
    plan.cutEnd = plan.cutStart + rng.Range(20, 90) * 60;
  }
  plan.distanceKm = odo;
  return plan;
}

// Holds at most five plans and drops the lowest day number, not the least recently used. The
// reference is valid only until a later call evicts that day.
const TVehicleSim::TPlan &TVehicleSim::Plan(int64_t day) {
  auto it = FPlans.find(day);
  if (it != FPlans.end()) return it->second;
  if (FPlans.size() > 4) FPlans.erase(FPlans.begin());
  return FPlans.emplace(day, MakePlan(day)).first->second;
}

// Extends a running sum one day at a time, so the first question about a distant day plans every
// day before it. Days up to the first one return the starting odometer.
double TVehicleSim::OdoAtDayStart(int64_t day) {
  if (day <= FFirstDay) return FTracker.odoStartKm;
  if (FOdoDayStart.empty()) FOdoDayStart.push_back(FTracker.odoStartKm);
  while (int64_t(FOdoDayStart.size()) <= day - FFirstDay) {
    const int64_t d = FFirstDay + int64_t(FOdoDayStart.size()) - 1;
    FOdoDayStart.push_back(FOdoDayStart.back() + MakePlan(d).distanceKm);
  }
  return FOdoDayStart[size_t(day - FFirstDay)];
}

TSample TVehicleSim::At(int64_t t) {
  const int64_t day = DayOf(t);
  const double odoDay = OdoAtDayStart(day);
  const TPlan &plan = Plan(day);
  // Activities are in time order; the last one may run a little past midnight.
  auto it = std::upper_bound(plan.acts.begin(), plan.acts.end(), t, [](int64_t v, const TActivity &a) { return v < a.start; });
  const TActivity &a = it == plan.acts.begin() ? plan.acts.front() : *(it - 1);
  TSample s;
  s.time = t;
  // All sensor noise comes from separate bits of this hash, so a given second yields the same
  // sample regardless of the order of calls.
  const uint64_t h = Hash(FWorld.params.seed, 0x5A0000ull + uint64_t(FTracker.index), uint64_t(t));
  s.heading = a.heading;
  s.odoKm = odoDay + a.odoStart;
  if (a.kind == TKind::Drive) {
    const TRoute &r = plan.routes[size_t(a.route)];
    const double sec0 = SecondsAt(r, a.d0), sec1 = SecondsAt(r, a.d1);
    const double frac = a.end > a.start ? double(t - a.start) / double(a.end - a.start) : 1.0;
    int leg = 0;
    const double km = std::clamp(KmAt(r, sec0 + (sec1 - sec0) * frac, leg), a.d0, a.d1);
    const TLeg &l = r.legs[size_t(leg)];
    const double f = l.km > 0 ? (km - r.cumKm[size_t(leg)]) / l.km : 0;
    s.pos = {l.a.lat + (l.b.lat - l.a.lat) * f, l.a.lng + (l.b.lng - l.a.lng) * f};
    s.speed = std::max(3, int(std::lround(l.kmh)) + int(h % 9) - 4);
    s.heading = l.heading;
    s.ignition = true;
    s.odoKm += km - a.d0;
  } else {
    // GPS drift of a couple of metres around the standing point.
    s.pos = {a.at.lat + (double(h % 41) - 20) * 1e-6, a.at.lng + (double((h >> 8) % 41) - 20) * 1e-6};
    s.ignition = a.kind == TKind::Idle;
    s.fix = !a.noFix;
    s.door = a.kind == TKind::Park && t < a.doorUntil;
  }
  s.immobilized = FTracker.immobilizer && a.kind == TKind::Park && a.night;
  s.reefer = FTracker.reefer && a.working;
  s.powerCut = t >= plan.cutStart && t < plan.cutEnd;
  s.sos = t >= plan.sosStart && t < plan.sosEnd;
  // Fuel drains with distance and is topped up every 600 km.
  const double fuel = 1.0 - std::fmod(s.odoKm, 600.0) / 600.0;
  s.analogRaw = 380 + int(fuel * 1100) + int((h >> 16) % 11) - 5;
  s.gsm = 12 + int((h >> 24) % 19);
  s.sats = s.fix ? 6 + int((h >> 32) % 7) : int((h >> 32) % 4);
  s.hdopTenths = s.fix ? 7 + int((h >> 40) % 15) : 999;
  return s;
}

}  // namespace vantrel::sim
