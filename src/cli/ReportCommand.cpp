// "report": one result tab per tracker, built as the search window builds it,
// written in the chosen format (JSON and CSV: raw cells, or the shown texts with --display).
#include "cli/ReportCommand.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>

#include "cli/CliCommon.h"
#include "cli/TabOutput.h"
#include "reports/FleetSummary.h"
#include "reports/Reports.h"
#include "reports/SearchChoices.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TSettingsFile.h"

namespace vantrel::cli {

namespace {

const char *const ReportUsage =
    "usage: vantrel-cli [--home DIR] report KIND --tracker ID [--tracker ID]... --from \"YYYY-MM-DD HH:MM:SS\"\n"
    "         --to \"YYYY-MM-DD HH:MM:SS\" [--type POS] [--split continues|daily|monthly] [--min-minutes N]\n"
    "         [--speed FROM-TO] [--no-time] [--geofence GID]... [--alarms S0,S1,...] [--alarms-only INDEX]\n"
    "         --format json|csv|xlsx|pdf|obak|gpx|kml [--display] --out FILE|-\n"
    "KIND: historical, running, idling, overspeed, geofence, power, input1..input5, output1..output5\n"
    "gpx, kml: a historical report as one track per tracker, an on/off report as a mark per period\n"
    "Options not given take the search window's initial values: no --split (continues), --min-minutes 0,\n"
    "no --speed, no --geofence, and --alarms 1,2,2,... (the validity item checked, every other item\n"
    "undecided: valid records only), one state per item of the tracker type's alarm list.\n"
    "\n"
    "       vantrel-cli [--home DIR] report fleet (--tracker ID [--tracker ID]... | --all) --from \"...\" --to "
    "\"...\"\n"
    "         [--split continues|daily] [--min-minutes N] [--geofence GID]... --format json|csv|xlsx|pdf\n"
    "         [--display] --out FILE|-\n"
    "The fleet summary: one row per vehicle (per vehicle and day with --split daily) and a totals row,\n"
    "with the figures of each vehicle's running/parking, idling and overspeed reports. A tracker whose\n"
    "records cannot be read is left out and named on stderr with the reason; the others are written and\n"
    "the exit code is then 3.\n";

// The throw ends in the handler of ReportCommand, which adds the usage text. Code called from
// outside that try block would not get this treatment.
TCliError Usage(const QString &message) {
  return {ecUsage, message};
}

// The program's state a report reads: settings into the choices, the active
// account's folders, information database and geofences.
struct TProgramSource {
  TReportSource source;
  // Stays open after OpenProgramSource returns, because VehicleOf and the --all query read the
  // trackers through it.
  std::unique_ptr<TConnection> info;
};

// Completes the choices as well as building the source: time zone, fuel use and litre price come
// from the settings, not from options. It must therefore run before a report is built from the
// choices. Without an active account or an information database it refuses with exit code 2.
TProgramSource OpenProgramSource(TReportChoices &choices) {
  const TSettingsFile settings = ProgramSettings();
  // The settings hold hours and the reports get seconds, so 2 becomes 7200.
  AppSettings.TimeZone = settings.TimeZoneHours() * 3600;
  choices.TimeZone = AppSettings.TimeZone;
  choices.UsedFuelLKM = settings.Lkm();
  choices.LiterPrice = settings.Cost();
  TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
  const auto account = config.ActiveAccount();
  if (!account) throw TCliError{ecRefused, "no active account (vantrel-cli account add)"};
  TProgramSource p;
  TReportSource &source = p.source;
  source.Lang = LanguageTexts(settings.Language());
  source.AccountDb = account->db;
  // Records come from the active folders alone, whereas the account folder below is looked up
  // among all listed ones.
  for (const TDataFolder &f : config.Folders())
    if (f.active) source.DataFolders << f.path;
  const QString accountFolder = AccountFolderOf(config.FolderPaths(), account->db);
  if (!accountFolder.isEmpty()) source.InfoPath = Schemas::InfoDatabasePath(accountFolder);
  if (source.InfoPath.isEmpty() || !QFile::exists(source.InfoPath))
    throw TCliError{ecRefused, "no account information yet (vantrel-cli sync)"};
  p.info = TConnection::SqliteReader(source.InfoPath);
  p.info->Connect(true);
  // The map is keyed by gid, the same identifier that --geofence takes.
  for (const QStringList &g : p.info->ReadAll(QStringLiteral("select gid,name,data from gf")))
    source.Geofences.insert(g[0], TGFObj{g[0], g[1], g[2]});
  return p;
}

TVehicleRec VehicleOf(TConnection &info, const QString &tid) {
  // The ID is bound as a parameter, so quotes in it cannot change the query. The four columns
  // follow the ID in the order TVehicleRec is filled; the --all query in FleetReport lists them in
  // the same order and must change with this one.
  const QStringList row =
      info.ReadDataArray(QStringLiteral("select unit,vehicle,driver,ttype from trks where tid=?"), 4, {tid});
  if (row.isEmpty()) throw TCliError{ecRefused, "no such tracker: " + tid};
  return {tid, row[0], row[1], row[2], row[3]};
}

TDateTime ParseTime(const QString &text, const char *what) {
  // A picker value: date and clock time in the configured zone, read without the
  // machine's zone (whose daylight-saving gap would refuse a valid time).
  const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
  // In "2024-03-05 14:30:00" the date is characters 0 to 9, the separator is character 10 and the
  // clock time starts at 11. For a shorter text mid(11) is empty, which gives an invalid time.
  const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
  // The length is tested first, so text[10] is not read when the text is too short. Exactly 19
  // characters are required, which also rules out trailing text.
  if (text.size() != 19 || text[10] != ' ' || !date.isValid() || !time.isValid())
    throw Usage(QStringLiteral("%1 must be \"YYYY-MM-DD HH:MM:SS\": %2").arg(what, text));
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

// The whole text must be a number: "5x", an empty text and a value too large for int are refused.
// A minus sign is accepted, so callers that need a range check it themselves.
int ParseInt(const QString &text, const char *what) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) throw Usage(QStringLiteral("%1 must be a whole number: %2").arg(what, text));
  return v;
}

// "report fleet": the fleet summary of the chosen trackers (or all of the account's).
int FleetReport(TArgs &a) {
  // The options are consumed before ExpectEnd, so one that belongs to the other reports, such as
  // --speed, is refused as unexpected.
  const QStringList trackers = a.Options("--tracker"), geofences = a.Options("--geofence");
  const bool all = a.Flag("--all"), display = a.Flag("--display");
  const auto from = a.Option("--from"), to = a.Option("--to"), split = a.Option("--split"),
             minMinutes = a.Option("--min-minutes"), format = a.Option("--format"), target = a.Option("--out");
  a.ExpectEnd();
  // True when both or neither are given. With no tracker and no --all it compares true with true,
  // with a tracker and --all false with false; both are usage errors, so exactly one way of
  // choosing is left.
  if (trackers.isEmpty() == !all) throw Usage("give --tracker ID (one or more) or --all");
  if (!from || !to) throw Usage("--from and --to are required");
  if (!format) throw Usage("--format is required");
  if (!target) throw Usage("--out is required");
  // A backup is refused by the writer, saying why.
  CheckTabFormat(*format, {"json", "csv", "xlsx", "pdf", "obak"}, *target);

  TReportChoices choices;
  choices.FromPicker = ParseTime(*from, "--from");
  choices.ToPicker = ParseTime(*to, "--to");
  // Equal times are accepted. The comparison is in whole seconds, not on the TDateTime values
  // themselves.
  if (DateTimeToUnixSeconds(choices.ToPicker) < DateTimeToUnixSeconds(choices.FromPicker))
    throw Usage("--to is before --from: " + *to + " < " + *from);
  if (split && *split == "daily")
    choices.Split = "d";
  else if (split && *split != "continues")
    throw Usage("--split must be continues or daily");
  // Parsing and printing again normalises the text: "007" becomes "7".
  if (minMinutes) choices.MinMinutes = QString::number(ParseInt(*minMinutes, "--min-minutes"));
  choices.Geofences = geofences;
  // An empty text means the span is acceptable. Asking here reports the problem before any
  // database is opened.
  if (const QString problem = SplitSpanProblem(choices.Split, choices.FromPicker, choices.ToPicker); !problem.isEmpty())
    throw Usage(problem);

  // Kept for the rest of the function, since it owns the connection behind program.info. The call
  // also writes the settings' values into choices.
  const TProgramSource program = OpenProgramSource(choices);
  std::vector<TVehicleRec> vehicles;
  if (all)
    for (const QStringList &row :
         program.info->ReadAll(QStringLiteral("select tid,unit,vehicle,driver,ttype from trks order by tid")))
      vehicles.push_back({row[0], row[1], row[2], row[3], row[4]});
  else
    for (const QString &tid : trackers) vehicles.push_back(VehicleOf(*program.info, tid));
  // The types are checked for all vehicles before any records are read. An unknown type refuses
  // the whole summary, unlike unreadable records, which leave out one vehicle and are collected in
  // failures.
  for (const TVehicleRec &v : vehicles)
    if (!ModelOfTType(v.vtype)) throw TCliError{ecRefused, "tracker " + v.id + " has an unknown type: " + v.vtype};

  std::vector<TFleetFailure> failures;
  const TReportTab tab = FleetSummary(vehicles, choices, program.source, {}, &failures);
  // The table is written before the failures are named, so the vehicles that could be read are
  // delivered even when the command ends with code 3.
  WriteTabs({&tab}, *format, display, program.source.Lang, *target);
  for (const TFleetFailure &f : failures) PrintErr(f.Vehicle.id + " (" + f.Vehicle.reg + ") failed: " + f.Reason);
  return failures.empty() ? ecDone : ecFailed;
}

}  // namespace

int ReportCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(ReportUsage, stdout), ecDone;
  try {
    // Takes whatever argument stands first, so KIND has to come before the options.
    const QString kindName = a.Next();
    // Called inside the try block, so usage errors of the fleet report are printed by the same
    // handler below.
    if (kindName == "fleet") return FleetReport(a);
    const QStringList trackers = a.Options("--tracker");
    const auto from = a.Option("--from"), to = a.Option("--to"), type = a.Option("--type"), split = a.Option("--split"),
               minMinutes = a.Option("--min-minutes"), speed = a.Option("--speed"), alarms = a.Option("--alarms"),
               alarmsOnly = a.Option("--alarms-only"), format = a.Option("--format"), target = a.Option("--out");
    const bool noTime = a.Flag("--no-time"), display = a.Flag("--display");
    const QStringList geofences = a.Options("--geofence");
    a.ExpectEnd();

    const auto kind = KindFromCommandName(kindName);
    if (!kind) throw Usage("unknown report kind: " + kindName);
    if (trackers.isEmpty()) throw Usage("--tracker is required");
    if (!from || !to) throw Usage("--from and --to are required");
    if (!format) throw Usage("--format is required");
    if (!target) throw Usage("--out is required");
    CheckTabFormat(*format, {"json", "csv", "xlsx", "pdf", "obak", "gpx", "kml"}, *target);

    TReportChoices choices;
    choices.FromPicker = ParseTime(*from, "--from");
    choices.ToPicker = ParseTime(*to, "--to");
    choices.TimeAndDateSearch = !noTime;
    // A historical report with --no-time is the one report that ignores the pickers.
    if (DateTimeToUnixSeconds(choices.ToPicker) < DateTimeToUnixSeconds(choices.FromPicker) &&
        !(noTime && *kind == TReportKind::historical))
      throw Usage("--to is before --from: " + *to + " < " + *from);
    // Without --split the choice keeps its initial value. The letters stored here are the form
    // that SplitSpanProblem and the reports are given.
    if (split) {
      if (*split == "continues")
        choices.Split = "";
      else if (*split == "daily")
        choices.Split = "d";
      else if (*split == "monthly")
        choices.Split = "m";
      else
        throw Usage("--split must be continues, daily or monthly");
    }
    if (minMinutes) choices.MinMinutes = QString::number(ParseInt(*minMinutes, "--min-minutes"));
    if (speed) {
      // "60-120" splits into two parts. "60" gives one and "-5-10" gives three, so a single number
      // and negative speeds are both refused.
      const QStringList range = speed->split('-');
      if (range.size() != 2) throw Usage("--speed must be FROM-TO");
      choices.SpeedSearch = true;
      choices.SpeedFrom = ParseInt(range[0], "--speed");
      choices.SpeedTo = ParseInt(range[1], "--speed");
    }
    if (alarms)
      for (const QString &s : alarms->split(',')) {
        // An empty item, as in "1,,2", is refused by ParseInt. The range test below must stay
        // ahead of the cast, which would accept any number.
        const int v = ParseInt(s, "--alarms");
        if (v < 0 || v > 2) throw Usage("--alarms states are 0, 1 or 2");
        choices.AlarmStates << static_cast<TCheckState>(v);
      }
    // The index is passed on as given; here it is checked only for being a whole number.
    if (alarmsOnly) {
      choices.AlarmsOnly = true;
      choices.AlarmOnlyIndex = ParseInt(*alarmsOnly, "--alarms-only");
    }
    choices.Geofences = geofences;

    // Opened after the options have been parsed, so a mistyped value is reported without touching
    // the databases. The references below point into this object, which must outlive them.
    const TProgramSource program = OpenProgramSource(choices);
    const TReportSource &source = program.source;
    const auto &info = program.info;
    std::vector<TVehicleRec> vehicles;
    // Tabs follow the order of --tracker, and an ID given twice gives two tabs. An unknown ID
    // refuses the command before any report is built.
    for (const QString &tid : trackers) vehicles.push_back(VehicleOf(*info, tid));
    if (type) {
      choices.TypePosition = ParseInt(*type, "--type");
      // Position 0 is the first type. The bounds are checked because the value is cast to
      // TTrackerModel and used as an index into TrackerTypes() below.
      if (choices.TypePosition < 0 || choices.TypePosition >= ModelCount) throw Usage("--type must be 0 to 6");
    } else {
      // Without --type the first tracker decides for all: its type sets the alarm list and the
      // report index that the other trackers are searched with too. front() is valid because an
      // empty tracker list was refused above.
      const auto model = ModelOfTType(vehicles.front().vtype);
      if (!model) throw Usage("tracker " + vehicles.front().id + " has an unknown type; give --type");
      choices.TypePosition = static_cast<int>(*model);
    }
    const auto model = static_cast<TTrackerModel>(choices.TypePosition);
    // The window's list as it starts: without --alarms a report counts what the window's would.
    if (!alarms) choices.AlarmStates = InitialAlarmStates(model);
    // The index depends on the tracker type, so it can be looked up only once the model is known.
    // A negative result means that this type does not offer the kind.
    choices.ReportIndex = ReportIndexOf(model, *kind);
    if (choices.ReportIndex < 0)
      throw Usage(kindName + " is not a report of tracker type " + TrackerTypes()[choices.TypePosition]);

    // Index 0 is the historical report, which is not held to the span limit; the on/off reports
    // are.
    if (choices.ReportIndex != 0)
      if (const QString problem = SplitSpanProblem(choices.Split, choices.FromPicker, choices.ToPicker);
          !problem.isEmpty())
        throw Usage(problem);

    std::vector<TReportTab> tabs;
    TTrackingSearch criteria;
    // Nothing is written until every tracker is done. An exception from one report therefore ends
    // the command without output, where the fleet summary would carry on with the remaining
    // vehicles.
    for (const TVehicleRec &v : vehicles) {
      TReportTab tab =
          choices.ReportIndex == 0 ? HistoricalReport(v, choices, source, criteria) : OnOffReport(v, choices, source);
      tab.Caption = v.reg + " | " + v.Driver;
      // The historical tab gets two empty summary pairs in place of whatever it came with; on/off
      // tabs keep their own summary.
      if (choices.ReportIndex == 0) tab.Summary = {{QString(), QString()}, {QString(), QString()}};
      tabs.push_back(std::move(tab));
    }
    // The writer takes pointers into tabs, so they are collected after the vector has stopped
    // growing. Adding a tab later could move the elements and leave the pointers dangling.
    std::vector<const TReportTab *> written;
    for (const TReportTab &tab : tabs) written.push_back(&tab);
    WriteTabs(written, *format, display, source.Lang, *target);
    return ecDone;
  } catch (const TCliError &e) {
    // Refusals and failures are passed on unchanged, so they appear without the long usage text
    // and keep their own exit code.
    if (e.Code == ecUsage) return UsageError(e.Message, ReportUsage);
    throw;
  }
}

}  // namespace vantrel::cli
