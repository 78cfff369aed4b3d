// "report": one result tab per tracker, built as the search window builds it,
// written as JSON or CSV (raw cells, or the shown texts with --display).
#include "cli/ReportCommand.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliCommon.h"
#include "options/LanguageFiles.h"
#include "reports/ReportDisplay.h"
#include "reports/ReportSheets.h"
#include "reports/Reports.h"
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
    "         --format json|csv|xlsx|pdf|obak [--display] --out FILE|-\n"
    "KIND: historical, running, idling, overspeed, geofence, power, input1..input5, output1..output5\n";

TCliError Usage(const QString &message) {
  return {ecUsage, message};
}

TDateTime ParseTime(const QString &text, const char *what) {
  // A picker value: date and clock time in the configured zone, read without the
  // machine's zone (whose daylight-saving gap would refuse a valid time).
  const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
  const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
  if (text.size() != 19 || text[10] != ' ' || !date.isValid() || !time.isValid())
    throw Usage(QStringLiteral("%1 must be \"YYYY-MM-DD HH:MM:SS\": %2").arg(what, text));
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

int ParseInt(const QString &text, const char *what) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) throw Usage(QStringLiteral("%1 must be a whole number: %2").arg(what, text));
  return v;
}

// The texts of the chosen language file (English when the choice has no file).
TLangText LanguageTexts(const TSettingsFile &settings) {
  const QList<TLanguageFileInfo> files = ListLanguageFiles(AppSettings.AppPath);
  QString file = FindLanguageFile(files, settings.Language());
  if (file.isEmpty()) file = QStringLiteral("English.ini");
  auto ini = std::make_shared<TLanguageIni>(AppSettings.AppPath + "lang/" + file);
  return [ini](QStringView section, QStringView key) { return ini->Value(section.toString(), key.toString()); };
}

// Streams text to a file or standard output.
class TOutput {
 public:
  explicit TOutput(const QString &target) {
    if (target == "-") {
      FFile.open(stdout, QIODevice::WriteOnly);
    } else {
      FFile.setFileName(target);
      if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TCliError{ecFailed, "cannot write " + target + ": " + FFile.errorString()};
    }
  }
  void Put(const QString &text) { Put(text.toUtf8()); }
  void Put(const QByteArray &bytes) {
    FBuffer.append(bytes);
    if (FBuffer.size() > (1 << 20)) Flush();
  }
  void Flush() {
    if (!FBuffer.isEmpty() && FFile.write(FBuffer) != FBuffer.size())
      throw TCliError{ecFailed, "cannot write " + FFile.fileName() + ": " + FFile.errorString()};
    FBuffer.clear();
  }
  ~TOutput() {
    try {
      Flush();
    } catch (...) {
    }
  }

 private:
  QFile FFile;
  QByteArray FBuffer;
};

QByteArray JsonString(const QString &text) {
  QByteArray out = "\"";
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '"')
      out += "\\\"";
    else if (u == '\\')
      out += "\\\\";
    else if (u == '\n')
      out += "\\n";
    else if (u == '\r')
      out += "\\r";
    else if (u == '\t')
      out += "\\t";
    else if (u < 0x20)
      out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QChar('0')).toLatin1();
    else
      out += QString(c).toUtf8();
  }
  return out + '"';
}

// One tab with what its grids need to be written.
struct TTabOut {
  TReportTab tab;
  TColumnDefs defs;
};

// The grid rows to write: titles first, then the visible data rows.
template <typename Emit>
void EachMainRow(const TTabOut &t, bool display, const TLangText &lang, Emit &&put) {
  const bool historical = t.tab.ReportIndex == 0;
  const TResultGrid &grid = historical ? *t.tab.Records : t.tab.Main;
  const int cols = grid.ColCount();
  QStringList row;
  for (int c = 0; c < cols; ++c) row << grid.Title(c);
  put(row);
  for (int i = 0; i < grid.DataRowCount(); ++i) {
    row = grid.Rows.Row(grid.DataRow(i));
    while (row.size() < cols) row << QString();
    if (display)
      for (int c = 0; c < cols; ++c)
        row[c] = historical ? HistoricalDisplayText(t.defs, c, row[c], AppSettings.TimeZone, lang)
                            : OnOffDisplayText(c, row[c], AppSettings.TimeZone);
    put(row);
  }
}

void WriteJson(TOutput &out, const std::vector<std::unique_ptr<TTabOut>> &tabs, bool display, const TLangText &lang) {
  auto rowJson = [](const QStringList &row) {
    QByteArray b = "[";
    for (int i = 0; i < row.size(); ++i) b += (i ? "," : "") + JsonString(row[i]);
    return b + "]";
  };
  auto grid = [&](const std::vector<QStringList> &rows) {
    QByteArray b = "[";
    for (size_t i = 0; i < rows.size(); ++i) b += (i ? "," : "") + rowJson(rows[i]);
    return b + "]";
  };
  out.Put(QByteArray("{\"tabs\":["));
  for (size_t k = 0; k < tabs.size(); ++k) {
    const TReportTab &tab = tabs[k]->tab;
    std::vector<QStringList> info = tab.Info;
    if (display) {
      const QString type = info.size() > 5 ? info[5][1] : QString();
      for (int r = 0; r < static_cast<int>(info.size()); ++r)
        for (int c = 0; c < info[static_cast<size_t>(r)].size(); ++c)
          info[static_cast<size_t>(r)][c] = InfoDisplayText(r, c, info[static_cast<size_t>(r)][c], type, lang);
    }
    out.Put(QByteArray(k ? "," : "") + "{\"caption\":" + JsonString(tab.Caption) + ",\"unit\":" + JsonString(tab.Unit) +
            ",\"info\":" + grid(info) + ",\"main\":[");
    bool first = true;
    EachMainRow(*tabs[k], display, lang, [&](const QStringList &row) {
      out.Put((first ? QByteArray() : QByteArray(",")) + rowJson(row));
      first = false;
    });
    out.Put(QByteArray("],\"summary\":") + grid(tab.Summary) + "}");
  }
  out.Put(QByteArray("]}\n"));
}

void WriteCsv(TOutput &out, const std::vector<std::unique_ptr<TTabOut>> &tabs, bool display, const TLangText &lang) {
  for (size_t k = 0; k < tabs.size(); ++k) {
    if (k) out.Put(QByteArray("\n"));
    EachMainRow(*tabs[k], display, lang, [&](const QStringList &row) {
      QByteArray line;
      for (int i = 0; i < row.size(); ++i) line += (i ? "," : "") + CsvField(row[i]).toUtf8();
      out.Put(line + "\n");
    });
  }
}

}  // namespace

int ReportCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(ReportUsage, stdout), ecDone;
  try {
    const QString kindName = a.Next();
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
    if (*format == "obak") throw Usage("format obak is not available in this version");
    const bool document = *format == "xlsx" || *format == "pdf";
    if (!document && *format != "json" && *format != "csv") throw Usage("unknown format: " + *format);
    if (document && *target == "-") throw Usage("--out must name a file for " + *format);

    TReportChoices choices;
    choices.FromPicker = ParseTime(*from, "--from");
    choices.ToPicker = ParseTime(*to, "--to");
    choices.TimeAndDateSearch = !noTime;
    // A historical report with --no-time is the one report that ignores the pickers.
    if (DateTimeToUnixSeconds(choices.ToPicker) < DateTimeToUnixSeconds(choices.FromPicker) &&
        !(noTime && *kind == TReportKind::historical))
      throw Usage("--to is before --from: " + *to + " < " + *from);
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
      const QStringList range = speed->split('-');
      if (range.size() != 2) throw Usage("--speed must be FROM-TO");
      choices.SpeedSearch = true;
      choices.SpeedFrom = ParseInt(range[0], "--speed");
      choices.SpeedTo = ParseInt(range[1], "--speed");
    }
    if (alarms)
      for (const QString &s : alarms->split(',')) {
        const int v = ParseInt(s, "--alarms");
        if (v < 0 || v > 2) throw Usage("--alarms states are 0, 1 or 2");
        choices.AlarmStates << static_cast<TCheckState>(v);
      }
    if (alarmsOnly) {
      choices.AlarmsOnly = true;
      choices.AlarmOnlyIndex = ParseInt(*alarmsOnly, "--alarms-only");
    }
    choices.Geofences = geofences;

    // Program state: settings, the active account, its folders and information database.
    const TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
    AppSettings.TimeZone = settings.TimeZoneHours() * 3600;
    choices.TimeZone = AppSettings.TimeZone;
    choices.UsedFuelLKM = settings.Lkm();
    choices.LiterPrice = settings.Cost();
    TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    const auto account = config.ActiveAccount();
    if (!account) throw TCliError{ecRefused, "no active account (vantrel-cli account add)"};
    TReportSource source;
    source.Lang = LanguageTexts(settings);
    source.AccountDb = account->db;
    for (const TDataFolder &f : config.Folders())
      if (f.active) source.DataFolders << f.path;
    const QString accountFolder = AccountFolderOf(config.FolderPaths(), account->db);
    if (!accountFolder.isEmpty()) source.InfoPath = Schemas::InfoDatabasePath(accountFolder);
    if (source.InfoPath.isEmpty() || !QFile::exists(source.InfoPath))
      throw TCliError{ecRefused, "no account information yet (vantrel-cli sync)"};
    auto info = TConnection::Sqlite(source.InfoPath);
    info->Connect(true);
    for (const QStringList &g : info->ReadAll(QStringLiteral("select gid,name,data from gf")))
      source.Geofences.insert(g[0], TGFObj{g[0], g[1], g[2]});

    std::vector<TVehicleRec> vehicles;
    for (const QString &tid : trackers) {
      const QStringList row =
          info->ReadDataArray(QStringLiteral("select unit,vehicle,driver,ttype from trks where tid=?"), 4, {tid});
      if (row.isEmpty()) throw TCliError{ecRefused, "no such tracker: " + tid};
      vehicles.push_back({tid, row[0], row[1], row[2], row[3]});
    }
    if (type) {
      choices.TypePosition = ParseInt(*type, "--type");
      if (choices.TypePosition < 0 || choices.TypePosition >= ModelCount) throw Usage("--type must be 0 to 6");
    } else {
      const auto model = ModelOfTType(vehicles.front().vtype);
      if (!model) throw Usage("tracker " + vehicles.front().id + " has an unknown type; give --type");
      choices.TypePosition = static_cast<int>(*model);
    }
    const auto model = static_cast<TTrackerModel>(choices.TypePosition);
    choices.ReportIndex = ReportIndexOf(model, *kind);
    if (choices.ReportIndex < 0)
      throw Usage(kindName + " is not a report of tracker type " + TrackerTypes()[choices.TypePosition]);

    std::vector<std::unique_ptr<TTabOut>> tabs;
    TTrackingSearch criteria;
    for (const TVehicleRec &v : vehicles) {
      auto out = std::make_unique<TTabOut>();
      out->defs = BuildColumnDefs(model, source.Lang);
      out->tab =
          choices.ReportIndex == 0 ? HistoricalReport(v, choices, source, criteria) : OnOffReport(v, choices, source);
      out->tab.Caption = v.reg + " | " + v.Driver;
      if (choices.ReportIndex == 0) out->tab.Summary = {{QString(), QString()}, {QString(), QString()}};
      tabs.push_back(std::move(out));
    }
    if (document) {
      // Whole tabs: a historical tab carries all its filtered records.
      std::vector<std::shared_ptr<const TReportTab>> shared;
      for (auto &t : tabs) shared.push_back(std::make_shared<const TReportTab>(std::move(t->tab)));
      try {
        (*format == "xlsx" ? WriteTabsXlsx : WriteTabsPdf)(shared, *target, source.Lang, AppSettings.TimeZone);
      } catch (const std::runtime_error &e) {
        throw TCliError{ecFailed, QString::fromUtf8(e.what())};
      }
      return ecDone;
    }
    TOutput output(*target);
    if (*format == "json")
      WriteJson(output, tabs, display, source.Lang);
    else
      WriteCsv(output, tabs, display, source.Lang);
    output.Flush();
    return ecDone;
  } catch (const TCliError &e) {
    if (e.Code == ecUsage) return UsageError(e.Message, ReportUsage);
    throw;
  }
}

}  // namespace vantrel::cli
