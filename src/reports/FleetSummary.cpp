/*
 * Builds one table of running, parking, idling, overspeed, fuel and cost figures over many
 * vehicles. FleetSummary shares the vehicles among worker threads; FiguresWith loads a vehicle's
 * records segment by segment, and ScanSegment runs them through four TStateRun machines that turn
 * rows into counted periods. Workers write to separate slots, and the table and its totals are
 * built after they have joined, so rows keep the order of the given vehicles. Cells hold raw
 * seconds and Unix times, which FleetDisplayText turns into readable text.
 */
#include "reports/FleetSummary.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "reports/OnOffPeriods.h"

namespace vantrel {

namespace {

QString L(const TLangText &lang, const char16_t *section, const char16_t *key) {
  // Calling an empty std::function would throw, so a missing language source gives empty texts
  // instead.
  return lang ? lang(section, key) : QString();
}

// One state of an on/off field followed over a segment's rows as the period
// engine follows it: a period starts on a row in the state below a row that is
// not, ends on the first row of the other state right after one in it, and one
// still open at the end runs to the last row. Only what the summaries need is kept.
class TStateRun {
 public:
  // in and out are the two cell states. A value that is neither breaks the run without ending the
  // period: after '1', ' ', '0' the period is still open, because the '0' does not directly follow
  // a '1', and Finish closes it at the last row.
  TStateRun(char in, char out, bool speeds) : FIn(in), FOut(out), FSpeeds(speeds) {}

  struct TSpan {
    int first = 0;
    bool positive = false;  // the first row's time is a positive whole number
    int64_t firstTime = 0, lastTime = 0;
    // Views, not copies: the text they point to must stay unchanged until Finish has read the
    // mileages.
    std::string_view firstMileage, lastMileage;
    bool ended = false, lastTimed = false;
    // Separate from ended, because a row in neither state stops the speed scan but leaves the
    // period open.
    bool walking = true;  // still in the run of rows in the state from the first row
    double maxSpeed = 0;
    int speedRows = 0;
    // Filled by Finish.
    bool counted = false;
    int64_t duration = 0;
    double distance = 0;
  };

  void Row(int r, char v, bool timed, int64_t time, std::string_view mileage, std::string_view speed) {
    const bool in = v == FIn;
    if (in && !FPrevIn) {
      TSpan s;
      s.first = r;
      s.positive = timed && time > 0;
      s.firstTime = time;
      s.firstMileage = mileage;
      FSpans.push_back(s);
    } else if (v == FOut && FPrevIn && !FSpans.empty()) {
      // The row that leaves the state supplies the end time and mileage, so the gap between the
      // last row in the state and this one belongs to the period.
      End(FSpans.back(), timed, time, mileage);
    }
    if (FSpeeds && !FSpans.empty() && FSpans.back().walking) {
      TSpan &s = FSpans.back();
      if (in) {
        const double kmh = ReadCellDecimal(speed);
        // The first reading is taken as it is, not compared with the initial 0. The row that ends
        // the period is not included.
        s.maxSpeed = s.speedRows++ == 0 ? kmh : std::max(s.maxSpeed, kmh);
      } else {
        s.walking = false;
      }
    }
    FPrevIn = in;
  }

  // lastTimed/lastTime/lastMileage: the segment's last row.
  void Finish(int64_t minMinutes, bool lastTimed, int64_t lastTime, std::string_view lastMileage) {
    for (TSpan &s : FSpans) {
      // A period still open runs to the segment's last row. If it also began there, its duration
      // is 0, which still counts when the minimum is 0 minutes.
      if (!s.ended && s.positive) End(s, lastTimed, lastTime, lastMileage);
      if (!s.ended || !s.positive || !s.lastTimed) continue;
      s.duration = s.lastTime - s.firstTime;
      // Whole minutes are compared: with a minimum of 5, 299 seconds give 4 and are dropped, while
      // 300 give 5 and count.
      if (s.duration / 60 < minMinutes) continue;
      s.counted = true;
      // The size of the mileage change, whichever of the two readings is larger.
      s.distance = std::fabs(ReadCellDecimal(s.lastMileage) - ReadCellDecimal(s.firstMileage));
    }
  }

  const std::vector<TSpan> &Spans() const { return FSpans; }
  // Meaningful after Finish, which sets counted and duration; before it the total is 0.
  int64_t CountedTime() const {
    int64_t total = 0;
    for (const TSpan &s : FSpans)
      if (s.counted) total += s.duration;
    return total;
  }
  int CountedCount() const {
    return static_cast<int>(std::count_if(FSpans.begin(), FSpans.end(), [](const TSpan &s) { return s.counted; }));
  }

 private:
  static void End(TSpan &s, bool timed, int64_t time, std::string_view mileage) {
    s.ended = true;
    s.lastTimed = timed;
    s.lastTime = time;
    s.lastMileage = mileage;
  }
  char FIn, FOut;
  bool FSpeeds;
  bool FPrevIn = false;
  std::vector<TSpan> FSpans;
};

// The columns one vehicle's scan reads; -1 where its type has no such report.
struct TFleetColumns {
  int running = -1, idling = -1, overspeed = -1, time = -1, mileage = -1, speed = -1;
};

// An absent column (-1) or a short row reads as empty text, which StateOf maps to ' ', so a
// missing field never starts a period.
std::string_view CellAt(const std::vector<std::string_view> &cells, int col) {
  return col >= 0 && col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)] : std::string_view();
}

// Compares the exact text: "01" or "1 " is neither state.
char StateOf(std::string_view v) {
  return v == "1" ? '1' : v == "0" ? '0' : ' ';
}

// The three state machines over the visible rows of one segment's record grid, in one pass.
TFleetFigures ScanSegment(const TResultGrid &grid, const TFleetColumns &cols, int64_t minMinutes,
                          const TReportChoices &choices) {
  TFleetFigures f;
  // runOn and runOff follow the same field with the states swapped, so one row can end a drive and
  // begin a stop. With '1' at second 100 and '0' at second 400, the drive lasts 300 seconds and
  // the stop starts at 400.
  TStateRun runOn('1', '0', true), runOff('0', '1', true), idle('1', '0', false), over('1', '0', false);
  const int rows = grid.DataRowCount();
  std::vector<std::string_view> cells;
  // Declared outside the loop because Finish needs the last row's values. A grid without rows
  // leaves the machines without periods, so the initial values are not used.
  bool timed = false;
  int64_t time = 0;
  std::string_view mileage;
  for (int i = 0; i < rows; ++i) {
    grid.Rows.RowCells(grid.DataRow(i), cells);
    const int r = i + 1;
    time = 0;
    timed = ReadCellInt(CellAt(cells, cols.time), time);
    mileage = CellAt(cells, cols.mileage);
    const std::string_view speed = CellAt(cells, cols.speed);
    const char running = StateOf(CellAt(cells, cols.running));
    runOn.Row(r, running, timed, time, mileage, speed);
    runOff.Row(r, running, timed, time, mileage, speed);
    if (cols.idling >= 0) idle.Row(r, StateOf(CellAt(cells, cols.idling)), timed, time, mileage, speed);
    if (cols.overspeed >= 0) over.Row(r, StateOf(CellAt(cells, cols.overspeed)), timed, time, mileage, speed);
  }
  // Has to come before the figures below are read, since it decides which periods count.
  for (TStateRun *run : {&runOn, &runOff, &idle, &over}) run->Finish(minMinutes, timed, time, mileage);

  f.Records = rows;
  // A figure whose report the model lacks stays unset and later shows as an empty cell, which
  // keeps "not reported" apart from a real 0.
  if (cols.running >= 0) {
    f.Running = runOn.CountedTime();
    f.Parking = runOff.CountedTime();
    double distance = 0;
    for (const auto &s : runOn.Spans())
      if (s.counted) {
        distance += s.distance;
        // Set by the first counted drive and then kept, while LastStop is overwritten by each
        // later one. Drives below the minimum length move neither.
        if (!f.FirstStart) f.FirstStart = s.firstTime;
        f.LastStop = s.lastTime;
      }
    f.Distance = FormatFloat3(distance);
    // The report's rows: counted running and parking periods in the order of their first records.
    std::vector<const TStateRun::TSpan *> listed;
    for (const TStateRun *run : {&runOn, &runOff})
      for (const auto &s : run->Spans())
        if (s.counted) listed.push_back(&s);
    // A row has one running state, so no two periods share a first row and the order is
    // unambiguous.
    std::sort(listed.begin(), listed.end(), [](const auto *a, const auto *b) { return a->first < b->first; });
    TShownSum fuel, cost;
    std::optional<double> maxSpeed;
    // Stops are included here, unlike in Distance above: a mileage change during a counted stop
    // adds to fuel and cost, and its speeds take part in the maximum.
    for (const TStateRun::TSpan *s : listed) {
      // Fuel and cost are worked out from the distance rounded to three decimals, not the full
      // value: 12.34567 is charged as 12.346.
      const TFuelCost charges =
          RowFuelCost(FormatFloat3(PlainDecimal(s->distance).toDouble()), choices.UsedFuelLKM, choices.LiterPrice);
      fuel.Add(charges.fuel);
      cost.Add(charges.cost);
      maxSpeed = maxSpeed ? std::max(*maxSpeed, s->maxSpeed) : s->maxSpeed;
    }
    f.Fuel = fuel.Text();
    f.Cost = cost.Text();
    // Without a counted period the text stays empty, so no speed is shown rather than 0.
    if (maxSpeed) f.MaxSpeed = PlainDecimal(*maxSpeed);
  }
  if (cols.idling >= 0) f.Idling = idle.CountedTime();
  if (cols.overspeed >= 0) {
    f.OverspeedTime = over.CountedTime();
    f.OverspeedCount = over.CountedCount();
  }
  return f;
}

TTrackerModel VehicleModel(const TVehicleRec &vehicle) {
  const auto model = ModelOfTType(vehicle.vtype);
  if (!model)
    throw std::invalid_argument("tracker " + vehicle.id.toStdString() + " has an unknown type (" +
                                vehicle.vtype.toStdString() + ")");
  return *model;
}

std::vector<TFleetFigures> FiguresWith(const TVehicleRec &vehicle, const TReportChoices &choices,
                                       const TReportSource &source, const TColumnDefs &defs) {
  const TTrackerModel model = defs.Model;
  TReportChoices c = choices;
  // The vehicles can be of different types, so the copy carries this vehicle's own model instead
  // of the position chosen by the caller.
  c.TypePosition = static_cast<int>(model);
  TFleetColumns cols;
  // Two conditions must hold: the model offers the report, and its field has a grid column.
  // Otherwise the result is -1 and ScanSegment leaves the figures unset.
  auto kindCol = [&](TReportKind kind) { return ReportIndexOf(model, kind) < 0 ? -1 : defs.Col(KindField(kind)); };
  cols.running = kindCol(TReportKind::running);
  cols.idling = kindCol(TReportKind::idling);
  cols.overspeed = kindCol(TReportKind::overspeed);
  cols.time = defs.Col(TField::time);
  cols.mileage = defs.Col(TField::mileage);
  cols.speed = defs.Col(TField::speed);
  const int64_t minMinutes = c.MinMinutes.trimmed().toLongLong();  // a non-number counts as 0

  const std::vector<TSegment> segments = ReportSegments(c.Split, c.FromPicker, c.ToPicker, c.TimeZone);
  std::vector<TFleetFigures> figures;
  // front() and back() below need at least one segment; with none, the vehicle contributes no
  // rows.
  if (segments.empty()) return figures;
  // Segments follow one another: one read from the first start to the last end.
  TTrackerRecords records(vehicle.id, c, source, defs, segments.front().from, segments.back().to);
  TResultGrid grid;
  for (const TSegment &segment : segments) {
    // The grid is reused, so a segment has to be scanned completely before the next Load. The
    // figures keep their own numbers and texts, not views of the grid.
    records.Load(segment.from, segment.to, grid);
    figures.push_back(ScanSegment(grid, cols, minMinutes, c));
  }
  return figures;
}

// An unset value gives empty text and a measured zero gives "0"; the totals skip the former.
QString Number(const std::optional<int64_t> &v) {
  return v ? QString::number(*v) : QString();
}

QStringList FleetRowCells(const TVehicleRec &vehicle, const QString &day, const TFleetFigures &f) {
  // Column 0 stays empty here, because the row number is known only when FleetSummary adds the
  // row.
  QStringList cells(FleetColumnCount);
  cells[fcVehicle] = vehicle.reg;
  cells[fcDriver] = vehicle.Driver;
  cells[fcUnit] = vehicle.tunit;
  cells[fcDay] = day;
  cells[fcRecords] = QString::number(f.Records);
  cells[fcFirstStart] = Number(f.FirstStart);
  cells[fcLastStop] = Number(f.LastStop);
  cells[fcRunning] = Number(f.Running);
  cells[fcParking] = Number(f.Parking);
  cells[fcIdling] = Number(f.Idling);
  cells[fcDistance] = f.Distance;
  cells[fcMaxSpeed] = f.MaxSpeed;
  cells[fcOverspeedCount] = f.OverspeedCount ? QString::number(*f.OverspeedCount) : QString();
  cells[fcOverspeedTime] = Number(f.OverspeedTime);
  cells[fcFuel] = f.Fuel;
  cells[fcCost] = f.Cost;
  // Marks a vehicle row; the totals row carries "2", and FleetChartTab uses the difference to
  // leave it out.
  cells[fcRowKind] = QStringLiteral("1");
  return cells;
}

// The totals row over the vehicle rows: sums, the earliest start, the latest
// stop and the highest speed; a column no row fills stays empty.
class TFleetTotals {
 public:
  void Add(const QStringList &row) {
    // An entry appears in the map with the first filled cell, so Cells writes no 0 for a column
    // that was empty in every row.
    for (int c : {fcRecords, fcRunning, fcParking, fcIdling, fcOverspeedCount, fcOverspeedTime})
      if (!row[c].isEmpty()) FSums[c] += row[c].toLongLong();
    // These add up the cell texts, so the total is the sum of the rounded figures in the rows, not
    // of the unrounded distances behind them.
    for (int c : {fcDistance, fcFuel, fcCost})
      if (!row[c].isEmpty()) FShown[c].Add(row[c]);
    Extreme(FFirst, row[fcFirstStart], true);
    Extreme(FLast, row[fcLastStop], false);
    if (!row[fcMaxSpeed].isEmpty()) {
      const double v = row[fcMaxSpeed].toDouble();
      // The cell text is kept beside its value, so the total repeats the winning row's text
      // exactly. On a tie the first row stays.
      if (!FMaxSpeed || v > FMaxSpeed->first) FMaxSpeed = {v, row[fcMaxSpeed]};
    }
  }
  QStringList Cells(const QString &label) const {
    QStringList cells(FleetColumnCount);
    cells[fcVehicle] = label;
    for (const auto &[c, v] : FSums) cells[c] = QString::number(v);
    for (const auto &[c, sum] : FShown) cells[c] = sum.Text();
    cells[fcFirstStart] = Number(FFirst);
    cells[fcLastStop] = Number(FLast);
    if (FMaxSpeed) cells[fcMaxSpeed] = FMaxSpeed->second;
    cells[fcRowKind] = QStringLiteral("2");
    return cells;
  }

 private:
  static void Extreme(std::optional<int64_t> &v, const QString &text, bool lowest) {
    if (text.isEmpty()) return;
    const int64_t t = text.toLongLong();
    // The first filled cell is accepted unconditionally; after that, starts of 500 and then 300
    // leave 300 when lowest is set.
    if (!v || (lowest ? t < *v : t > *v)) v = t;
  }
  std::map<int, int64_t> FSums;  // columns some row fills
  std::map<int, TShownSum> FShown;
  std::optional<int64_t> FFirst, FLast;
  std::optional<std::pair<double, QString>> FMaxSpeed;
};

}  // namespace

// Builds the column layout for this one vehicle; FleetSummary calls FiguresWith directly to share
// one layout per model.
std::vector<TFleetFigures> FleetFigures(const TVehicleRec &vehicle, const TReportChoices &choices,
                                        const TReportSource &source) {
  return FiguresWith(vehicle, choices, source, BuildColumnDefs(VehicleModel(vehicle), source.Lang));
}

QStringList FleetTitles(const TLangText &lang) {
  const QString bar = QStringLiteral(" | "), time = L(lang, u"gprs_labels", u"time");
  QStringList t(FleetColumnCount);
  t[fcVehicle] = L(lang, u"trackers_labels", u"vehicle");
  t[fcDriver] = L(lang, u"trackers_labels", u"driver");
  t[fcUnit] = L(lang, u"trackers_labels", u"unitid");
  t[fcDay] = L(lang, u"reports_labels", u"fleetday");
  t[fcRecords] = L(lang, u"common_labels", u"_records");
  t[fcFirstStart] = L(lang, u"reports_labels", u"firststart");
  t[fcLastStop] = L(lang, u"reports_labels", u"laststop");
  t[fcRunning] = L(lang, u"gprs_labels", u"running") + bar + time;
  t[fcParking] = L(lang, u"gprs_labels", u"parking") + bar + time;
  t[fcIdling] = L(lang, u"gprs_labels", u"idling") + bar + time;
  t[fcDistance] = L(lang, u"gprs_labels", u"running") + bar + L(lang, u"gprs_labels", u"mileage");
  t[fcMaxSpeed] = L(lang, u"gprs_labels", u"maxspeed");
  t[fcOverspeedCount] = L(lang, u"gprs_labels", u"overspeed") + bar + L(lang, u"common_labels", u"_times");
  t[fcOverspeedTime] = L(lang, u"gprs_labels", u"overspeed") + bar + time;
  t[fcFuel] = L(lang, u"settings_labels", u"fuelconsumption");
  t[fcCost] = L(lang, u"gprs_labels", u"cost");
  return t;
}

// These are the columns whose text FleetDisplayText changes; a column added to one has to be added
// to the other.
const std::vector<int> &FleetDisplayColumns() {
  static const std::vector<int> cols{fcFirstStart, fcLastStop, fcRunning, fcParking, fcIdling, fcOverspeedTime};
  return cols;
}

// timeZone is an offset in seconds, added to the two clock times but not to durations: a start of
// 1000 with an offset of 3600 is shown as second 4600. Empty or non-numeric text comes back
// unchanged.
QString FleetDisplayText(int col, const QString &raw, int timeZone) {
  if (raw.isEmpty()) return raw;
  bool ok = false;
  const qlonglong v = raw.toLongLong(&ok);
  if (!ok) return raw;
  if (col == fcFirstStart || col == fcLastStop) return ReportDateTimeText(UnixSecondsToDateTime(v + timeZone));
  if (col == fcRunning || col == fcParking || col == fcIdling || col == fcOverspeedTime)
    return SecondsToHMS(static_cast<double>(v));
  return raw;
}

TReportTab FleetSummary(const std::vector<TVehicleRec> &vehicles, const TReportChoices &choices,
                        const TReportSource &source, const TFleetRun &run, std::vector<TFleetFailure> *failures) {
  // Everything the workers share is built here and only read by them.
  const std::vector<TSegment> segments =
      ReportSegments(choices.Split, choices.FromPicker, choices.ToPicker, choices.TimeZone);
  std::map<TTrackerModel, TColumnDefs> defs;
  for (const TVehicleRec &v : vehicles) {
    // An unknown type throws here, before a worker starts, and so ends the whole call even when a
    // failures list is given.
    const TTrackerModel model = VehicleModel(v);
    if (!defs.count(model)) defs.emplace(model, BuildColumnDefs(model, source.Lang));
  }
  const int count = static_cast<int>(vehicles.size());
  // Sized before the threads start, so the vectors never reallocate and each worker can fill the
  // slot of its own vehicle without the lock.
  std::vector<std::vector<TFleetFigures>> figures(vehicles.size());
  std::vector<std::optional<QString>> faults(vehicles.size());  // why a vehicle was left out
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;  // guards done, error and the progress calls
  int done = 0;
  std::exception_ptr error;
  // Checked between vehicles and, through own.Progress, during a load, so one worker's error or
  // the caller's cancel also stops the others.
  auto stopped = [&] { return failed.load() || (run.Cancel && run.Cancel->load()); };
  auto work = [&] {
    try {
      TReportSource own = source;  // the worker's copy; each report opens its own connections
      own.Progress = [&](int64_t) { return !stopped(); };
      // The atomic increment gives each index to a single worker. Vehicles are taken one at a
      // time, so a slow one does not hold up a fixed share of the rest.
      for (int k; !stopped() && (k = next++) < count;) {
        const TVehicleRec &v = vehicles[static_cast<size_t>(k)];
        try {
          figures[static_cast<size_t>(k)] = FiguresWith(v, choices, own, defs.at(VehicleModel(v)));
        } catch (const ELoadCancelled &) {
          // Caught ahead of std::exception so that a cancelled load is not recorded as this
          // vehicle's fault.
          throw;
        } catch (const std::exception &e) {
          // Without a failures list the first error ends the run; with one, the reason is stored
          // and the worker goes on to the next vehicle.
          if (!failures) throw;
          faults[static_cast<size_t>(k)] = QString::fromUtf8(e.what());
        }
        // The lock also covers the callback, so progress calls come one at a time with done rising
        // by 1. They may arrive on a worker thread, and vehicles left out count as done.
        const std::lock_guard lock(mutex);
        ++done;
        if (run.Progress) run.Progress(done, count);
      }
    } catch (...) {
      const std::lock_guard lock(mutex);
      // A cancelled load is no failure of its own; the first real error wins.
      if (!error && !(run.Cancel && run.Cancel->load())) error = std::current_exception();
      // Set after error and under the lock: the cancellations it causes in the other workers then
      // find error already filled and cannot replace it.
      failed = true;
    }
  };
  // At least one thread and no more than there are vehicles: 8 requested for 3 vehicles gives 3.
  // The inner max keeps the upper bound at 1 for an empty list, as clamp needs a range that is not
  // reversed.
  const int threads =
      std::clamp(run.Threads > 0 ? run.Threads : std::max(QThread::idealThreadCount(), 1), 1, std::max(count, 1));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too, through the direct call below.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // The workers use this function's locals by reference, so they must have finished before the
  // results are read or an exception leaves the function.
  for (std::thread &t : pool) t.join();
  // An error recorded before the cancel takes precedence. A cancel that arrives after the last
  // vehicle still discards the result.
  if (error) std::rethrow_exception(error);
  if (run.Cancel && run.Cancel->load()) throw ELoadCancelled();

  TReportTab tab;
  tab.Fleet = true;
  tab.ReportIndex = -1;
  tab.Caption = L(source.Lang, u"reports_labels", u"fleet");
  if (!vehicles.empty()) tab.Model = VehicleModel(vehicles.front());
  tab.Main.Reset(FleetTitles(source.Lang), FleetColumnCount);
  TFleetTotals totals;
  int summed = 0;
  for (size_t k = 0; k < vehicles.size(); ++k) {
    if (faults[k]) {
      // A fault is stored only when failures is not null, so the pointer is valid here. Appending
      // after the join keeps the list in vehicle order.
      failures->push_back({vehicles[k], *faults[k]});
      continue;
    }
    ++summed;
    for (size_t s = 0; s < figures[k].size(); ++s) {
      // FiguresWith splits the same choices in the same way, so index s refers to the same segment
      // in both lists.
      QStringList cells = FleetRowCells(vehicles[k], segments[s].header, figures[k][s]);
      // The count before the row is added, plus one, gives numbers from 1 that run on across
      // vehicles and segments.
      cells[0] = QString::number(tab.Main.Rows.RowCount() + 1);
      totals.Add(cells);
      tab.Main.Rows.AddRow(cells);
    }
  }
  // Added last and without a number; the record count below subtracts this one row.
  tab.Main.Rows.AddRow(totals.Cells(L(source.Lang, u"common_labels", u"_total")));
  tab.Info = {{L(source.Lang, u"reports_labels", u"reports"), tab.Caption},
              {L(source.Lang, u"datetime_labels", u"startdatetime"), ReportDateTimeText(choices.FromPicker)},
              {L(source.Lang, u"datetime_labels", u"enddatetime"), ReportDateTimeText(choices.ToPicker)},
              {L(source.Lang, u"trackers_labels", u"trackers"), QString::number(summed)},
              {L(source.Lang, u"trackers_labels", u"driver"), QString()},
              {L(source.Lang, u"trackers_labels", u"trackertype"), QString()},
              {L(source.Lang, u"common_labels", u"_records"), QString::number(tab.Main.Rows.RowCount() - 1)}};
  return tab;
}

QString FleetFailuresText(const std::vector<TFleetFailure> &failures, const TLangText &lang) {
  QStringList lines{L(lang, u"messages_labels", u"fleetleftout")};
  for (const TFleetFailure &f : failures) lines << f.Vehicle.reg + QStringLiteral(": ") + f.Reason;
  return lines.join(QLatin1Char('\n'));
}

bool FleetColumnInUse(const TReportTab &tab, int col) {
  // Day is the one column that can be hidden. The totals row leaves it empty, so a single filled
  // vehicle row decides.
  if (col != fcDay) return true;
  const TTextTable &rows = tab.Main.Rows;
  for (int r = 0; r < rows.RowCount(); ++r)
    if (!rows.CellBytes(fcDay, r).empty()) return true;
  return false;
}

}  // namespace vantrel
