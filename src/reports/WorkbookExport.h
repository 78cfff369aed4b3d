#pragma once
// Spreadsheet export: .xlsx files written by libxlsxwriter in constant-memory
// mode (rows go to disk as they are written), every cell a text cell (values
// such as "=1+1", "00123" or "+49 30" stay the text they are), column widths
// fitted to the longest text while streaming. Files are written under a
// temporary name in the target's folder and renamed when complete; failures
// throw std::runtime_error saying why, and leave an existing file as it was.
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/ShownGrid.h"
#include "reports/TExportJob.h"

namespace vantrel {

// Sheet names a workbook accepts: without []:*?/\, no apostrophe at either
// end, at most 31 characters, unique ignoring case, never a reserved name
// ("Chart", kept for the chart picture, and "History"). A name already taken
// gets " (2)", " (3)"…; an empty one becomes "Sheet".
class TSheetNames {
 public:
  QString Add(const QString &wanted);

 private:
  QSet<QString> FTaken;  // lower case
};

// One report tab as printed and exported.
struct TReportSheet {
  QString Caption;                             // the sheet's name
  QString Title, Start, End, Vehicle, Driver;  // info rows 0 to 4 as shown
  std::vector<QStringList> Summary;            // on/off reports: the summary grid, row 0 its titles
  TShownGridPtr Main;                          // the main grid as shown
};

// The labels beside the header values (start and end date-time, vehicle, driver).
struct TSheetLabels {
  QString Start, End, Vehicle, Driver;
  QString Application;  // the program's title, named as a PDF's creator
};

// The search window's workbook: one sheet per tab in order, the name and the
// four header values with their labels at A1 to E2; an on/off tab's summary
// from A3 and its main grid from row 16, a historical tab's main grid from
// row 3 (titles bold); the row-number column left out. A grid too long for one
// sheet goes on in sheets of its own. chart (unless null) goes on a last sheet "Chart".
void ExportReportsToWorkbook(const std::vector<TReportSheet> &sheets, const TSheetLabels &labels, const QImage &chart,
                             const QString &fileName, const TJobProgress &progress = {});

// A single grid on one sheet named title: headers (up to four) at A1, A2, B1,
// B2, the grid from A3 (titles bold), every cell centred; the row-number
// column left out.
void ExportGridToWorkbook(const TShownGrid &grid, const QString &title, const QString &fileName,
                          const QStringList &headers = {}, const TJobProgress &progress = {});

}  // namespace vantrel
