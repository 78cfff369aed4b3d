/*
 * Turns simulated driving samples into the records a device would have stored. The stream steps
 * through record times, takes a sample for each, rounds position and odometer, fills the text
 * columns and sets the state bits used as ground truth. The status text is built per model from
 * the current and the previous sample, so the stream carries the last sample along and restores it
 * when it is repositioned. The live form starts from the same fields and rewrites those that the
 * live host sends differently.
 */
#include "SimRecords.h"

#include <cmath>
#include <cstdio>

namespace vantrel::sim {

namespace {

std::string Num(int64_t v) { return std::to_string(v); }
std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
std::string Hex4(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}
std::string Bit(bool b) { return b ? "1" : "0"; }
std::string Hdop(const TSample &s) { return Fixed(s.hdopTenths / 10.0, 1); }

std::string Join(const std::vector<std::string> &f, char sep) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) out += sep;
    out += f[i];
  }
  return out;
}

bool Over(const TTrackerSpec &t, const TSample &s) { return s.speed > t.speedLimit; }

// Event code in field 1 of PX740, PX26 and M7: changes first, else a routine report.
int EventCode(const TTrackerSpec &t, const TSample &c, const TSample &p) {
  // A record has room for one code, so the order of these tests is a ranking: if the power fails
  // and the panic button is pressed between two samples, the result is 23 and the button shows in
  // its input field alone.
  if (c.powerCut != p.powerCut) return c.powerCut ? 23 : 22;
  if (c.sos != p.sos) return c.sos ? 1 : 9;
  if (c.fix != p.fix) return c.fix ? 25 : 24;
  if (c.ignition != p.ignition) return c.ignition ? 2 : 10;
  // Reports the crossing of the limit, not the stay above it: with a limit of 80, speeds 78 then
  // 85 give 19, while 85 then 90 give 35.
  if (Over(t, c) && !Over(t, p)) return 19;
  return c.speed > 0 ? 35 : 31;
}

// State code in field 8 of PX580.
int PX580State(const TTrackerSpec &t, const TSample &c, const TSample &p) {
  if (c.powerCut && !p.powerCut) return 50;
  if (c.sos != p.sos) return c.sos ? 1 : 31;
  if (c.fix != p.fix) return c.fix ? 16 : 15;
  if (Over(t, c) && !Over(t, p)) return 11;
  return 0;
}

// Fields of the comma models, by layout; values in the stored form.
std::vector<std::string> CommaFields(const TTrackerSpec &t, const TSample &c, const TSample &p) {
  const std::string sig = Bit(c.fix);
  switch (t.model) {
    case TTrackerModel::ZR: {
      // signal, power, state, interval, GPS, GSM, battery, voltage, -, output1, -, -, -, -, input1..4
      std::vector<std::string> f(18, "0");
      f[0] = sig;
      f[1] = c.powerCut ? "2" : "1";
      f[2] = "3";
      // The stream passes the first record as its own predecessor, which gives 0 here.
      f[3] = Num(c.time - p.time > 0 ? c.time - p.time : 0);
      f[4] = Num(c.sats);
      f[5] = Num(c.gsm);
      f[6] = "100";
      f[7] = c.powerCut ? "0.0" : "27.4";
      f[9] = Bit(c.immobilized);
      f[14] = Bit(c.sos);
      f[15] = Bit(c.ignition);
      f[16] = Bit(c.door);
      f[17] = Bit(c.reefer);
      return f;
    }
    case TTrackerModel::PX740:
    case TTrackerModel::M7: {
      // signal, event, satellites, GSM, altitude, HDOP, ..., outputs 9-11, inputs 17-19, ..., analogue 25
      std::vector<std::string> f(26, "0");
      f[0] = sig;
      f[1] = Num(EventCode(t, c, p));
      f[2] = Num(c.sats);
      f[3] = Num(c.gsm);
      f[4] = "12";
      f[5] = Hdop(c);
      f[9] = Bit(c.immobilized);
      f[17] = Bit(c.sos);
      if (t.model == TTrackerModel::PX740) {
        f[18] = Bit(c.ignition);
      } else if (t.inputs == QLatin1String("23")) {  // ignition wired to the third input
        // This wiring swaps the two inputs compared with the branch below.
        f[19] = Bit(c.ignition);
        f[18] = Bit(c.door);
      } else {
        f[18] = Bit(c.ignition);
        f[19] = Bit(c.door);
      }
      // LiveStatusText overwrites this same index, so moving the field means changing both places.
      f[25] = Hex4(c.analogRaw);
      return f;
    }
    case TTrackerModel::PX26: {
      std::vector<std::string> f(19, "0");
      f[0] = sig;
      f[1] = Num(EventCode(t, c, p));
      f[2] = Num(c.sats);
      f[3] = Num(c.gsm);
      f[4] = "12";
      f[5] = Hdop(c);
      f[17] = Bit(c.sos);
      f[18] = Bit(c.ignition);
      return f;
    }
    case TTrackerModel::LW452: {
      // fix flag, output1 + input2, alarm code, satellites
      const int code = c.powerCut ? 89 : c.sos ? 81 : Over(t, c) ? 82 : 80;
      // The code describes the current sample alone: an overspeed stays 82 for as long as it
      // lasts, and a power cut hides the panic button. The second field is two joined characters,
      // "10" for an immobilised vehicle with the ignition off.
      return {c.fix ? "A" : "V", Bit(c.immobilized) + Bit(c.ignition), Num(code), Num(c.sats)};
    }
    case TTrackerModel::GB3600: {
      // signal, satellites, GSM, analogue, input1..3, analogue, output1..2
      const std::string ad = Num(c.analogRaw);
      return {sig, Num(c.sats), Num(c.gsm), ad, Bit(c.sos), Bit(c.ignition), Bit(c.door), ad, Bit(c.immobilized), "0"};
    }
    case TTrackerModel::PX580:
      break;
  }
  // Reached for the PX580, whose text the two status functions build themselves.
  return {};
}

// PX580 inputs and outputs as a string of 16 "0"/"1" characters. Inputs 2 and
// 3 are wired active-low; the "25" wiring moves the ignition to position 3.
std::string PX580Bits(const TTrackerSpec &t, const TSample &c) {
  // With the ignition on and everything else off, the default wiring gives "0000010000000000" and
  // the "25" wiring "0001010000000000"; the 1 at index 5 is the closed door, inverted.
  std::string io(16, '0');
  const char in5 = c.door ? '1' : '0';
  if (t.inputs == QLatin1String("25")) {
    io[3] = c.ignition ? '1' : '0';
    io[6] = in5;
  } else {
    io[3] = in5;
    io[6] = c.ignition ? '0' : '1';
  }
  io[4] = c.reefer ? '1' : '0';
  io[5] = c.door ? '0' : '1';
  io[7] = c.sos ? '1' : '0';
  io[15] = c.immobilized ? '1' : '0';
  return io;
}

// Packs the last two decimal digits into the halves of a byte: 47 becomes 4 * 16 + 7 = 71, which
// is 0x47.
int Bcd(int v) { return ((v / 10) % 10) * 16 + v % 10; }

}  // namespace

const char *StateName(int bit) {
  // The order has to match the bits of TState, since the index is a bit number, not a mask.
  static const char *const names[StateCount] = {"running", "idling", "overspeed", "gpsloss", "input1",
                                                "input2",  "input3", "input4",    "output1", "extpoweroff"};
  return bit >= 0 && bit < StateCount ? names[bit] : "";
}

uint32_t ReportedStates(TTrackerModel model) {
  const uint32_t common = stRunning | stOverspeed | stGpsLoss | stInput1;
  switch (model) {
    case TTrackerModel::ZR: return common | stIdling | stInput2 | stInput3 | stInput4 | stOutput1;
    case TTrackerModel::PX740: return common | stIdling | stInput2 | stOutput1 | stExtPowerOff;
    case TTrackerModel::PX580: return common | stIdling | stInput2 | stInput3 | stInput4 | stOutput1;
    case TTrackerModel::PX26: return common;
    case TTrackerModel::M7: return common | stIdling | stInput2 | stInput3 | stOutput1 | stExtPowerOff;
    case TTrackerModel::LW452: return common | stIdling | stInput2 | stOutput1 | stExtPowerOff;
    case TTrackerModel::GB3600: return common | stIdling | stInput2 | stInput3 | stOutput1;
  }
  return common;
}

std::string StoredStatusText(const TTrackerSpec &t, const TSample &cur, const TSample &prev) {
  if (t.model != TTrackerModel::PX580) return Join(CommaFields(t, cur, prev), ',');
  // signal | HDOP | satellites | inputs and outputs | analogue pair | altitude | GSM (hex) | - | state
  const int ad2 = 2047 - cur.analogRaw / 2;
  // The second analogue value is derived from the first: 1000 gives 2047 - 500 = 1547, so the pair
  // reads "03E8,060B". Cutting two digits off Hex4 leaves the GSM level as one byte, 20 becoming
  // "14".
  return Join({Bit(cur.fix), Hdop(cur), Num(cur.sats), PX580Bits(t, cur), Hex4(cur.analogRaw) + "," + Hex4(ad2), "12",
               Hex4(cur.gsm).substr(2), "0", Num(PX580State(t, cur, prev))},
              '|');
}

QString LiveStatusText(const TTrackerSpec &t, const TSample &cur, const TSample &prev) {
  if (t.model == TTrackerModel::PX740 || t.model == TTrackerModel::M7) {
    std::vector<std::string> f = CommaFields(t, cur, prev);
    std::string hex;
    // Writes the decimal digits as character codes: a reading of 512 becomes "353132".
    for (char ch : Num(cur.analogRaw)) hex += Hex4(static_cast<unsigned char>(ch)).substr(2);
    f[25] = hex;
    return QString::fromStdString(Join(f, ','));
  }
  if (t.model != TTrackerModel::PX580) return QString::fromStdString(StoredStatusText(t, cur, prev));
  // Raw bytes whose hexadecimal digits read as the decimal value.
  auto bytes = [](int v, int count) {
    QString s;
    // Highest pair of digits first: with count 2, 1234 yields the characters 0x12 and 0x34. Digits
    // beyond 2 * count are dropped.
    for (int i = count - 1; i >= 0; --i) s += QChar(Bcd((v / int(std::pow(100, i))) % 100));
    return s;
  };
  const int ad2 = 2047 - cur.analogRaw / 2;
  QStringList f = {QString::fromStdString(Bit(cur.fix)), QString::fromStdString(Hdop(cur)), QString::number(cur.sats),
                   QString::fromStdString(PX580Bits(t, cur)), bytes(cur.analogRaw, 2) + ',' + bytes(ad2, 2),
                   QStringLiteral("12"), bytes(cur.gsm, 1), QStringLiteral("0"), bytes(PX580State(t, cur, prev), 1)};
  return f.join('|');
}

// Keeps a reference to the tracker, so the spec has to outlive the stream.
TRecordStream::TRecordStream(const TSimWorld &world, const TTrackerSpec &tracker)
    : FTracker(tracker), FSim(world, tracker) {
  FFirst = world.FirstRecordTime(tracker);
  // With an interval of 0, TimeOf would stand still and Next would yield the same time without
  // end.
  FInterval = std::max(1, world.params.interval);
}

void TRecordStream::Seek(int64_t k) {
  FNext = std::max<int64_t>(0, k);
  FHavePrev = FNext > 0;
  // Loads the record before the new position, so that the first Next after a Seek can still detect
  // a change: Seek(5) samples record 4, and Next then returns gm_id 6.
  if (FHavePrev) FPrev = FSim.At(TimeOf(FNext - 1));
}

bool TRecordStream::Next(int64_t until, TRecord &out) {
  const int64_t t = TimeOf(FNext);
  // Leaves the position and out untouched, so the caller can go on later with a larger until.
  if (t > until) return false;
  const TSample s = FSim.At(t);
  // The first record is its own predecessor and so shows no change. As this may refer to FPrev,
  // FPrev must not be overwritten before the status text is built.
  const TSample &prev = FHavePrev ? FPrev : s;
  out.gmId = FNext + 1;
  out.time = t;
  out.sample = s;
  // A device without a fix keeps its last position, except the LW452, which reports 0,0.
  const bool zero = FTracker.model == TTrackerModel::LW452 && !s.fix;
  // Rounded to the decimals of the text columns, so the numbers in out agree with what a reader
  // parses from the text.
  out.lat = zero ? 0 : std::round(s.pos.lat * 1e6) / 1e6;
  out.lng = zero ? 0 : std::round(s.pos.lng * 1e6) / 1e6;
  out.odoKm = std::round(s.odoKm * 1000) / 1000;
  out.columns[0] = Num(out.gmId);
  out.columns[1] = Num(t);
  out.columns[2] = Fixed(out.lat, 6);
  out.columns[3] = Fixed(out.lng, 6);
  out.columns[4] = Num(s.speed);
  out.columns[5] = Num(s.heading);
  out.columns[6] = Fixed(out.odoKm, 3);
  out.columns[7] = StoredStatusText(FTracker, s, prev);
  out.columns[8] = "0";
  // These bits hold for as long as the condition lasts, so overspeed repeats from record to
  // record, unlike event code 19. Standing with the ignition off sets neither running nor idling.
  uint32_t st = 0;
  if (s.speed > 0) st |= stRunning;
  if (s.ignition && s.speed == 0) st |= stIdling;
  if (s.speed > FTracker.speedLimit) st |= stOverspeed;
  if (!s.fix) st |= stGpsLoss;
  if (s.sos) st |= stInput1;
  if (s.ignition) st |= stInput2;
  if (s.door) st |= stInput3;
  if (s.reefer) st |= stInput4;
  if (s.immobilized) st |= stOutput1;
  if (s.powerCut) st |= stExtPowerOff;
  out.states = st;
  FPrev = s;
  FHavePrev = true;
  ++FNext;
  return true;
}

}  // namespace vantrel::sim
