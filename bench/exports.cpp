// Output of a historical tab of many records: the search window's workbook
// next to raw constant-memory libxlsxwriter writing of the same cells (stored
// texts in the grid's cell format; also without a format, for information), and the print preview's first page (sheet,
// pagination and painting) with the resident memory it adds. Each step runs
// several times; medians are reported with the load average.
// Usage: bench_exports [records [runs]]   records default 1000000, runs default 3.
#include <xlsxwriter.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "BenchRecords.h"
#include "reports/ReportSheets.h"
#include "reports/Reports.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC

// A PX740 tracker driving and parking every ten seconds.
void WriteRecords(const QString &path, int n) {
  bench::TRecordFileWriter file(path);
  std::vector<std::string> v(8);
  double odo = 1000;
  for (int i = 0; i < n; ++i) {
    const int speed = (i / 40) % 3 ? 30 + i % 70 : 0;
    odo += speed / 360.0;
    v = {std::to_string(i + 1),
         std::to_string(Start + int64_t(i) * 10),
         "24." + std::to_string(400000 + i % 99991),
         "54." + std::to_string(300000 + i % 77773),
         std::to_string(speed),
         std::to_string(i % 360),
         std::to_string(odo),
         "1,35,9,20,0,1,0,0,0," + std::to_string((i / 700) % 2) + ",0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

// The same rows and columns as the sheet, written as stored; returns CPU seconds.
// formatted: every cell, blank ones too, in one bordered Calibri 13 format as the
// sheet's grid cells are (the cell style is written into every cell's XML and
// costs the library as much as the text); else the texts alone.
double RawWorkbook(const TReportTab &tab, const std::vector<int> &columns, const QString &path, bool formatted) {
  const double start = bench::CpuSeconds();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
  lxw_worksheet *sheet = workbook_add_worksheet(book, "raw");
  lxw_format *format = nullptr;
  if (formatted) {
    format = workbook_add_format(book);
    format_set_font_name(format, "Calibri");
    format_set_font_size(format, 13);
    format_set_border(format, LXW_BORDER_THIN);
  }
  const TResultGrid &grid = *tab.Records;
  std::vector<std::string_view> cells;
  std::string cell;
  for (int i = 0; i < grid.DataRowCount(); ++i) {
    grid.Rows.RowCells(grid.DataRow(i), cells);
    for (size_t c = 0; c < columns.size(); ++c) {
      cell.assign(cells[static_cast<size_t>(columns[c])]);
      const auto row = static_cast<lxw_row_t>(i + 3);
      const auto col = static_cast<lxw_col_t>(c);
      if (!cell.empty())
        worksheet_write_string(sheet, row, col, cell.c_str(), format);
      else if (format)
        worksheet_write_blank(sheet, row, col, format);
    }
  }
  workbook_close(book);
  return bench::CpuSeconds() - start;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  WriteRecords(account + "/trk_t1", n);

  TReportSource source = bench::OneTrackerSource(dir.path(), account);
  TReportChoices choices;
  choices.TypePosition = static_cast<int>(TTrackerModel::PX740);
  choices.FromPicker = UnixSecondsToDateTime(Start);
  choices.ToPicker = UnixSecondsToDateTime(Start + int64_t(n) * 10);
  TTrackingSearch criteria;
  auto started = std::chrono::steady_clock::now();
  auto tab =
      std::make_shared<const TReportTab>(HistoricalReport({"t1", "u1", "V1", "D1", "5"}, choices, source, criteria));
  const double report = bench::Seconds(started);
  std::printf("historical report: %d records in %.2f s, load %s\n", tab->Records->DataRowCount(), report,
              qPrintable(bench::LoadAverage()));

  const TLangText &lang = source.Lang;
  const TSheetLabels labels = SheetLabels(lang);
  std::vector<int> columns;
  {
    const TReportSheet sheet = ReportSheetOf(tab, {}, lang, 0);
    // The sheet's columns are the shown record columns, after the row numbers.
    for (int c = 1; c < sheet.Main->ColumnCount(); ++c) columns.push_back(c);
  }
  std::vector<double> plain, raw, ours, ratio, plainRatio;
  for (int k = 0; k < runs; ++k) {
    const QString rawPath = dir.filePath("raw.xlsx"), ourPath = dir.filePath("ours.xlsx");
    plain.push_back(RawWorkbook(*tab, columns, rawPath, false));
    started = std::chrono::steady_clock::now();
    raw.push_back(RawWorkbook(*tab, columns, rawPath, true));
    const double rawWall = bench::Seconds(started);
    started = std::chrono::steady_clock::now();
    const double cpu = bench::CpuSeconds();
    ExportReportsToWorkbook({ReportSheetOf(tab, {}, lang, 0)}, labels, QImage(), ourPath);
    ours.push_back(bench::CpuSeconds() - cpu);
    ratio.push_back(ours.back() / raw.back());
    plainRatio.push_back(ours.back() / plain.back());
    std::printf(
        "  run %d: raw cpu %.2f s (wall %.2f s, %lld MB), ours cpu %.2f s (wall %.2f s, %lld MB), %.2f x, load %s\n",
        k + 1, raw.back(), rawWall, QFile(rawPath).size() >> 20, ours.back(), bench::Seconds(started),
        QFile(ourPath).size() >> 20, ratio.back(), qPrintable(bench::LoadAverage()));
    QFile::remove(rawPath);
    QFile::remove(ourPath);
  }
  std::printf(
      "xlsx: raw cpu %.2f s, ours cpu %.2f s, median ratio %.2f x (budget 1.3); raw texts without a format "
      "%.2f s, %.2f x\n",
      bench::Median(raw), bench::Median(ours), bench::Median(ratio), bench::Median(plain), bench::Median(plainRatio));

  // The preview's first page: the sheet of every record (as an on/off tab of that
  // size would give), the pagination and the painting of page 1 at screen size.
  std::vector<double> first, grown;
  int pages = 0;
  for (int k = 0; k < runs; ++k) {
    const double before = bench::RssMB();
    started = std::chrono::steady_clock::now();
    const TReportPrinter printer(PrintDocumentOf(ReportSheetOf(tab, {}, lang, 0), labels));
    QImage image(1123, 794, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.scale(96 / TReportPrinter::UnitsPerInch, 96 / TReportPrinter::UnitsPerInch);
      printer.PaintPage(p, 0);
    }
    first.push_back(bench::Seconds(started));
    // Pages far into the report cost the same and hold nothing more.
    for (const int page : {printer.PageCount() / 2, printer.PageCount() - 1}) {
      QPainter p(&image);
      p.scale(96 / TReportPrinter::UnitsPerInch, 96 / TReportPrinter::UnitsPerInch);
      printer.PaintPage(p, page);
    }
    grown.push_back(bench::RssMB() - before);
    pages = printer.PageCount();
  }
  std::printf("preview: %d pages, first page %.3f s median (budget 1 s), resident memory +%.1f MB median, load %s\n",
              pages, bench::Median(first), bench::Median(grown), qPrintable(bench::LoadAverage()));
  return 0;
}
