#include "reports/WorkbookExport.h"

#include <xlsxwriter.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vantrel {

namespace {

constexpr int MaxCellChars = 32767;  // longer texts are cut: the format holds no more
constexpr lxw_row_t RowLimit = LXW_ROW_MAX;

std::runtime_error Failure(const QString &text) {
  return std::runtime_error(text.toStdString());
}

// Characters of a UTF-8 text (bytes that do not continue a character).
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first max characters of a UTF-8 text.
std::string_view CutChars(std::string_view s, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max) return s.substr(0, i);
  return s;
}

// A workbook under a temporary name beside the target, renamed over it by Commit.
class TWorkbookFile {
 public:
  explicit TWorkbookFile(const QString &fileName) : FTarget(fileName) {
    const QFileInfo target(fileName);
    if (target.fileName().isEmpty()) throw Failure(QStringLiteral("no file name given"));
    FTemp.setFileTemplate(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!FTemp.open())
      throw Failure(QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), FTemp.errorString()));
    FTemp.close();  // the name stays reserved; the library writes the file when the workbook closes
    FPath = QFile::encodeName(FTemp.fileName()).toStdString();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;  // sheets of a million rows pass 4 GB uncompressed
    FBook = workbook_new_opt(FPath.c_str(), &options);
    if (!FBook) throw Failure(QStringLiteral("cannot start the workbook %1").arg(fileName));
  }
  ~TWorkbookFile() {
    // Abandoned (failed or cancelled): freed without assembling a file; the
    // reserved temporary name goes with FTemp.
    if (FBook) lxw_workbook_free(FBook);
  }
  lxw_workbook *Book() const { return FBook; }
  lxw_format *Format(bool bold, bool border, bool centred, bool text = false) {
    lxw_format *f = workbook_add_format(FBook);
    format_set_font_name(f, "Calibri");
    format_set_font_size(f, 13);
    if (bold) format_set_bold(f);
    if (border) format_set_border(f, LXW_BORDER_THIN);
    if (centred) {
      format_set_align(f, LXW_ALIGN_CENTER);
      format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }
    if (text) format_set_num_format(f, "@");
    return f;
  }
  void Commit() {
    errno = 0;
    const lxw_error closed = workbook_close(FBook);
    FBook = nullptr;
    if (closed != LXW_NO_ERROR)
      throw Failure(QStringLiteral("cannot write %1: %2%3")
                        .arg(FTarget, QString::fromUtf8(lxw_strerror(closed)),
                             errno ? " (" + QString::fromLocal8Bit(std::strerror(errno)) + ")" : QString()));
    // The temporary file is private to its owner: the workbook gets the old
    // file's permissions, or those of a new document.
    const QFileInfo old(FTarget);
    FTemp.setPermissions(old.exists() ? old.permissions()
                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
    if (std::rename(FPath.c_str(), QFile::encodeName(FTarget).constData()) != 0)
      throw Failure(QStringLiteral("cannot write %1: %2").arg(FTarget, QString::fromLocal8Bit(std::strerror(errno))));
    FTemp.setAutoRemove(false);
  }

 private:
  QString FTarget;
  QTemporaryFile FTemp;
  std::string FPath;
  lxw_workbook *FBook = nullptr;
};

// One sheet being written row by row, keeping each column's longest text.
class TSheetWriter {
 public:
  TSheetWriter(lxw_workbook *book, const QString &name) {
    const std::string utf8 = name.toStdString();
    FSheet = workbook_add_worksheet(book, utf8.c_str());
    if (!FSheet) throw Failure(QStringLiteral("cannot add the sheet %1").arg(name));
  }
  ~TSheetWriter() { FitColumns(); }
  lxw_worksheet *Sheet() const { return FSheet; }

  void Write(lxw_row_t row, lxw_col_t col, std::string_view text, lxw_format *format) {
    if (text.size() > MaxCellChars) text = CutChars(text, MaxCellChars);
    FBuffer.assign(text.data(), text.size());
    const lxw_error e = text.empty() ? worksheet_write_blank(FSheet, row, col, format)
                                     : worksheet_write_string(FSheet, row, col, FBuffer.c_str(), format);
    if (e != LXW_NO_ERROR) throw Failure(QString::fromUtf8(lxw_strerror(e)));
    if (col >= FWidths.size()) FWidths.resize(col + 1u, 0);
    FWidths[col] = std::max(FWidths[col], text.size() < 64 ? CharCount(text) : CharCount(CutChars(text, 255)));
  }
  void Write(lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *format) {
    Write(row, col, std::string_view(text.toStdString()), format);
  }

 private:
  void FitColumns() {
    // The font is larger than the sheet's default one: widths scaled to match.
    for (size_t c = 0; c < FWidths.size(); ++c)
      if (FWidths[c])
        worksheet_set_column(FSheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             std::min(255.0, 1.2 * static_cast<double>(FWidths[c]) + 2), nullptr);
  }
  lxw_worksheet *FSheet;
  std::vector<size_t> FWidths;
  std::string FBuffer;  // the library wants terminated strings
};

// Writes a grid's titles at row first and its rows below, from sheet column 0,
// the row-number column left out; rows past the sheet's end go on in new
// sheets named after name (their titles on row 1). Returns the rows written.
struct TGridFormats {
  lxw_format *title, *cell;
};
void WriteGrid(TWorkbookFile &file, std::unique_ptr<TSheetWriter> &sheet, TSheetNames &names, const QString &name,
               const TShownGrid &grid, lxw_row_t first, TGridFormats formats, const TJobProgress &progress,
               int64_t &done, int64_t total) {
  const int skip = grid.Numbered() ? 1 : 0;
  const int cols = grid.ColumnCount() - skip;
  auto titles = [&](lxw_row_t row) {
    for (int c = 0; c < cols; ++c) sheet->Write(row, static_cast<lxw_col_t>(c), grid.Title(c + skip), formats.title);
  };
  titles(first);
  lxw_row_t row = first + 1;
  TRowTexts texts;
  for (int r = 0; r < grid.RowCount(); ++r) {
    if (row >= RowLimit) {
      sheet = std::make_unique<TSheetWriter>(file.Book(), names.Add(name));
      titles(0);
      row = 1;
    }
    grid.Row(r, texts);
    for (int c = 0; c < cols && c + skip < static_cast<int>(texts.Cells.size()); ++c)
      sheet->Write(row, static_cast<lxw_col_t>(c), texts.Cells[static_cast<size_t>(c + skip)], formats.cell);
    ++row;
    if (++done % 4096 == 0) StepProgress(progress, done, total);
  }
}

}  // namespace

QString TSheetNames::Add(const QString &wanted) {
  QString base;
  for (const QChar c : wanted)
    if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20) base += c;
  while (base.startsWith('\'')) base.remove(0, 1);
  while (base.endsWith('\'')) base.chop(1);
  base = base.trimmed();
  if (base.isEmpty()) base = QStringLiteral("Sheet");
  auto fit = [](const QString &text, int max) {
    // Counted in characters as the format counts them (a surrogate pair is one).
    QString out;
    int n = 0;
    for (int i = 0; i < text.size() && n < max; ++i, ++n) {
      out += text[i];
      if (text[i].isHighSurrogate() && i + 1 < text.size()) out += text[++i];
    }
    return out;
  };
  static const QSet<QString> reserved{QStringLiteral("chart"), QStringLiteral("history")};
  QString name = fit(base, LXW_SHEETNAME_MAX);
  for (int k = 2; FTaken.contains(name.toLower()) || reserved.contains(name.toLower()); ++k) {
    const QString suffix = QStringLiteral(" (%1)").arg(k);
    name = fit(base, LXW_SHEETNAME_MAX - static_cast<int>(suffix.size())).trimmed() + suffix;
  }
  FTaken.insert(name.toLower());
  return name;
}

void ExportReportsToWorkbook(const std::vector<TReportSheet> &sheets, const TSheetLabels &labels, const QImage &chart,
                             const QString &fileName, const TJobProgress &progress) {
  TWorkbookFile file(fileName);
  lxw_format *bold = file.Format(true, false, false);
  const TGridFormats summary{file.Format(true, true, false), file.Format(false, true, false)};
  const TGridFormats main{file.Format(true, true, false), file.Format(false, true, false)};
  TSheetNames names;
  int64_t total = 0, done = 0;
  for (const TReportSheet &s : sheets) total += s.Main ? s.Main->RowCount() : 0;
  for (const TReportSheet &s : sheets) {
    auto sheet = std::make_unique<TSheetWriter>(file.Book(), names.Add(s.Caption));
    sheet->Write(0, 0, s.Title, bold);
    sheet->Write(0, 1, labels.Start, bold);
    sheet->Write(0, 2, s.Start, bold);
    sheet->Write(0, 3, labels.Vehicle, bold);
    sheet->Write(0, 4, s.Vehicle, bold);
    sheet->Write(1, 1, labels.End, bold);
    sheet->Write(1, 2, s.End, bold);
    sheet->Write(1, 3, labels.Driver, bold);
    sheet->Write(1, 4, s.Driver, bold);
    lxw_row_t first = 2;
    if (!s.Summary.empty()) {
      // The summary block takes 13 rows whatever its length, as the main grid starts on row 16.
      for (size_t r = 0; r < s.Summary.size() && r < 12; ++r)
        for (int c = 0; c < s.Summary[r].size(); ++c)
          sheet->Write(static_cast<lxw_row_t>(2 + r), static_cast<lxw_col_t>(c), s.Summary[r][c],
                       c == 0 ? summary.title : summary.cell);
      first = 15;
    }
    if (s.Main) WriteGrid(file, sheet, names, s.Caption, *s.Main, first, main, progress, done, total);
  }
  QByteArray png;
  if (!chart.isNull()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!chart.save(&buffer, "PNG")) throw Failure(QStringLiteral("cannot encode the chart picture"));
    lxw_worksheet *sheet = workbook_add_worksheet(file.Book(), "Chart");
    const lxw_error e = worksheet_insert_image_buffer(
        sheet, 0, 0, reinterpret_cast<const unsigned char *>(png.constData()), static_cast<size_t>(png.size()));
    if (e != LXW_NO_ERROR) throw Failure(QString::fromUtf8(lxw_strerror(e)));
  }
  StepProgress(progress, total, total);
  file.Commit();
}

void ExportGridToWorkbook(const TShownGrid &grid, const QString &title, const QString &fileName,
                          const QStringList &headers, const TJobProgress &progress) {
  TWorkbookFile file(fileName);
  lxw_format *text = file.Format(false, false, false, true);
  const TGridFormats formats{file.Format(true, true, true), file.Format(false, true, true)};
  TSheetNames names;
  auto sheet = std::make_unique<TSheetWriter>(file.Book(), names.Add(title));
  // A1, A2, B1, B2 in row order, as the sheet is written row by row.
  sheet->Write(0, 0, headers.value(0), text);
  sheet->Write(0, 1, headers.value(2), text);
  sheet->Write(1, 0, headers.value(1), text);
  sheet->Write(1, 1, headers.value(3), text);
  int64_t done = 0;
  const int64_t total = grid.RowCount();
  WriteGrid(file, sheet, names, title, grid, 2, formats, progress, done, total);
  StepProgress(progress, total, total);
  sheet.reset();
  file.Commit();
}

}  // namespace vantrel
