#pragma once
// Report tabs as they are printed and exported: the shown texts of the header,
// summary and main grid of each tab, and the command line's writers of whole
// tabs to a workbook or a PDF file.
#include <QDateTime>
#include <QList>
#include <memory>
#include <vector>

#include "reports/Reports.h"
#include "reports/TReportPrinter.h"
#include "reports/WorkbookExport.h"

namespace vantrel {

// What the search window shows of a tab's main grid.
struct TTabView {
  QList<bool> Columns;  // the column chooser's states: item k governs column k + 1 (missing: shown)
  // Historical tabs: the visible records from FirstRecord (0-based), RecordCount of them (-1: all).
  int FirstRecord = 0, RecordCount = -1;
  // On/off tabs: the grid's rows under its current filter (null: the tab's own rows, all of them).
  std::shared_ptr<const TTextTable> Rows;
};

// The sheet of a tab as shown: texts of the info grid, the summary (on/off),
// the main grid's shown columns with the row numbers in column 0.
TReportSheet ReportSheetOf(const std::shared_ptr<const TReportTab> &tab, const TTabView &view, const TLangText &lang,
                           int timeZone);
TSheetLabels SheetLabels(const TLangText &lang);

// The printed report of one tab: the name at the top left, start and end in the
// middle, vehicle and driver at the right; an on/off tab's summary first (each
// segment a row under the measures' labels) and its main grid from the next page.
TPrintDocument PrintDocumentOf(const TReportSheet &sheet, const TSheetLabels &labels);

// A proposed file name: prefix + year-month-day_hour-minute-second of now, each
// number of two digits or more (OperationData_2014-01-28_09-05-03), so the names
// of one folder sort in time order.
QString ExportFileName(const QString &prefix, const QDateTime &now);

// The command line's output of whole tabs (a historical tab with all its
// records); both throw std::runtime_error saying why they failed.
void WriteTabsXlsx(const std::vector<std::shared_ptr<const TReportTab>> &tabs, const QString &path,
                   const TLangText &lang, int timeZone);
// The tabs one after another in one file, each opening on a page of its own.
void WriteTabsPdf(const std::vector<std::shared_ptr<const TReportTab>> &tabs, const QString &path,
                  const TLangText &lang, int timeZone);

}  // namespace vantrel
