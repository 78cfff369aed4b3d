/*
 * Turns a polled JSON answer into the cells and icon names of one tracker's row. ParseLiveAnswer
 * checks the answer, AddTrackerMembers puts the tracker's own settings into the same kind of JSON
 * object, and BuildLiveRow reads both from there, so the settings must be added before the row is
 * built. DecodeLiveStatus splits the status text by tracker model, and ChooseLiveIcons works from
 * facts gathered out of the finished cells. No state is kept between calls.
 */
#include "map/LiveDecoding.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

#include "records/Geofences.h"

namespace vantrel {

namespace {

// A member read as text, whether the host sent it as text or as a number.
QString Text(const QJsonObject &json, const char *key) {
  // A missing member, a null or a boolean ends up as empty text, which Number then refuses.
  const QJsonValue v = json.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  if (v.isDouble()) return PlainDecimal(v.toDouble());
  return {};
}

std::optional<double> Number(const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);  // C locale whatever the user's
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Each character as two upper-case hexadecimal digits (the PX580's binary fields).
QString Hex(const QString &bytes) {
  // Two digits are the minimum width: code 10 becomes "0A", while a character above 255 would take
  // more.
  QString out;
  for (QChar c : bytes) out += QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar('0')).toUpper();
  return out;
}

// Pairs of hexadecimal digits as character codes: "313233" -> "123".
QString FromHexPairs(const QString &hex) {
  QString out;
  // A single digit left over at the end is ignored, but one pair that does not convert empties the
  // whole result.
  for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
    bool ok = false;
    const int code = hex.mid(i, 2).toInt(&ok, 16);
    if (!ok) return {};
    out += QChar(code);
  }
  return out;
}

QString AnalogOf(const QString &numberText) {
  const std::optional<double> v = Number(numberText);
  return v ? AnalogValue(*v) : QString();
}

// Splits the status text once and reads it by position. Fields and characters that are not there
// come back empty, so a short status leaves cells blank instead of failing.
class TStatusDecoder {
 public:
  TStatusDecoder(const QString &data, bool pipes, const TLangText &lang)
      : FFields(data.split(pipes ? '|' : ',')), FOn(lang(u"common_labels", u"_on")),
        FOff(lang(u"common_labels", u"_off")) {}
  QString F(int i) const { return i < FFields.size() ? FFields[i] : QString(); }
  // Character k (from 1) of field i.
  QString Char(int i, int k) const { return F(i).mid(k - 1, 1); }
  // OnOff reads "1" as on, and OffOn serves the inputs that report the other way round, with "0"
  // as on. Other text gives an empty cell, not off.
  QString OnOff(const QString &x) const { return x == "1" ? FOn : x == "0" ? FOff : QString(); }
  QString OffOn(const QString &x) const { return x == "0" ? FOn : x == "1" ? FOff : QString(); }
  // Returns -1 for a missing or non-numeric field, so the word lookups get that instead of a
  // misleading 0.
  int Int(int i) const {
    bool ok = false;
    const int v = F(i).trimmed().toInt(&ok);
    return ok ? v : -1;
  }

 private:
  QStringList FFields;
  QString FOn, FOff;
};

}  // namespace

// Cell numbers mean the same column for each model; only the source field differs. "n/a" marks a
// column the model does not supply, while an empty cell means its field was missing or unreadable.
// A type without a known model returns the untouched status.
TLiveStatus DecodeLiveStatus(const QString &ttype, const QString &data, const QString &inputs, double lat, double lng,
                             const TLangText &lang) {
  TLiveStatus s;
  const std::optional<TTrackerModel> model = ModelOfTType(ttype);
  if (!model) return s;
  using M = TTrackerModel;
  // The PX580 separates fields with pipes because its field 4 is itself a comma-separated list,
  // split further down.
  const TStatusDecoder d(data, *model == M::PX580, lang);
  auto &c = s.cells;
  const QString na = QStringLiteral("n/a");
  const auto notAvailable = [&](std::initializer_list<int> columns) {
    for (int col : columns) c[size_t(col)] = na;
  };
  switch (*model) {
    case M::ZR:
      c[11] = d.OnOff(d.F(0));
      c[12] = ZRStateWord(d.Int(2), lang, true);
      c[13] = ZRPowerWord(d.Int(1), lang);
      for (int k = 0; k < 4; ++k) c[size_t(14 + k)] = d.OnOff(d.F(14 + k));
      c[19] = d.OffOn(d.F(9));
      notAvailable({18, 20, 21, 22, 23, 25});
      c[28] = d.F(3);
      c[30] = d.F(4);
      c[31] = d.F(5);
      break;
    case M::PX740:
    case M::PX26:
    case M::M7: {
      c[11] = d.OnOff(d.F(0));
      c[12] = EventName(d.Int(1));
      c[13] = na;
      c[14] = d.OnOff(d.F(17));
      notAvailable({17, 18, 22, 23, 25, 28});
      if (*model == M::M7) {
        // With inputs "23" fields 18 and 19 trade places between cells 15 and 16.
        c[15] = d.OnOff(d.F(inputs == "23" ? 19 : 18));
        c[16] = d.OnOff(d.F(inputs == "23" ? 18 : 19));
        c[19] = d.OffOn(d.F(9));
        c[20] = d.OffOn(d.F(10));
        c[21] = d.OffOn(d.F(11));
      } else {
        c[15] = d.OnOff(d.F(18));
        notAvailable({16, 20, 21});
        c[19] = *model == M::PX740 ? d.OffOn(d.F(9)) : na;
      }
      // The field spells a decimal number in hexadecimal pairs: "342E35" becomes "4.5", which
      // AnalogOf then formats. An empty field counts as "0", but an unreadable one leaves the cell
      // empty.
      if (*model == M::PX26) c[24] = na;
      else c[24] = d.F(25).isEmpty() ? QStringLiteral("0") : AnalogOf(FromHexPairs(d.F(25)));
      c[30] = d.F(2);
      c[31] = d.F(3);
      s.powerCut = d.F(1) == "23";
      break;
    }
    case M::PX580: {
      c[11] = d.OnOff(d.F(0));
      // The hexadecimal digits are read as a decimal number, so a character of code 0x50 means
      // state 50. Digits such as "1E20" would parse as an exponent; the limit below keeps such
      // values out of the int conversion.
      const std::optional<double> state = Number(Hex(d.F(8)));
      c[12] = state && std::abs(*state) < 1e9 ? StateName(int(*state)) : QString();
      c[13] = na;
      c[14] = d.OnOff(d.Char(3, 7));
      // Inputs "25" exchanges the sources of cells 15 and 18: characters 3 and 6 swap, and each
      // keeps its own sense, direct for 3 and inverted for 6.
      c[15] = inputs == "25" ? d.OnOff(d.Char(3, 3)) : d.OffOn(d.Char(3, 6));
      c[16] = d.OffOn(d.Char(3, 5));
      c[17] = d.OnOff(d.Char(3, 4));
      c[18] = inputs == "25" ? d.OffOn(d.Char(3, 6)) : d.OnOff(d.Char(3, 3));
      // Runs backwards through the field: characters 15 down to 11 fill cells 19 to 23.
      for (int k = 0; k < 5; ++k) c[size_t(19 + k)] = d.OffOn(d.Char(3, 15 - k));
      const QStringList analog = d.F(4).split(',');
      c[24] = AnalogOf(Hex(analog.value(0)));
      c[25] = AnalogOf(Hex(analog.value(1)));
      notAvailable({28, 30});
      c[31] = Hex(d.F(6));
      s.powerCut = Hex(d.F(8)) == "50";
      break;
    }
    case M::LW452:
      // For this model the cell comes from the coordinates, not from the status text: a 0 in
      // either one reads as off.
      c[11] = lat == 0 || lng == 0 ? lang(u"common_labels", u"_off") : lang(u"common_labels", u"_on");
      c[12] = LW452StateWord(d.Int(2), lang);
      c[13] = na;
      c[14] = d.F(2) == "81" ? QStringLiteral("1") : QStringLiteral("0");
      c[15] = d.OnOff(d.Char(1, 2));
      c[19] = d.OffOn(d.Char(1, 1));
      notAvailable({16, 17, 18, 20, 21, 22, 23, 24, 25, 28, 30, 31});
      break;
    case M::GB3600:
      c[11] = d.OnOff(d.F(0));
      c[13] = na;
      for (int k = 0; k < 3; ++k) c[size_t(14 + k)] = d.OnOff(d.F(4 + k));
      notAvailable({17, 18, 21, 22, 23, 25, 28});
      c[19] = d.OffOn(d.F(8));
      c[20] = d.OffOn(d.F(9));
      c[24] = d.F(7).isEmpty() ? QStringLiteral("0") : AnalogOf(d.F(7));
      c[30] = d.F(1);
      c[31] = d.F(2);
      break;
  }
  return s;
}

// The first matching rule wins, so the order is the priority. A lost signal outranks the rest,
// then input 1, then a power cut; with input 1 on during a power cut the emergency icon shows.
TLiveIcons ChooseLiveIcons(const QString &img, const TIconFacts &f) {
  const auto icons = [&](const char *alarm, const char *suffix) {
    return TLiveIcons{QStringLiteral("icon_") + img + QLatin1String(suffix), QLatin1String(alarm)};
  };
  if (f.stale || f.signalOff) return icons(f.signalOff ? "GPSoff.png" : "none", "_lost.gif");
  if (f.input1On) return icons("emergency.png", "_alarm.gif");
  if (f.powerCut) return icons("PowerOff.png", "_alarm.gif");
  if (f.speed == 0) {
    if (f.input2On) return icons("none", "_idle.gif");
    if (f.insideGeofence) return icons("geo-fence.png", "_alarm.gif");
    return icons("none", "_stop.gif");
  }
  // Reached only when the speed is not 0. It needs a definite off: an empty input 2 cell sets
  // neither flag and passes on to the next rules.
  if (f.input2Off) return icons("breakdown.png", "_alarm.gif");
  // Reaching the limit is enough, so 80 at a limit of 80 raises the alarm. Without a limit the
  // rule is skipped.
  if (f.limit && f.speed >= *f.limit) return icons("speedlimit.png", "_alarm.gif");
  if (f.insideGeofence) return icons("geo-fence.png", "_alarm.gif");
  return icons("none", "_driver.gif");
}

// Stops at the first failed check and puts its reason into why, which may be null.
std::optional<TLiveAnswer> ParseLiveAnswer(const QByteArray &body, QString *why) {
  const auto refuse = [&](const QString &reason) -> std::optional<TLiveAnswer> {
    if (why) *why = reason;
    return std::nullopt;
  };
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError) return refuse(QStringLiteral("not JSON: ") + error.errorString());
  if (!doc.isObject()) return refuse(QStringLiteral("not a JSON object"));
  TLiveAnswer a;
  a.json = doc.object();
  const std::optional<double> time = Number(Text(a.json, "gm_time")), lat = Number(Text(a.json, "gm_lat")),
                              lng = Number(Text(a.json, "gm_lng"));
  if (!time || !lat || !lng) return refuse(QStringLiteral("no record (gm_time, gm_lat and gm_lng must be numbers)"));
  if (std::abs(*lat) > 90 || std::abs(*lng) > 180) return refuse(QStringLiteral("coordinates out of range"));
  // Checked before the conversion below, since converting a double outside the range of qint64 is
  // undefined. A fraction of a second is dropped there.
  if (*time < 0 || *time > 253402300799) return refuse(QStringLiteral("gm_time is not a time of years 1970 to 9999"));
  a.time = qint64(*time);
  a.lat = *lat;
  a.lng = *lng;
  return a;
}

// Apart from "id", BuildLiveRow looks these keys up with exactly this spelling, capital T
// included. A member of the same name sent by the host is replaced.
void AddTrackerMembers(QJsonObject &answer, const TTrackerObj &t) {
  answer.insert("id", t.id);
  answer.insert("tunit", t.UnitID);
  answer.insert("tdrivername", t.drivername);
  answer.insert("TvehicleReg", t.VehicleReg);
  answer.insert("ttype", t.ttype);
  answer.insert("timg", t.img);
  answer.insert("tspeedlimit", t.SpeedLimit);
  answer.insert("tinputs", t.Inputs);
  answer.insert("tmileageInit", t.MileageInit);
  answer.insert("TmileageReset", t.mileagereset);
}

TLiveRow BuildLiveRow(const TLiveAnswer &answer, const std::vector<TGFObj> &geofences, qint64 nowUtc,
                      const TLangText &lang) {
  const QJsonObject &j = answer.json;
  TLiveRow row;
  row.unit = Text(j, "tunit");
  row.vehicle = Text(j, "TvehicleReg");
  row.lat = answer.lat;
  row.lng = answer.lng;
  TLiveStatus status = DecodeLiveStatus(Text(j, "ttype"), Text(j, "gm_data"), Text(j, "tinputs"), answer.lat,
                                        answer.lng, lang);
  TTrackingCells &c = row.cells;
  // The whole set is copied first, because doing it later would wipe the cells written below. The
  // decoder uses 11 to 25, 28, 30 and 31, which those do not touch.
  c = status.cells;
  c[2] = Text(j, "tdrivername");
  c[3] = row.vehicle;
  c[4] = row.unit;
  c[5] = Text(j, "gm_time");
  c[6] = Text(j, "gm_lat");
  c[7] = Text(j, "gm_lng");
  const std::optional<double> speed = Number(Text(j, "gm_speed"));
  if (speed) c[9] = PlainDecimal(*speed);
  if (const std::optional<double> heading = Number(Text(j, "gm_ori"))) {
    row.heading = *heading;
    c[10] = HeadingText(*heading);
  }
  bool inside = false;
  // The first geofence in list order that contains the point names the cell, even where several
  // overlap.
  for (const TGFObj &g : geofences)
    if (PointInGeofence(ParseGeofencePoints(g.data), answer.lat, answer.lng)) {
      c[26] = g.name;
      inside = true;
      break;
    }
  // An empty initial or reset mileage is a tracker that never had one set.
  const auto orZero = [](const QString &t) { return t.trimmed().isEmpty() ? std::optional<double>(0) : Number(t); };
  const std::optional<double> mileage = Number(Text(j, "gm_mileage")), init = orZero(Text(j, "tmileageInit")),
                              reset = orZero(Text(j, "TmileageReset"));
  // With 1500 reported, 200 initial and 700 reset, the cell shows 1000. If one of the three is not
  // a number, it stays empty.
  if (mileage && init && reset) c[27] = PlainDecimal(*mileage + *init - *reset);
  c[29] = Text(j, "tspeedlimit");

  TIconFacts f;
  // Whole hours are compared: 89999 seconds is still 24 and not stale, 90000 seconds is 25 and
  // stale.
  f.stale = (nowUtc - answer.time) / 3600 > 24;
  const QString on = lang(u"common_labels", u"_on"), off = lang(u"common_labels", u"_off");
  // The cells hold translated words, so these comparisons need the same lang that was passed to
  // the decoder.
  f.signalOff = c[11] == off;
  f.input1On = c[14] == on;
  f.input2On = c[15] == on;
  f.input2Off = c[15] == off;
  f.powerCut = status.powerCut;
  f.insideGeofence = inside;
  // An unreadable speed counts as standing still for the icon, although its cell stays empty.
  f.speed = speed.value_or(0);
  f.limit = Number(c[29]);
  row.icons = ChooseLiveIcons(Text(j, "timg"), f);
  return row;
}

}  // namespace vantrel
