/*
 * Builds the report tabs from the track records of one tracker. HistoricalReport loads all
 * matching records of the data folders into one grid, while OnOffReport cuts the span into
 * segments, loads each through TTrackerRecords, turns the records into periods and fills a main
 * grid and a summary. Picker times are local; the time zone is subtracted once to get record time,
 * and the display code adds it back. Cells are addressed by fixed numbers, so the column and row
 * layouts set up here are relied on by the sheet and display code.
 */
#include "reports/Reports.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "reports/OnOffPeriods.h"
#include "storage/Schemas.h"

namespace vantrel {

namespace {

// The column order is a contract: the row is read by position, from unit at 0 to inputs at 8, and
// callers take any size other than 9 as "no such tracker".
const QString TrackerRowSql =
    QStringLiteral("SELECT unit,driver,db,ttype,vehicle,speedlimit,mileage,img,inputs from trks where tid=?");

QString L(const TLangText &lang, const char16_t *section, const char16_t *key) {
  return lang ? lang(section, key) : QString();
}

// The tracker's row of an information database (nine texts), empty when the
// file or the row is missing.
QStringList TrackerRow(const QString &infoPath, const QString &trackerId) {
  if (infoPath.isEmpty() || !QFileInfo(infoPath).isFile()) return {};
  const auto db = TConnection::SqliteReader(infoPath);
  db->Connect(true);
  return db->ReadDataArray(TrackerRowSql, 9, {trackerId});
}

// The criteria fields both report families take from the tracker's row.
void FillFromRow(TTrackingSearch &c, const QStringList &row, const QString &accountFolder) {
  // Entries 0 and 6 are not copied here. SearchCriteria puts them in UnitID and MileageInit,
  // whereas HistoricalReport uses entry 0 as the id.
  c.Driver = row[1];
  c.DB = row[2];
  c.TrType = row[3];
  c.VehicleReg = row[4];
  c.SpeedLimit = row[5];
  c.Image = row[7];
  c.Inputs = row[8];
  c.Path = accountFolder;
}

// The fixed criteria of the on/off reports' searches.
TTrackingSearch SearchCriteria(const QString &trackerId, const QStringList &row, const QString &accountFolder,
                               int64_t from, int64_t to, const TReportChoices &choices) {
  TTrackingSearch c;
  c.id = trackerId;
  c.UnitID = row[0];
  c.MileageInit = row[6];
  FillFromRow(c, row, accountFolder);
  c.FromDate = from;
  c.ToDate = to;
  c.TimeZone = choices.TimeZone;
  c.SpeedFrom = c.SpeedTo = 0;
  c.Geofences = choices.Geofences;
  c.AlarmsOnly = false;
  c.TimeAndDateSearch = true;
  c.SpeedSearch = false;
  c.AlarmOnlyIndex = 0;
  // The position is cast without a check; Search and OnOffReport have already passed it through
  // ModelAt.
  const auto model = static_cast<TTrackerModel>(choices.TypePosition);
  for (int k = 0; k < AlarmCheckListCount(model); ++k) c.SetAlarmState(model, k, TCheckState::Grayed);
  // Set after the loop so that a Grayed state from it cannot replace this one.
  c.ZRAlarm.VALID = TCheckState::Checked;
  return c;
}

// Tables such as ReportList are indexed by the model without a check of their own, so a bad
// position has to stop here.
TTrackerModel ModelAt(int position) {
  if (position < 0 || position >= ModelCount) throw std::out_of_range("tracker type position out of range");
  return static_cast<TTrackerModel>(position);
}

// The row order is fixed: InfoDisplayText reads row 0 as the report index and row 5 as the tracker
// type, and ReportSheetOf takes the dates, vehicle and driver from rows 1 to 4. The index and the
// type are stored raw; the dates are already text.
std::vector<QStringList> InfoGrid(const TLangText &lang, int reportIndex, const TReportChoices &choices,
                                  const QString &reg, const QString &driver, const QString &type, int records) {
  return {{L(lang, u"reports_labels", u"reports"), QString::number(reportIndex)},
          {L(lang, u"datetime_labels", u"startdatetime"), ReportDateTimeText(choices.FromPicker)},
          {L(lang, u"datetime_labels", u"enddatetime"), ReportDateTimeText(choices.ToPicker)},
          {L(lang, u"trackers_labels", u"vehicle"), reg},
          {L(lang, u"trackers_labels", u"driver"), driver},
          {L(lang, u"trackers_labels", u"trackertype"), type},
          {L(lang, u"common_labels", u"_records"), QString::number(records)}};
}

}  // namespace

// Adds up values as they are shown and remembers the longest fraction seen: "12.345" has 6
// characters with the dot at 2, so 3 decimals. Empty or non-numeric text counts as 0.
void TShownSum::Add(const QString &text) {
  FSum += text.toDouble();
  const qsizetype dot = text.indexOf('.');
  if (dot >= 0) FDecimals = std::max(FDecimals, static_cast<int>(text.size() - dot - 1));
}

// Rounding to the longest fraction removes binary residue: "0.1" and "0.2" add up to
// 0.30000000000000004, which one decimal turns back into 0.3.
QString TShownSum::Text() const {
  return PlainDecimal(QString::number(FSum, 'f', FDecimals).toDouble());
}

TFuelCost RowFuelCost(const QString &distance, double usedFuelLKM, double literPrice) {
  const double fuel = distance.toDouble() * usedFuelLKM;
  return {PlainDecimal(fuel), PlainDecimal(fuel * literPrice)};
}

// A time of exactly midnight is shown as the date alone.
QString ReportDateTimeText(TDateTime t) {
  return SecondsOfDay(t) == 0 ? DateToText(t) : DateTimeToText(t);
}

// An empty result means the span is allowed. Only "d" and "m" are limited, and a span of exactly
// MaxSplitSpanYears still passes.
QString SplitSpanProblem(const QString &split, TDateTime fromPicker, TDateTime toPicker) {
  const bool daily = split == QLatin1String("d");
  if (!daily && split != QLatin1String("m")) return {};
  const QDateTime from = FromDateTime(fromPicker), to = FromDateTime(toPicker);
  if (to <= from.addYears(MaxSplitSpanYears)) return {};
  return QStringLiteral("A %1 report covers at most %2 years; %3 to %4 is longer.")
      .arg(daily ? QStringLiteral("daily") : QStringLiteral("monthly"))
      .arg(MaxSplitSpanYears)
      .arg(from.date().toString(Qt::ISODate), to.date().toString(Qt::ISODate));
}

// Cuts a local picker span into segments in record time. Each segment ends where the next one
// starts; the first keeps the exact start and the last the exact end, and only the bounds between
// them fall on midnights.
std::vector<TSegment> ReportSegments(const QString &split, TDateTime fromPicker, TDateTime toPicker, int timeZone) {
  const int64_t from = DateTimeToUnixSeconds(fromPicker), to = DateTimeToUnixSeconds(toPicker);
  if (to < from) throw std::invalid_argument("the report span ends before it starts");
  if (const QString problem = SplitSpanProblem(split, fromPicker, toPicker); !problem.isEmpty())
    throw std::invalid_argument(problem.toStdString());
  const int64_t From = from - timeZone, To = to - timeZone;
  const QDate d = FromDateTime(fromPicker).date(), e = FromDateTime(toPicker).date();
  // Midnight of the first day, so that adding a whole number moves to the midnight of a later day.
  const TDateTime D = EncodeDateTime(d.year(), d.month(), d.day());
  // Inner bounds are the pickers' local midnights, moved into record time like the span itself.
  auto midnight = [&](TDateTime day) { return DateToUnixMidnight(day) - timeZone; };
  std::vector<TSegment> segments;
  if (split == QLatin1String("d")) {
    // Whole 24-hour periods, plus the day "to" falls in unless it is midnight; a span
    // shorter than a day is still one segment, an empty span none.
    const int64_t n =
        from == to ? 0 : std::max<int64_t>(1, (to - from) / 86400 + (SecondsOfDay(toPicker) == 0 ? 0 : 1));
    // From 1 March 00:00 to 3 March 12:00 the span is 216000 seconds, so n is 2 + 1 = 3 and the
    // last segment runs from midnight to noon. If it ends on 3 March 00:00, n is 2.
    for (int64_t i = 1; i <= n; ++i)
      segments.push_back({i == 1 ? From : midnight(D + static_cast<double>(i - 1)),
                          i == n ? To : midnight(D + static_cast<double>(i)),
                          DateToText(D + static_cast<double>(i - 1))});
  } else if (split == QLatin1String("m")) {
    // Counts the calendar months touched, across year ends too: November 2013 to January 2014 is
    // 24169 - 24167 + 1 = 3.
    const int n = (e.year() * 12 + e.month()) - (d.year() * 12 + d.month()) + 1;
    for (int i = 1; i <= n; ++i) {
      // Counting from the first of the month keeps addMonths exact; from the 31st it would be cut
      // back to the last day of a shorter month.
      const QDate first = QDate(d.year(), d.month(), 1).addMonths(i - 1), next = first.addMonths(1);
      segments.push_back({i == 1 ? From : midnight(EncodeDateTime(first.year(), first.month(), 1)),
                          i == n ? To : midnight(EncodeDateTime(next.year(), next.month(), 1)),
                          QLocale().monthName(first.month(), QLocale::LongFormat)});
    }
  } else {
    // Any other split value means no split: one segment over the whole span with an empty header.
    segments.push_back({From, To, QString()});
  }
  return segments;
}

// Positions are column numbers of the on/off grid, with 0 left blank for the row number. There are
// 16 titles for 22 columns; the rest carry data that is not shown.
QStringList OperationsTitles(const TLangText &lang) {
  const QString from = L(lang, u"common_labels", u"_from"), to = L(lang, u"common_labels", u"_to");
  return {QString(),
          L(lang, u"gprs_labels", u"State"),
          from,
          to,
          L(lang, u"gprs_labels", u"time"),
          L(lang, u"gprs_labels", u"mileage"),
          L(lang, u"gprs_labels", u"ad1"),
          L(lang, u"gprs_labels", u"cost"),
          L(lang, u"gprs_labels", u"area"),
          L(lang, u"gprs_labels", u"geofence"),
          L(lang, u"gprs_labels", u"maxspeed"),
          L(lang, u"gprs_labels", u"avgspeed"),
          from + " " + L(lang, u"gprs_labels", u"lat"),
          from + " " + L(lang, u"gprs_labels", u"lng"),
          to + " " + L(lang, u"gprs_labels", u"lat"),
          to + " " + L(lang, u"gprs_labels", u"lng")};
}

// A hidden field keeps its column and only its title stays blank, so the column numbers still
// agree with defs.
QStringList HistoricalTitles(const TColumnDefs &defs) {
  QStringList titles(defs.ColCount());
  for (const TFieldRecord &f : defs.Fields)
    if (f.col >= 0 && f.visible) titles[f.col] = f.lbl;
  return titles;
}

TTrackerRecords::TTrackerRecords(const QString &trackerId, const TReportChoices &choices, const TReportSource &source,
                                 const TColumnDefs &defs, int64_t from, int64_t to)
    : FDefs(defs), FSource(source) {
  for (const QString &folder : source.DataFolders) {
    const QString accountFolder = Schemas::AccountFolder(folder, source.AccountDb);
    const QStringList row = TrackerRow(Schemas::InfoDatabasePath(accountFolder), trackerId);
    // Each folder has its own information database; one that does not know the tracker adds no
    // stream, so FTracks may end up empty.
    if (row.size() != 9) continue;
    FTracks.push_back(
        std::make_unique<TTrackStream>(SearchCriteria(trackerId, row, accountFolder, from, to, choices), from, to));
  }
}

// Replaces the contents of grid with the records of one part of the span, folder after folder.
// FRead is not reset between calls, so the progress keeps rising from segment to segment.
void TTrackerRecords::Load(int64_t from, int64_t to, TResultGrid &grid) {
  grid.Reset(HistoricalTitles(FDefs), FDefs.ColCount());
  const TRowProgress progress =
      FSource.Progress ? TRowProgress([this](int64_t n) { return FSource.Progress(FRead + n); }) : TRowProgress();
  // While Append runs, FRead still holds the total of the earlier folders and segments, and the
  // progress callback adds the current count to it.
  for (const auto &track : FTracks) FRead += track->Append(from, to, FDefs, grid, FSource.Geofences, progress);
  // Every folder's criteria give the same filter; it is set once the rows are in.
  if (!FTracks.empty()) grid.Rows.SetFilter(AlarmFilter(FTracks.front()->Search(), FDefs));
}

void Search(const QString &TrackerId, int64_t AFromDate, int64_t AToDate, int TimeZone, TResultGrid &stringgrid,
            const TReportChoices &choices, const TReportSource &source) {
  // Works on a copy so that the TimeZone argument replaces the one in choices. The two dates are
  // used as given, with no time zone shift.
  TReportChoices c = choices;
  c.TimeZone = TimeZone;
  const TColumnDefs defs = BuildColumnDefs(ModelAt(c.TypePosition), source.Lang);
  TTrackerRecords(TrackerId, c, source, defs, AFromDate, AToDate).Load(AFromDate, AToDate, stringgrid);
}

// Unlike the on/off reports, this takes one tracker row from source.InfoPath and uses it for all
// folders. The criteria are written into the caller's SearchCriteria, and a copy is kept in the
// tab.
TReportTab HistoricalReport(const TVehicleRec &VehicleRec, const TReportChoices &choices, const TReportSource &source,
                            TTrackingSearch &SearchCriteria) {
  if (choices.TimeAndDateSearch && DateTimeToUnixSeconds(choices.ToPicker) < DateTimeToUnixSeconds(choices.FromPicker))
    throw std::invalid_argument("the report span ends before it starts");
  TReportTab tab;
  tab.Model = ModelAt(choices.TypePosition);
  tab.ReportIndex = 0;
  tab.Unit = VehicleRec.tunit;
  const TColumnDefs defs = BuildColumnDefs(tab.Model, source.Lang);
  tab.Records = std::make_shared<TResultGrid>();
  TResultGrid &records = *tab.Records;
  records.Reset(HistoricalTitles(defs), defs.ColCount());
  tab.Main.Reset(HistoricalTitles(defs), defs.ColCount());

  // The parameter hides the helper function of the same name, which only the on/off path uses.
  TTrackingSearch &c = SearchCriteria;
  int64_t read = 0;  // records of earlier folders, for the progress
  const TRowProgress progress =
      source.Progress ? TRowProgress([&](int64_t n) { return source.Progress(read + n); }) : TRowProgress();
  // The tracker's row comes from the open information database; every checked folder uses it.
  const QStringList row = TrackerRow(source.InfoPath, VehicleRec.id);
  for (const QString &folder : source.DataFolders) {
    // Without a tracker row no folder is read, and the tab comes back with no records.
    if (row.size() != 9) break;
    c.id = row[0];
    FillFromRow(c, row, Schemas::AccountFolder(folder, source.AccountDb));
    c.FromDate = DateTimeToUnixSeconds(choices.FromPicker) - choices.TimeZone;
    c.ToDate = DateTimeToUnixSeconds(choices.ToPicker) - choices.TimeZone;
    c.TimeZone = choices.TimeZone;
    c.SpeedFrom = choices.SpeedFrom;
    c.SpeedTo = choices.SpeedTo;
    c.Geofences = choices.Geofences;
    c.AlarmsOnly = choices.AlarmsOnly;
    c.TimeAndDateSearch = choices.TimeAndDateSearch;
    c.SpeedSearch = choices.SpeedSearch;
    c.AlarmOnlyIndex = choices.AlarmOnlyIndex;
    const int items = static_cast<int>(AlarmItems(tab.Model).size());
    // Bounded by both lists, so a short list of states leaves the remaining alarms as they were in
    // c.
    for (int k = 0; k < choices.AlarmStates.size() && k < items; ++k)
      c.SetAlarmState(tab.Model, k, choices.AlarmStates[k]);
    // Rows of earlier folders stay; this folder's follow them.
    c.count = records.Rows.RowCount();
    LoadTrackRecords(c, defs, records, source.Geofences, progress);
    // Only this folder's rows are added: with c.count at 40 and 65 rows now, read grows by 25.
    read += records.Rows.RowCount() - c.count;
  }

  const int rows = records.DataRowCount();
  // The count is tested first because DataRow(0) needs a record to exist. If the first record has
  // no time, the tab gets no pager.
  if (rows > 0 && !records.Rows.CellBytes(defs.Col(TField::time), records.DataRow(0)).empty()) {
    tab.HasPager = true;
    tab.RecordsCount = rows;
    tab.LimitRecords = choices.PageSize > 0 ? choices.PageSize : 10;
    // Rounds up, so a part-filled last page counts: 25 records at 10 a page give (25 + 9) / 10 =
    // 3. LimitRecords is at least 1 after the line above.
    tab.ToPage = (rows + tab.LimitRecords - 1) / tab.LimitRecords;
  }
  // Copied after the loop, so its Path belongs to the last folder read.
  tab.Criteria = c;
  tab.Info = InfoGrid(source.Lang, 0, choices, c.VehicleReg, c.Driver, c.TrType, rows);
  return tab;
}

// Each segment adds a column to the summary and its periods to one common main grid. The periods
// come from OnOffPeriods, which is told through cols where to find the record fields, and a fresh
// grid is loaded for every segment.
TReportTab OnOffReport(const TVehicleRec &VehicleRec, const TReportChoices &choices, const TReportSource &source) {
  TReportTab tab;
  tab.Model = ModelAt(choices.TypePosition);
  tab.ReportIndex = choices.ReportIndex;
  tab.Unit = VehicleRec.tunit;
  const TLangText &lang = source.Lang;
  const std::vector<TReportKind> &list = ReportList(tab.Model);
  // Index 0 is the historical report, so it is refused along with anything past the end of the
  // list.
  if (choices.ReportIndex <= 0 || choices.ReportIndex >= static_cast<int>(list.size()))
    throw std::out_of_range("report index is not an on/off report of this tracker type");
  const TReportKind kind = list[static_cast<size_t>(choices.ReportIndex)];
  const TStateNames names = KindStateNames(kind, lang);
  const TColumnDefs defs = BuildColumnDefs(tab.Model, lang);

  TPeriodColumns cols;
  // One record field stores both states, so on and off point to the same column.
  cols.on = cols.off = defs.Col(KindField(kind));
  cols.time = defs.Col(TField::time);
  cols.mileage = defs.Col(TField::mileage);
  cols.lat = defs.Col(TField::lat);
  cols.lng = defs.Col(TField::lng);
  cols.geofence = defs.Col(TField::geofence);
  cols.area = defs.Col(TField::area);
  cols.speed = defs.Col(TField::speed);

  const std::vector<TSegment> segments =
      ReportSegments(choices.Split, choices.FromPicker, choices.ToPicker, choices.TimeZone);
  // Columns 0 to 15 are shown; 20 holds a second copy of the duration and 21 the state mark.
  tab.Main.Reset(OperationsTitles(lang), 22);
  const QString bar = QStringLiteral(" | ");
  const QString time = L(lang, u"gprs_labels", u"time"), mileage = L(lang, u"gprs_labels", u"mileage"),
                times = L(lang, u"common_labels", u"_times"), total = L(lang, u"common_labels", u"_total");
  // The position of a label is its summary row. Rows 1 to 9 must match the numbering of
  // periods.Total, and row 0 stays blank because it carries the segment headers.
  const QStringList labels{QString(),
                           names.on + bar + time,
                           names.on + bar + mileage,
                           names.on + bar + times,
                           names.off + bar + time,
                           names.off + bar + mileage,
                           names.off + bar + times,
                           total + bar + time,
                           total + bar + mileage,
                           total + bar + times,
                           L(lang, u"gprs_labels", u"ad1"),
                           L(lang, u"gprs_labels", u"cost")};
  tab.Summary.assign(12, QStringList(static_cast<qsizetype>(segments.size()) + 1));
  for (int r = 1; r <= 11; ++r) tab.Summary[static_cast<size_t>(r)][0] = labels[r];

  // A daily split of an empty span has no segments, and front and back may not be called then; the
  // summary is left with its labels alone.
  if (!segments.empty()) {
    // Segments follow one another: one read from the first start to the last end.
    TTrackerRecords records(VehicleRec.id, choices, source, defs, segments.front().from, segments.back().to);
    for (size_t si = 0; si < segments.size(); ++si) {
      const int i = static_cast<int>(si) + 1;
      tab.Summary[0][i] = segments[si].header;
      TResultGrid grid;
      records.Load(segments[si].from, segments[si].to, grid);
      if (grid.DataRowCount() == 0) {
        for (int r = 1; r <= 11; ++r)
          tab.Summary[static_cast<size_t>(r)][i] =
              r == 1 || r == 4 || r == 7 ? QStringLiteral("0 H 0 M 0 S") : QStringLiteral("0");
        continue;
      }
      TPeriodTable periods;
      OnOffPeriods(grid, cols, choices.MinMinutes, periods);
      // Totals are read before KeepRowsWhere drops rows, so they stand as OnOffPeriods left them.
      for (int r = 1; r <= 9; ++r) tab.Summary[static_cast<size_t>(r)][i] = periods.Total(r);
      KeepRowsWhere(periods, 24, QStringLiteral("1"));
      TShownSum fuelSum, costSum;
      for (int r = 1; r < periods.RowCount(); ++r) {
        const QString one = QStringLiteral("1");
        // The on mark is tested first and decides which set of columns is read; a row with neither
        // mark is skipped.
        const bool on = periods.CellIs(7, r, one);
        if (!on && !periods.CellIs(19, r, one)) continue;
        // On-periods read columns 2, 3, 6, 11, 46, 47, 50, 52, 29..32; off-periods their counterparts.
        auto p = [&](int onCol, int offCol) { return periods.Cell(on ? onCol : offCol, r); };
        QStringList cells(22);
        cells[1] = on ? names.on : names.off;
        cells[2] = p(2, 14);
        cells[3] = p(3, 15);
        cells[4] = cells[20] = p(6, 18);
        cells[21] = on ? QStringLiteral("1") : QStringLiteral("2");
        const QString distance = p(11, 23);
        // A missing distance leaves the mileage cell empty, while fuel and cost still come out as
        // 0.
        if (!distance.isEmpty()) cells[5] = FormatFloat3(distance.toDouble());
        cells[8] = p(46, 48);
        cells[9] = p(47, 49);
        cells[10] = p(50, 51);
        cells[11] = p(52, 53);
        for (int k = 0; k < 4; ++k) cells[12 + k] = p(29 + k, 33 + k);
        // Fuel follows the formatted mileage in cells[5], not the raw distance, so it agrees with
        // the figure in the same row.
        TFuelCost charges = RowFuelCost(cells[5], choices.UsedFuelLKM, choices.LiterPrice);
        cells[6] = std::move(charges.fuel);
        cells[7] = std::move(charges.cost);
        // The sums take the texts of the cells, so the summary equals what a reader gets by adding
        // up the column.
        fuelSum.Add(cells[6]);
        costSum.Add(cells[7]);
        tab.Main.Rows.AddRow(cells);
      }
      tab.Summary[10][i] = fuelSum.Text();
      tab.Summary[11][i] = costSum.Text();
    }
  }
  // Numbered after all segments are in, so the numbers run on from one segment to the next.
  for (int r = 0; r < tab.Main.Rows.RowCount(); ++r) tab.Main.Rows.SetCell(0, r, QString::number(r + 1));

  // Vehicle, driver and type come from VehicleRec here, and the record count is the number of
  // periods listed, not of track records read.
  tab.Info = InfoGrid(lang, choices.ReportIndex, choices, VehicleRec.reg, VehicleRec.Driver, VehicleRec.vtype,
                      tab.Main.Rows.RowCount());
  SetOnOffLabels(tab, names, lang);
  return tab;
}

void SetOnOffLabels(TReportTab &tab, const TStateNames &names, const TLangText &lang) {
  const QString bar = QStringLiteral(" | ");
  const QString mileage = L(lang, u"gprs_labels", u"mileage"), times = L(lang, u"common_labels", u"_times"),
                total = L(lang, u"common_labels", u"_total");
  // Items 1 and 2 have the same order as the marks in column 21 of the main grid, "1" for on and
  // "2" for off.
  tab.FilterItems = {QStringLiteral("*"), names.on, names.off};
  // These are the summary measures without the three durations, in summary order: rows 2, 3, 5, 6,
  // 8, 9, 10 and 11. A change to the summary rows has to be carried over here.
  tab.ChartMeasures = {names.on + bar + mileage,
                       names.on + bar + times,
                       names.off + bar + mileage,
                       names.off + bar + times,
                       total + bar + mileage,
                       total + bar + times,
                       L(lang, u"gprs_labels", u"ad1"),
                       L(lang, u"gprs_labels", u"cost")};
}

}  // namespace vantrel
