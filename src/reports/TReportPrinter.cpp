/*
 * Lays out a document of grids once, in the constructor, and then paints any single page from the
 * stored layout. Layout gives each section its column widths, column bands and rows per page, and
 * numbers its pages on from the section before; PaintPage reverses that arithmetic to find the
 * section, band and rows of a page. Both use the same row, header and footer heights, so a change
 * to one has to reach the other. Print walks the pages of one or more reports over a device, and
 * WritePdf runs it on a PDF writer over a save file.
 */
#include "reports/TReportPrinter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Units/FunctionsUnit.h"

namespace vantrel {

namespace {

// In painting units, as are the constants below: 30 of 720 to the inch is about 1 mm.
constexpr double PadX = 30, PadY = 12;  // inside a cell
constexpr double HeaderGap = 120, FooterGap = 60;
constexpr double MinColumn = 150;
constexpr int SampleRows = 1000;  // measured at the start and spread over the rest

// At 720 units to the inch 8 points become 80 units. Hinting is off so that glyph widths scale
// evenly and the widths measured in Layout still hold when painted.
QFont ReportFont(int points, bool bold) {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  // Sizes in painting units: the same on every device, whatever its resolution.
  f.setPixelSize(static_cast<int>(std::lround(points * TReportPrinter::UnitsPerInch / 72)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QString Utf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Rows measured for the column widths: every row of a small grid, else the
// first ones and an even spread over the rest (a longer text met later is elided).
std::vector<int> SampledRows(int count) {
  std::vector<int> rows;
  if (count <= 2 * SampleRows) {
    for (int r = 0; r < count; ++r) rows.push_back(r);
    return rows;
  }
  for (int r = 0; r < SampleRows; ++r) rows.push_back(r);
  // For 5000 rows the step is 4: rows 0 to 999, then 1000, 1004 and so on up to 4996. The step is
  // at least 1 here, so no row is measured twice.
  const double step = static_cast<double>(count - SampleRows) / SampleRows;
  for (int k = 0; k < SampleRows; ++k) rows.push_back(SampleRows + static_cast<int>(k * step));
  return rows;
}

}  // namespace

double TReportPrinter::PageWidth() {
  return (297 - 20) * UnitsPerMm;
}

double TReportPrinter::PageHeight() {
  return (210 - 20) * UnitsPerMm;
}

TReportPrinter::TReportPrinter(TPrintDocument document, QDateTime printed)
    : FDoc(std::move(document)),
      FPrinted(DateTimeToText(ToDateTime(printed))),
      FCellFont(ReportFont(8, false)),
      FTitleRowFont(ReportFont(8, true)),
      FTitleFont(ReportFont(16, true)),
      FHeaderFont(ReportFont(10, false)) {
  // Has to come after the members above are set: it measures with the fonts and moves sections
  // around inside FDoc.
  Layout();
}

// The taller of the title and the longer stack of lines, plus a gap. Layout takes it off the first
// page's rows and PaintPage starts the table below it.
double TReportPrinter::HeaderHeight() const {
  const double line = QFontMetricsF(FHeaderFont).height();
  const double lines = static_cast<double>(std::max(FDoc.Middle.size(), FDoc.Right.size())) * line;
  return std::max(QFontMetricsF(FTitleFont).height(), lines) + HeaderGap;
}

void TReportPrinter::Layout() {
  const QFontMetricsF cell(FCellFont), title(FTitleRowFont);
  FRowHeight = std::ceil(std::max(cell.height(), title.height()) + 2 * PadY);
  FFooterHeight = cell.height() + FooterGap;
  FPageCount = 0;
  // Sections without a grid or columns are dropped from FDoc itself, so FLayouts and FDoc.Sections
  // keep matching indexes, which PaintPage relies on.
  std::vector<TPrintSection> kept;
  for (TPrintSection &s : FDoc.Sections)
    if (s.Grid && s.Grid->ColumnCount() > 0) kept.push_back(std::move(s));
  FDoc.Sections = std::move(kept);
  for (size_t si = 0; si < FDoc.Sections.size(); ++si) {
    const TPrintSection &s = FDoc.Sections[si];
    TRowTexts texts;
    const TShownGrid &grid = *s.Grid;
    const int cols = grid.ColumnCount();
    TSectionLayout l;
    l.Widths.assign(static_cast<size_t>(cols), 0);
    if (s.Titles)
      for (int c = 0; c < cols; ++c) l.Widths[static_cast<size_t>(c)] = title.horizontalAdvance(grid.Title(c));
    for (const int r : SampledRows(grid.RowCount())) {
      grid.Row(r, texts);
      // A row may bring fewer cells than the grid has columns; the missing ones don't affect the
      // width.
      for (int c = 0; c < cols && c < static_cast<int>(texts.Cells.size()); ++c) {
        const std::string_view v = texts.Cells[static_cast<size_t>(c)];
        if (!v.empty())
          l.Widths[static_cast<size_t>(c)] =
              std::max(l.Widths[static_cast<size_t>(c)], cell.horizontalAdvance(Utf8(v)));
      }
    }
    // The row numbers are repeated on every band of a wide grid.
    const int fixed = grid.Numbered() ? 1 : 0;
    double fixedWidth = 0;
    for (int c = 0; c < cols; ++c) {
      double &w = l.Widths[static_cast<size_t>(c)];
      w = std::max(MinColumn, std::ceil(w + 2 * PadX));
      if (c < fixed) fixedWidth += w;
    }
    // Caps each column at the room left beside the repeated one, so that it fits a band even when
    // it stands there alone; longer text is elided when painted.
    for (int c = fixed; c < cols; ++c)
      l.Widths[static_cast<size_t>(c)] = std::min(l.Widths[static_cast<size_t>(c)], PageWidth() - fixedWidth);
    TBand band;
    double used = fixedWidth;
    for (int c = fixed; c < cols; ++c) {
      const double w = l.Widths[static_cast<size_t>(c)];
      // The page is about 7852 units wide: with a repeated column of 150 and others of 3000, two
      // make 6150 and the third would make 9150, so it opens a new band. The empty check keeps a
      // band from being closed before it has a column.
      if (!band.Columns.empty() && used + w > PageWidth()) {
        l.Bands.push_back(std::move(band));
        band = {};
        used = fixedWidth;
      }
      band.Columns.push_back(c);
      used += w;
    }
    // A grid with nothing but the row number column still gets one band. Bands is therefore never
    // empty, and PaintPage can divide by its size.
    if (!band.Columns.empty() || l.Bands.empty()) l.Bands.push_back(std::move(band));
    // Added only after the split, because used already counted their width from the start of each
    // band.
    for (TBand &b : l.Bands)
      for (int c = fixed - 1; c >= 0; --c) b.Columns.insert(b.Columns.begin(), c);

    const double body = PageHeight() - FFooterHeight - (s.Titles ? FRowHeight : 0);
    // At least one row a page, even if the body is too low for it; zero would break the division
    // for Chunks below.
    l.Rows = std::max(1, static_cast<int>(std::floor(body / FRowHeight)));
    l.FirstRows = si == 0 ? std::max(1, static_cast<int>(std::floor((body - HeaderHeight()) / FRowHeight))) : l.Rows;
    const int rows = grid.RowCount();
    // With 30 rows on the first page and 35 on the others, 100 rows take 1 + (70 + 34) / 35 = 3
    // chunks. An empty grid still takes one, which shows its title row if it has one.
    l.Chunks = rows <= l.FirstRows ? 1 : 1 + (rows - l.FirstRows + l.Rows - 1) / l.Rows;
    l.FirstPage = FPageCount;
    FPageCount += l.Chunks * static_cast<int>(l.Bands.size());
    FLayouts.push_back(std::move(l));
  }
  if (FPageCount == 0) FPageCount = 1;  // the header alone
}

// Three equal boxes across the page, each text elided to its own third. Right-to-left swaps the
// outer two and aligns the text right; the middle one stays in place.
void TReportPrinter::PaintHeader(QPainter &p) const {
  const double third = PageWidth() / 3;
  const Qt::Alignment lead = FDoc.RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
  p.setFont(FTitleFont);
  const QFontMetricsF tm(FTitleFont);
  const QRectF titleBox =
      FDoc.RightToLeft ? QRectF(2 * third, 0, third, tm.height()) : QRectF(0, 0, third, tm.height());
  p.drawText(titleBox, lead | Qt::AlignTop, tm.elidedText(FDoc.Title, Qt::ElideRight, third));
  p.setFont(FHeaderFont);
  const QFontMetricsF hm(FHeaderFont);
  auto stack = [&](const QStringList &lines, double x) {
    for (int i = 0; i < lines.size(); ++i)
      p.drawText(QRectF(x, i * hm.height(), third, hm.height()), lead | Qt::AlignTop,
                 hm.elidedText(lines[i], Qt::ElideRight, third));
  };
  stack(FDoc.Middle, third);
  stack(FDoc.Right, FDoc.RightToLeft ? 0 : 2 * third);
}

void TReportPrinter::PaintFooter(QPainter &p, int page) const {
  p.setFont(FCellFont);
  const QRectF box(0, PageHeight() - QFontMetricsF(FCellFont).height(), PageWidth(), QFontMetricsF(FCellFont).height());
  const QString number = QStringLiteral("Page %1/%2").arg(page + 1).arg(FPageCount);
  p.drawText(box, (FDoc.RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, number);
  p.drawText(box, (FDoc.RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, FPrinted);
}

void TReportPrinter::PaintPage(QPainter &p, int page) const {
  if (page < 0 || page >= FPageCount) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // Width 0 is a cosmetic pen: one device pixel wide whatever scale Print has set on the painter.
  p.setPen(QPen(Qt::black, 0));
  double y = 0;
  if (page == 0) {
    PaintHeader(p);
    y = HeaderHeight();
  }
  PaintFooter(p, page);
  // Finds the last section that starts at or before the page. With no sections FLayouts is empty,
  // and only the header and footer are painted.
  size_t si = 0;
  while (si + 1 < FLayouts.size() && FLayouts[si + 1].FirstPage <= page) ++si;
  if (si < FLayouts.size()) {
    const TSectionLayout &l = FLayouts[si];
    const TPrintSection &s = FDoc.Sections[si];
    const int local = page - l.FirstPage;
    const int bands = static_cast<int>(l.Bands.size());
    // Bands change fastest: all bands of one chunk of rows come before the next chunk. With 2
    // bands, local page 3 is chunk 1, band 1.
    const int chunk = local / bands;
    const TBand &band = l.Bands[static_cast<size_t>(local % bands)];
    // With 30 first rows and 35 on later pages, chunk 2 starts at row 30 + 35 = 65 and ends before
    // row 100, or at the end of the grid.
    const int first = chunk == 0 ? 0 : l.FirstRows + (chunk - 1) * l.Rows;
    const int last = std::min(s.Grid->RowCount(), first + (chunk == 0 ? l.FirstRows : l.Rows));
    std::vector<double> xs;  // left edge of each band column
    double x = 0;
    for (const int c : band.Columns) {
      const double w = l.Widths[static_cast<size_t>(c)];
      // Right-to-left mirrors the edges: the first column of the band ends at the right margin and
      // the rest follow leftwards.
      xs.push_back(FDoc.RightToLeft ? PageWidth() - x - w : x);
      x += w;
    }
    const Qt::Alignment align = (FDoc.RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const QPen border(QColor(96, 96, 96), 0);
    auto cellAt = [&](size_t i, double top, const QString &text, const QFontMetricsF &fm) {
      const double w = l.Widths[static_cast<size_t>(band.Columns[i])];
      const QRectF box(xs[i], top, w, FRowHeight);
      p.setPen(border);
      p.drawRect(box);
      p.setPen(Qt::black);
      const double room = w - 2 * PadX;
      p.drawText(box.adjusted(PadX, 0, -PadX, 0), align,
                 fm.horizontalAdvance(text) > room ? fm.elidedText(text, Qt::ElideRight, room) : text);
    };
    if (s.Titles) {
      p.setFont(FTitleRowFont);
      const QFontMetricsF fm(FTitleRowFont);
      for (size_t i = 0; i < band.Columns.size(); ++i) {
        p.fillRect(QRectF(xs[i], y, l.Widths[static_cast<size_t>(band.Columns[i])], FRowHeight), QColor(230, 230, 230));
        cellAt(i, y, s.Grid->Title(band.Columns[i]), fm);
      }
      y += FRowHeight;
    }
    p.setFont(FCellFont);
    const QFontMetricsF fm(FCellFont);
    TRowTexts texts;
    for (int r = first; r < last; ++r, y += FRowHeight) {
      s.Grid->Row(r, texts);
      for (size_t i = 0; i < band.Columns.size(); ++i) {
        const size_t c = static_cast<size_t>(band.Columns[i]);
        cellAt(i, y, c < texts.Cells.size() ? Utf8(texts.Cells[c]) : QString(), fm);
      }
    }
  }
  p.restore();
}

void TReportPrinter::SetUpDevice(QPagedPaintDevice &device) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                   QPageLayout::Millimeter));
}

void TReportPrinter::Print(const std::vector<const TReportPrinter *> &reports, QPagedPaintDevice &device,
                           const TJobProgress &progress) {
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("cannot start printing");
  // Maps painting units to the device's dots: at 600 dots per inch one unit is 600 / 720, about
  // 0.83 of a dot.
  const double sx = device.logicalDpiX() / UnitsPerInch, sy = device.logicalDpiY() / UnitsPerInch;
  int64_t total = 0, done = 0;
  for (const TReportPrinter *r : reports) total += r->PageCount();
  for (const TReportPrinter *r : reports)
    for (int page = 0; page < r->PageCount(); ++page) {
      // Starting the painter already opened the first page, so a new one is asked for before every
      // page but the first, also across reports.
      if (done > 0 && !device.newPage()) throw std::runtime_error("cannot start a new page");
      painter.save();
      painter.scale(sx, sy);
      r->PaintPage(painter, page);
      painter.restore();
      // Throws EJobCancelled when asked to stop. The count runs over all reports, while each
      // footer numbers the pages of its own report.
      StepProgress(progress, ++done, total);
    }
  if (!painter.end()) throw std::runtime_error("cannot finish printing");
}

void TReportPrinter::WritePdf(const std::vector<const TReportPrinter *> &reports, const QString &fileName,
                              const TJobProgress &progress) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
  {
    // The block destroys the writer before the commit, once Print has ended the painter and so
    // completed the PDF. An exception skips the commit, and the save file then discards what was
    // written and leaves an existing file as it was.
    QPdfWriter writer(&file);
    if (!reports.empty()) {
      writer.setTitle(reports.front()->FDoc.Title);
      writer.setCreator(reports.front()->FDoc.Creator);
    }
    SetUpDevice(writer);
    Print(reports, writer, progress);
  }
  if (!file.commit())
    throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

}  // namespace vantrel
