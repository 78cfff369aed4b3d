#pragma once
// Report backup files (".obak"): the open report tabs in one zip archive of
// four entries per tab i, added in this order: "strs<i>" (the main grid: on/off
// rows, or every record a historical report kept), "ostrs<i>" (summary grid),
// "istrs<i>" (info grid, raw values) and "ini<i>.ini" (caption, report index,
// tracker-type code, unit). A grid is a text file: column count, row count,
// then the cells column by column, one per CR LF line.
//
// Both directions stream: a million-record tab is never one text in memory.
// A file is loaded only when every entry of it has been checked, so a damaged
// or hostile file changes nothing; its entries are read by exact name, never
// extracted.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "reports/Reports.h"
#include "storage/TConnection.h"
#include "reports/TExportJob.h"

namespace vantrel {

// Work done of total (bytes or cells); returning false cancels.
using TBackupProgress = std::function<bool(int64_t done, int64_t total)>;

// A file that is not a backup this program loads; what() says why.
class EBackupRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name a chosen file is saved as: ".obak" added unless it already ends so (any case).
QString BackupFileName(const QString &chosen);
// "OperationData_" + the time stamp of every proposed file name (ExportFileName).
QString DefaultBackupName(const QDateTime &now);

// Whether the backup format holds a tab. A fleet summary has no report index
// that older versions know: a file holding one would fail to open in them, so
// SaveBackup refuses it, saying so, and writes nothing.
bool BackupHolds(const TReportTab &tab);
// Writes the tabs (at least one) into path through a temporary file in the same
// folder that replaces path only when complete: on any failure or cancel path is
// as it was. Throws std::runtime_error saying why (a refused tab in lang's
// words, English without one), or EJobCancelled.
void SaveBackup(const std::vector<const TReportTab *> &tabs, const QString &path, const TBackupProgress &progress = {},
                const TLangText &lang = {});

// Reads every tab of a backup. Text is read as UTF-8, a line that is not valid
// UTF-8 as Windows-1252 (files of earlier versions). Historical tabs come back
// with their record grid and pager numbers (page size 10), on/off tabs with
// their filter columns rebuilt; lang names the on/off states. Throws
// EBackupRefused (nothing was built), EJobCancelled, or std::runtime_error
// when the file cannot be read.
std::vector<TReportTab> LoadBackup(const QString &path, const TLangText &lang, const TBackupProgress &progress = {});

// The replay fields of a loaded historical tab from the account information
// database (the tracker found by unit; all empty when it is not listed).
void FillReplaySource(TReportTab &tab, TConnection &info);

}  // namespace vantrel
