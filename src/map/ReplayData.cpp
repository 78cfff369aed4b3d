/*
 * Turns the record grid of one vehicle into what a replay needs: the path with its speeds, the
 * grid cells of a single record, the timer interval and the strip numbers. The path reader finds
 * the first valid point when it is built and then carries the last good point from piece to piece,
 * so each record yields exactly one point. Row cells are written over the previous record's cells,
 * which makes the result depend on the order in which records are shown.
 */
#include "map/ReplayData.h"

#include <cmath>

namespace vantrel {

namespace {

// Empty text, words, "inf" and "nan" all give nothing, which leaves the fallback to the caller.
std::optional<double> Number(const QString &text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

namespace {

// One bad coordinate discards the pair; a good latitude is not combined with an older longitude.
std::optional<std::pair<double, double>> PointOf(const TResultGrid &g, int latCol, int lngCol, int row) {
  const auto lat = Number(g.Rows.Cell(latCol, row)), lng = Number(g.Rows.Cell(lngCol, row));
  if (lat && lng && std::abs(*lat) <= 90 && std::abs(*lng) <= 180) return std::pair(*lat, *lng);
  return std::nullopt;
}

}  // namespace

// Without a grid, or without a valid point in it, FLast stays empty and Next appends nothing.
TReplayPathReader::TReplayPathReader(const TTrackingReplyObject &s) : FData(s.data) {
  if (!FData) return;
  FLat = s.Defs.Col(TField::lat), FLng = s.Defs.Col(TField::lng), FSpeed = s.Defs.Col(TField::speed);
  FCount = FData->DataRowCount();
  // Bad records before the first valid one repeat that one.
  for (int i = 0; i < FCount && !FLast; ++i) FLast = PointOf(*FData, FLat, FLng, FData->DataRow(i));
}

// The call that returns false may still have appended points. With 5 records and maxPoints 2, the
// calls append 2, 2 and 1 points and return true, true and false.
bool TReplayPathReader::Next(int maxPoints, TReplayPath &into) {
  if (!FLast) return false;  // nothing to draw
  const TResultGrid &g = *FData;
  // At least one record is read per call, otherwise a maxPoints of 0 would keep a caller's loop
  // running forever.
  const int end = std::min(FCount, FAt + std::max(maxPoints, 1));
  for (; FAt < end; ++FAt) {
    const int row = g.DataRow(FAt);
    if (const auto p = PointOf(g, FLat, FLng, row)) FLast = p;
    into.points.append(FLast->first);
    into.points.append(FLast->second);
    // An unreadable speed becomes 0 rather than being skipped, because speeds must keep one entry
    // per record.
    into.speeds.append(Number(g.Rows.Cell(FSpeed, row)).value_or(0));
  }
  return FAt < FCount;
}

TReplayPath ReplayPath(const TTrackingReplyObject &s) {
  TReplayPath path;
  TReplayPathReader reader(s);
  while (reader.Next(1 << 20, path)) {
  }
  return path;
}

int ReplayIntervalMs(int speedPosition) {
  static const int intervals[] = {100, 1000, 5000, 10000};
  // Positions outside the slider are clamped: -1 gives 100 ms and 7 gives 10000 ms.
  return intervals[std::clamp(speedPosition, 0, 3)];
}

QString ReplaySpeedKey(int speedPosition) {
  static const char *const keys[] = {"_highest", "_high", "_medium", "_low"};
  return QLatin1String(keys[std::clamp(speedPosition, 0, 3)]);
}

TTrackingCells ReplayRowCells(const TTrackingReplyObject &s, int position, const TTrackingCells &previous,
                              const TLangText &lang) {
  TTrackingCells c = previous;
  if (!s.data || position < 0 || position >= s.data->DataRowCount()) return c;
  const TResultGrid &g = *s.data;
  const int row = g.DataRow(position);
  const QString na = QStringLiteral("n/a"), on = lang(u"common_labels", u"_on"), off = lang(u"common_labels", u"_off");
  const auto has = [&](TField f) { return s.Defs.Has(f); };
  // A column the layout lacks shows "n/a"; a column that is there but empty shows empty text.
  const auto value = [&](TField f) { return has(f) ? g.Rows.Cell(s.Defs.Col(f), row) : na; };
  // On/Off and Off/On write a word for "1" and "0" and leave other values alone.
  const auto onOff = [&](size_t col, TField f, bool inverted) {
    if (!has(f)) return void(c[col] = na);
    const QString v = value(f);
    if (v == "1") c[col] = inverted ? off : on;
    else if (v == "0") c[col] = inverted ? on : off;
  };
  // An empty word means the state says nothing about this cell, so the earlier record's word
  // stays.
  const auto setIfAny = [&](size_t col, const QString &word) {
    if (!word.isEmpty()) c[col] = word;
  };
  const std::optional<TTrackerModel> model = ModelOfTType(s.TrType);
  c[2] = s.Driver;
  c[3] = s.VehicleReg;
  c[4] = s.id;
  c[5] = value(TField::time);
  c[6] = value(TField::lat);
  c[7] = value(TField::lng);
  c[8].clear();
  c[9] = value(TField::speed);
  // "n/a" is not a number either, so a missing direction column leaves this cell empty.
  const std::optional<double> heading = Number(value(TField::direction));
  c[10] = heading ? HeadingText(*heading) : QString();
  onOff(11, TField::signal, false);
  const int state = value(TField::State).toInt();
  if (!has(TField::State)) {
    c[12] = na;
  } else if (model) {
    switch (*model) {
      case TTrackerModel::ZR: setIfAny(12, ZRStateWord(state, lang)); break;
      case TTrackerModel::PX740:
      case TTrackerModel::PX26:
      case TTrackerModel::M7: c[12] = EventName(state); break;
      case TTrackerModel::PX580: c[12] = StateName(state); break;
      case TTrackerModel::LW452: setIfAny(12, LW452StateWord(state, lang)); break;
      case TTrackerModel::GB3600: break;
    }
  }
  if (!has(TField::power)) c[13] = na;
  else if (model == TTrackerModel::ZR) setIfAny(13, ZRPowerWord(value(TField::power).toInt(), lang));
  for (int n = 1; n <= 5; ++n) onOff(size_t(13 + n), InputField(n), false);
  // Output 1 reads "1" as on for ZR and as off for other types, including a type without a known
  // model. Outputs 2 to 5 are inverted for every type.
  onOff(19, OutputField(1), model != TTrackerModel::ZR);
  for (int n = 2; n <= 5; ++n) onOff(size_t(18 + n), OutputField(n), true);
  c[24] = value(TField::ad1);
  c[25] = value(TField::ad2);
  c[26].clear();
  c[27] = value(TField::mileage);
  c[28] = value(TField::timeinterval);
  c[29] = s.SpeedLimit;
  c[30] = value(TField::gpsqsignal);
  c[31] = value(TField::gsmqsignal);
  return c;
}

// Removed strips keep their slot, so numbers are not reused before Clear: after adding three and
// removing strip 2, the next one is number 4.
int TReplayStrips::Add(const QString &unit) {
  FUnits.push_back(unit);
  return int(FUnits.size());
}

std::optional<QString> TReplayStrips::Remove(int k) {
  if (k < 1 || k > int(FUnits.size())) return std::nullopt;
  // The slot is emptied but not erased, which keeps later numbers in place; removing the same
  // strip again gives nothing.
  return std::exchange(FUnits[size_t(k - 1)], std::nullopt);
}

std::optional<QString> TReplayStrips::Unit(int k) const {
  if (k < 1 || k > int(FUnits.size())) return std::nullopt;
  return FUnits[size_t(k - 1)];
}

int TReplayStrips::Count() const {
  return int(std::count_if(FUnits.begin(), FUnits.end(), [](const auto &u) { return u.has_value(); }));
}

}  // namespace vantrel
