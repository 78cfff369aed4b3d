/*
 * Writes the users or trackers details of the active account as JSON, CSV, a workbook or a PDF.
 * DetailsCommand checks the whole command line before it touches settings or databases, then fills
 * the global state the row builders use and reads the raw rows. ShownGrid turns them into the
 * titles and shown texts, and that one grid feeds every format: Json and Csv make bytes for Write,
 * while WriteDocument produces its file itself.
 */
#include "cli/DetailsCommand.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

#include "cli/CliCommon.h"
#include "details/AccountDetails.h"
#include "options/LanguageFiles.h"
#include "options/TAPPlanguages.h"
#include "reports/ShownGrid.h"
#include "reports/TReportPrinter.h"
#include "reports/WorkbookExport.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TListsLoader.h"
#include "storage/TSettingsFile.h"

namespace vantrel::cli {

namespace {

const char *const DetailsUsage =
    "usage: vantrel-cli [--home DIR] details users|trackers --format json|csv|xlsx|pdf --out FILE|-\n";

TCliError Usage(const QString &message) {
  return TCliError{ecUsage, message};
}

// The grid as the window shows it: titles, then each row numbered from 1 with
// its shown texts.
std::vector<QStringList> ShownGrid(TDetailsMode mode, const std::vector<QStringList> &rows) {
  // The titles are row 0, which WriteDocument relies on when it separates them from the data.
  std::vector<QStringList> grid{DetailsTitles(mode, Lang)};
  for (size_t r = 0; r < rows.size(); ++r) {
    QStringList shown = rows[r];
    // The first cell of a raw row is overwritten by the row number, so a row needs at least one
    // cell. Working on a copy leaves the raw rows unchanged.
    shown[0] = QString::number(r + 1);
    for (int c = 1; c < shown.size(); ++c) shown[c] = DetailsShownText(mode, c, shown[c], Lang);
    grid.push_back(shown);
  }
  return grid;
}

// The title row is the first entry of "grid", and row numbers are strings like the other cells:
// the first data row starts with "1", not 1.
QByteArray Json(TDetailsMode mode, const std::vector<QStringList> &grid) {
  QJsonArray rows;
  for (const QStringList &row : grid) rows.append(QJsonArray::fromStringList(row));
  const QJsonObject doc{{"report", mode == TDetailsMode::Users ? "users" : "trackers"}, {"grid", rows}};
  return QJsonDocument(doc).toJson(QJsonDocument::Compact) + "\n";
}

QByteArray Csv(const std::vector<QStringList> &grid) {
  QByteArray out;
  for (const QStringList &row : grid) {
    QStringList cells;
    for (const QString &v : row) cells << CsvField(v);
    out += cells.join(',').toUtf8() + "\n";
  }
  return out;
}

// Standard output, or the named file through a temporary file renamed once complete.
void Write(const QString &target, const QByteArray &bytes) {
  if (target == "-") {
    // The count is not looked at here; a failed write sets the stream's error flag, which
    // FlushStandardOutput tests.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    return;
  }
  QSaveFile file(target);
  // The tests run in order and stop at the first failure. Without a successful commit() the
  // temporary file is dropped and an existing target keeps its old content.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw TCliError{ecFailed, "cannot write " + target + ": " + file.errorString()};
}

// The workbook or printed report the window's export and print make (without
// the row numbers, which the grid draws itself).
void WriteDocument(const QString &format, TDetailsMode mode, const std::vector<QStringList> &grid, const QString &path) {
  std::vector<QStringList> rows;
  // Starting at 1 skips the titles and mid(1) drops the number column. The titles lose the same
  // column below, which keeps headings and cells aligned: a grid of one title row and three data
  // rows gives three rows here.
  for (size_t r = 1; r < grid.size(); ++r) rows.push_back(grid[r].mid(1));
  auto list = std::make_shared<TListGrid>(grid.front().mid(1), rows);
  const QString title = mode == TDetailsMode::Users ? Lang.detailsreports_block.users_button
                                                    : Lang.detailsreports_block.trackers_button;
  // Both writers work on the path themselves and report trouble by exceptions, which are turned
  // into exit code 3 here.
  try {
    if (format == "xlsx") {
      ExportGridToWorkbook(*list, title, path);
    } else {
      TPrintDocument doc;
      doc.Title = title;
      doc.Sections.push_back({list, true});
      doc.Creator = Lang.main.apptitle;
      TReportPrinter(std::move(doc)).WritePdf(path);
    }
  } catch (const std::exception &e) {
    throw TCliError{ecFailed, QString::fromUtf8(e.what())};
  }
}

}  // namespace

int DetailsCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(DetailsUsage, stdout), ecDone;
  try {
    const QString which = a.Next();
    const auto format = a.Option("--format"), target = a.Option("--out");
    a.ExpectEnd();
    if (which != "users" && which != "trackers") throw Usage("details users or details trackers");
    if (!format) throw Usage("--format is required");
    if (!target) throw Usage("--out is required");
    // These two formats are written by path in WriteDocument, which has no route to standard
    // output, so "-" is refused for them below.
    const bool document = *format == "xlsx" || *format == "pdf";
    if (!document && *format != "json" && *format != "csv") throw Usage("unknown format: " + *format);
    if (document && *target == "-") throw Usage("--out must name a file for " + *format);
    const TDetailsMode mode = which == "users" ? TDetailsMode::Users : TDetailsMode::Trackers;

    const TSettingsFile settings = ProgramSettings();
    QString warning;
    SelectLanguage(settings.Language(), &warning);  // the English texts stay when the choice has no file
    if (!warning.isEmpty()) PrintErr("vantrel-cli: warning: " + warning);
    TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    const auto account = config.ActiveAccount();
    if (!account) throw TCliError{ecRefused, "no active account (vantrel-cli account add)"};
    const QStringList folders = config.FolderPaths();
    if (folders.isEmpty()) throw TCliError{ecRefused, "no data folder (vantrel-cli folder add PATH)"};
    const QString accountFolder = AccountFolderOf(folders, account->db);
    const QString infoPath = accountFolder.isEmpty() ? QString() : Schemas::InfoDatabasePath(accountFolder);
    // An account folder that was not found leaves the path empty, so both cases end in the same
    // advice to run a sync first.
    if (infoPath.isEmpty() || !QFile::exists(infoPath))
      throw TCliError{ecRefused, "no account information yet (vantrel-cli sync)"};
    // Has to be filled before the rows are built, as both row builders are given this global user.
    AppSettings.ActiveUser.id = account->id;
    AppSettings.ActiveUser.name = account->username;
    AppSettings.ActiveUser.priv = account->priv;
    AppSettings.ActiveUser.DB = account->db;

    auto info = TConnection::Sqlite(infoPath);
    info->Connect(true);
    const QDate today = QDate::currentDate();
    std::vector<QStringList> rows;
    if (mode == TDetailsMode::Users) {
      rows = UsersDetailsRows(*info, AppSettings.ActiveUser, true, today);
    } else {
      // The load must come first: the loop below takes the trackers from the global TrackersDic.
      ListsNotifier().draw_Lists(TModules::mTrackers, info.get(), true);
      std::vector<TTrackerObj> trackers;
      for (auto &[id, t] : TrackersDic.ToArray()) trackers.push_back(t);
      rows = TrackersDetailsRows(*info, AppSettings.ActiveUser, true, std::move(trackers), today);
    }
    const std::vector<QStringList> grid = ShownGrid(mode, rows);
    if (document) {
      WriteDocument(*format, mode, grid, *target);
      return ecDone;
    }
    Write(*target, *format == "json" ? Json(mode, grid) : Csv(grid));
    return ecDone;
  } catch (const TCliError &e) {
    // Usage errors thrown anywhere in the block are printed here together with the usage text.
    // Refusals and failures keep their code and go on to the caller.
    if (e.Code == ecUsage) return UsageError(e.Message, DetailsUsage);
    throw;
  }
}

}  // namespace vantrel::cli
