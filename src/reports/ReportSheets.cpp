/*
 * Assembles a report tab into a sheet of header texts, an optional summary and a main grid, then
 * lays that sheet out for print or passes it to the workbook export. ReportSheetOf chooses between
 * three shapes: historical, fleet and on/off. Each main grid gets the stored rows, a list of row
 * numbers, a list of columns and a function that gives the shown text. The rows themselves are
 * shared with the tab, and the two file writers use a default view, which shows everything.
 */
#include "reports/ReportSheets.h"

#include "reports/FleetSummary.h"
#include "reports/ReportDisplay.h"
#include "reports/SearchChoices.h"

#include <utility>

namespace vantrel {

namespace {

constexpr int OnOffShownColumns = 16;  // columns 16 on carry the grid filter's data

QString Text(const TLangText &lang, QStringView section, QStringView key) {
  return lang ? lang(section, key) : QString();
}

// The on/off and fleet grids' rows as shown: the grid's filtered, sorted rows
// when the view has them, else all of the tab's own rows.
std::pair<std::shared_ptr<const TTextTable>, std::vector<int>> ShownMainRows(const std::shared_ptr<const TReportTab> &tab,
                                                                             const TTabView &view) {
  // The pointer made from tab refers to the table inside it but shares ownership of the whole tab,
  // so the rows stay alive as long as the grid that uses them.
  std::shared_ptr<const TTextTable> rows =
      view.Rows ? view.Rows : std::shared_ptr<const TTextTable>(tab, &tab->Main.Rows);
  // Entry i is the stored row number of the i-th visible row, which keeps the filter and the sort
  // order without copying cells.
  std::vector<int> list(static_cast<size_t>(rows->VisibleCount()));
  for (int i = 0; i < rows->VisibleCount(); ++i) list[static_cast<size_t>(i)] = rows->VisibleRow(i);
  return {std::move(rows), std::move(list)};
}

}  // namespace

TSheetLabels SheetLabels(const TLangText &lang) {
  return {Text(lang, u"datetime_labels", u"startdatetime"), Text(lang, u"datetime_labels", u"enddatetime"),
          Text(lang, u"trackers_labels", u"vehicle"), Text(lang, u"trackers_labels", u"driver"),
          Text(lang, u"main", u"apptitle")};
}

TReportSheet ReportSheetOf(const std::shared_ptr<const TReportTab> &tab, const TTabView &view, const TLangText &lang,
                           int timeZone) {
  TReportSheet sheet;
  sheet.Caption = tab->Caption;
  const auto &info = tab->Info;
  // Row 5 must be read before the header texts, because the report name in row 0 can be found only
  // with the type code.
  const QString typeCode = info.size() > 5 ? info[5].value(1) : QString();
  auto infoText = [&](int row) {
    return row < static_cast<int>(info.size())
               ? InfoDisplayText(row, 1, info[static_cast<size_t>(row)].value(1), typeCode, lang)
               : QString();
  };
  sheet.Title = infoText(0);
  sheet.Start = infoText(1);
  sheet.End = infoText(2);
  sheet.Vehicle = infoText(3);
  sheet.Driver = infoText(4);

  // Column c is governed by item c - 1, and a missing item means shown: with two items, column 3
  // looks for index 2 and is shown. The size test comes first so the list is not read past its
  // end.
  auto shown = [&](int col) { return col - 1 >= view.Columns.size() || view.Columns[col - 1]; };
  if (tab->ReportIndex == 0) {
    const TColumnDefs defs = BuildColumnDefs(tab->Model, lang);
    QStringList titles = ColumnChooserItems(true, defs, lang);
    std::vector<int> columns;
    QStringList columnTitles;
    // Column 0 has no chooser item, so the title of column c is titles[c - 1] here, unlike the two
    // shapes below, where titles are indexed by the column itself.
    for (int c = 1; c <= titles.size(); ++c)
      if (shown(c)) {
        columns.push_back(c);
        columnTitles << titles[c - 1];
      }
    std::shared_ptr<const TTextTable> rows;
    std::vector<int> list;
    if (tab->Records) {
      rows = std::shared_ptr<const TTextTable>(tab, &tab->Records->Rows);
      const int count = tab->Records->DataRowCount();
      // Both ends stay within the records. With 25 records, FirstRecord 20 and RecordCount 10,
      // rows 20 to 24 are listed; with FirstRecord 30 both ends become 25 and the list is empty.
      const int first = std::clamp(view.FirstRecord, 0, count);
      const int last = view.RecordCount < 0 ? count : std::min(count, first + view.RecordCount);
      list.reserve(static_cast<size_t>(last - first));
      for (int i = first; i < last; ++i) list.push_back(tab->Records->DataRow(i));
    } else {
      // A tab without records still gets an empty table, one column wider than the titles to make
      // room for column 0.
      rows = std::make_shared<const TTextTable>(static_cast<int>(titles.size()) + 1);
    }
    // The function holds its own copies of defs, timeZone and lang because the grid outlives this
    // call. FirstRecord counts from 0, hence the + 1 for the row numbers.
    sheet.Main = std::make_shared<TTableGrid>(
        rows, std::move(list), std::move(columns), columnTitles,
        [defs, timeZone, lang](int col, const QString &raw) {
          return HistoricalDisplayText(defs, col, raw, timeZone, lang);
        },
        HistoricalDisplayColumns(defs), TRowNumbers{true, view.FirstRecord + 1, false});
    return sheet;
  }
  if (tab->Fleet) {
    // One row per vehicle and the totals row; the stored numbers leave the totals
    // row unnumbered, and the row-kind column is never shown.
    const QStringList titles = FleetTitles(lang);
    // Column 0 is listed here, with an empty title, because the fleet rows bring their own stored
    // numbers.
    std::vector<int> columns{0};
    QStringList columnTitles{QString()};
    for (int c = 1; c < FleetShownColumns; ++c)
      if (shown(c) && FleetColumnInUse(*tab, c)) {
        columns.push_back(c);
        columnTitles << titles.value(c);
      }
    auto [rows, list] = ShownMainRows(tab, view);
    sheet.Main = std::make_shared<TTableGrid>(
        rows, std::move(list), std::move(columns), columnTitles,
        [timeZone](int col, const QString &raw) { return FleetDisplayText(col, raw, timeZone); },
        FleetDisplayColumns());
    return sheet;
  }
  sheet.Summary = tab->Summary;
  const QStringList titles = OperationsTitles(lang);
  std::vector<int> columns;
  QStringList columnTitles;
  for (int c = 1; c < OnOffShownColumns; ++c)
    if (shown(c)) {
      columns.push_back(c);
      columnTitles << titles.value(c);
    }
  auto [rows, list] = ShownMainRows(tab, view);
  // The list 2, 3, 4 names the columns OnOffDisplayText changes and has to follow it.
  sheet.Main = std::make_shared<TTableGrid>(
      rows, std::move(list), std::move(columns), columnTitles,
      [timeZone](int col, const QString &raw) { return OnOffDisplayText(col, raw, timeZone); },
      std::vector<int>{2, 3, 4}, TRowNumbers{true, 1, true});
  return sheet;
}

TPrintDocument PrintDocumentOf(const TReportSheet &sheet, const TSheetLabels &labels) {
  TPrintDocument doc;
  doc.Title = sheet.Title;
  doc.Middle = {sheet.Start, sheet.End};
  doc.Right = {labels.Vehicle + QStringLiteral(": ") + sheet.Vehicle,
               labels.Driver + QStringLiteral(": ") + sheet.Driver};
  if (!sheet.Summary.empty()) {
    // Each segment a row; the measures' labels lead every page of a long summary.
    std::vector<QStringList> rows = TransposedRows(sheet.Summary);
    // After transposing, the first row holds the labels: 12 measures over 3 segments become 4 rows
    // of 12. Within this block labels hides the parameter; labels.Application below is the
    // parameter again.
    const QStringList labels = rows.front();
    rows.erase(rows.begin());
    doc.Sections.push_back({std::make_shared<TListGrid>(labels, rows), true});
  }
  doc.Sections.push_back({sheet.Main, true});
  doc.Creator = labels.Application;
  return doc;
}

// The hyphens in the time stand in for colons, which Windows does not allow in file names. No
// extension is added.
QString ExportFileName(const QString &prefix, const QDateTime &now) {
  return prefix + now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
}

void WriteTabsXlsx(const std::vector<std::shared_ptr<const TReportTab>> &tabs, const QString &path,
                   const TLangText &lang, int timeZone) {
  std::vector<TReportSheet> sheets;
  for (const auto &tab : tabs) sheets.push_back(ReportSheetOf(tab, {}, lang, timeZone));
  ExportReportsToWorkbook(sheets, SheetLabels(lang), QImage(), path);
}

void WriteTabsPdf(const std::vector<std::shared_ptr<const TReportTab>> &tabs, const QString &path,
                  const TLangText &lang, int timeZone) {
  const TSheetLabels labels = SheetLabels(lang);
  // The printers must live until WritePdf returns, as reports holds only plain pointers to them.
  // Each printer sits on the heap, so those pointers stay valid while the vector grows.
  std::vector<std::unique_ptr<TReportPrinter>> printers;
  std::vector<const TReportPrinter *> reports;
  for (const auto &tab : tabs) {
    printers.push_back(
        std::make_unique<TReportPrinter>(PrintDocumentOf(ReportSheetOf(tab, {}, lang, timeZone), labels)));
    reports.push_back(printers.back().get());
  }
  TReportPrinter::WritePdf(reports, path);
}

}  // namespace vantrel
