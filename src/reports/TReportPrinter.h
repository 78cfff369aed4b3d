#pragma once
// The printed report: a pagination step that measures the columns from a
// sample of rows, splits wide grids into column bands continued on following
// pages and counts the pages by arithmetic, so it costs the same at any size;
// then each page painted on demand. Tables are laid out by column position
// (empty or repeated titles stay separate columns). The same pages go to the
// preview, the printer and PDF files.
//
// Page: A4 landscape, 10 mm margins. The first page opens with the title at the
// left and two stacks of header lines in the middle and at the right; every
// page ends with "Page k/N" at the left and the print date and time at the right.
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/ShownGrid.h"
#include "reports/TExportJob.h"

class QPainter;
class QPagedPaintDevice;

namespace vantrel {

struct TPrintSection {
  TShownGridPtr Grid;
  bool Titles = true;  // the title row, repeated on every page of the section
};

struct TPrintDocument {
  QString Title;
  QStringList Middle, Right;            // header lines of the first page
  std::vector<TPrintSection> Sections;  // each starts on a page of its own
  bool RightToLeft = false;             // columns read from the right
  QString Creator;                      // the PDF's creator (the title is its title)
};

class TReportPrinter {
 public:
  // Painting units: 1/720 inch, the origin at the printable area's top-left.
  static constexpr double UnitsPerInch = 720;
  static constexpr double UnitsPerMm = UnitsPerInch / 25.4;

  explicit TReportPrinter(TPrintDocument document, QDateTime printed = QDateTime::currentDateTime());
  int PageCount() const { return FPageCount; }
  // Width and height of the printable area in painting units.
  static double PageWidth();
  static double PageHeight();
  // Paints page (0-based); the painter's coordinates are painting units.
  void PaintPage(QPainter &painter, int page) const;
  const TPrintDocument &Document() const { return FDoc; }

  // Prints every page on device (a printer or PDF writer set up by SetUpDevice).
  void Print(QPagedPaintDevice &device, const TJobProgress &progress = {}) const { Print({this}, device, progress); }
  // Several reports one after another, each numbering its own pages.
  static void Print(const std::vector<const TReportPrinter *> &reports, QPagedPaintDevice &device,
                    const TJobProgress &progress = {});
  // A4 landscape with 10 mm margins.
  static void SetUpDevice(QPagedPaintDevice &device);
  // Writes a PDF file through a temporary file renamed when complete; throws
  // std::runtime_error saying why it failed.
  void WritePdf(const QString &fileName, const TJobProgress &progress = {}) const {
    WritePdf({this}, fileName, progress);
  }
  static void WritePdf(const std::vector<const TReportPrinter *> &reports, const QString &fileName,
                       const TJobProgress &progress = {});

 private:
  struct TBand {
    std::vector<int> Columns;  // grid columns of the band, the repeated ones first
  };
  struct TSectionLayout {
    std::vector<double> Widths;  // per grid column
    std::vector<TBand> Bands;
    int FirstRows = 1, Rows = 1;  // rows on the section's first page and on the others
    int Chunks = 1;               // pages of rows (each printed once per band)
    int FirstPage = 0;
  };
  void Layout();
  void PaintHeader(QPainter &p) const;
  void PaintFooter(QPainter &p, int page) const;
  double HeaderHeight() const;

  TPrintDocument FDoc;
  QString FPrinted;
  QFont FCellFont, FTitleRowFont, FTitleFont, FHeaderFont;
  double FRowHeight = 0, FFooterHeight = 0;
  std::vector<TSectionLayout> FLayouts;
  int FPageCount = 0;
};

}  // namespace vantrel
