/*
 * Saves report tabs to a zip archive and builds them again from one. When saving, SaveBackup only
 * registers the entries; their text is produced while zip_close runs, as ReadEntrySource pulls
 * pieces from TEntryText objects. When loading, LoadBackup first checks the archive's list of
 * entries, then for each tab parses the small entries, spools the main grid to a temporary file
 * and passes the results to BuildTab. Both directions add to a local done counter and call tick,
 * which ends the work with EJobCancelled when the caller's progress function returns false.
 * Content that breaks the format ends in Refuse, whose EBackupRefused differs from the
 * runtime_error of a failing disk.
 */
#include "reports/ReportBackup.h"

#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "options/TAPPlanguages.h"
#include "reports/GridText.h"
#include "reports/ReportSheets.h"
#include "reports/SearchChoices.h"
#include "reports/TDataPager.h"

namespace vantrel {

namespace {

constexpr int OnOffFileColumns = 16;  // the filter columns 20 and 21 are not saved
// Width of the rebuilt on/off grid: columns 0 to 15 come from the file, 16 to 19 stay empty, and
// BuildTab derives 20 and 21.
constexpr int OnOffGridColumns = 22;
// Caps checked before anything is allocated for an entry.
constexpr uint64_t MainEntryCap = uint64_t(1) << 30;   // decompressed bytes of a main grid
constexpr uint64_t SmallEntryCap = uint64_t(4) << 20;  // summary, info and description
constexpr int64_t MaxColumns = 1024;
// At four entries per tab, LoadBackup refuses an archive with more than 4000 entries before it
// builds its tables.
constexpr int64_t MaxTabs = 1000;
// Also fits an int, which TSpooledGrid::Rows returns.
constexpr int64_t MaxRows = 100000000;
// Fast deflate: the main grid of a million records is ~150 MB of text, and
// a higher level costs several times the time for a few percent of size.
constexpr zip_uint32_t CompressionLevel = 1;

// The order matters: the values index the prefixes in EntryName, the entries array in SaveBackup
// and the per-tab arrays in LoadBackup. ekKinds is the count and must stay last.
enum TEntryKind { ekMain, ekSummary, ekInfo, ekIni, ekKinds };

// Saving and loading both take names from here, so they agree. For tab 2, ekMain gives "strs2" and
// ekIni gives "ini2.ini".
QString EntryName(TEntryKind kind, int tab) {
  static const char *const prefixes[] = {"strs", "ostrs", "istrs", "ini"};
  return prefixes[kind] + QString::number(tab) + (kind == ekIni ? QStringLiteral(".ini") : QString());
}

// Discarding drops pending changes without writing them, so an exception in SaveBackup leaves the
// target alone. After a successful zip_close the archive is already freed, and the pointer must be
// released instead.
struct TZipCloser {
  void operator()(zip_t *za) const { zip_discard(za); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;
struct TZipFileCloser {
  void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using TZipFilePtr = std::unique_ptr<zip_file_t, TZipFileCloser>;

// Being noreturn, it lets callers use a value right after checking it, as ParseDescription does
// with *model.
[[noreturn]] void Refuse(const QString &why) {
  throw EBackupRefused(why.toStdString());
}

// --- writing -------------------------------------------------------------------------------

// One entry's text, produced in pieces while the archive is written.
class TEntryText {
 public:
  virtual ~TEntryText() = default;
  // Must be called before the first Fill, and after it Fill has to give the whole text from the
  // beginning again, because it answers each opening of the source.
  virtual void Restart() = 0;
  // Appends the next piece; false once the text is complete.
  virtual bool Fill(std::string &out) = 0;
};

class TFixedText : public TEntryText {
 public:
  explicit TFixedText(std::string text) : FText(std::move(text)) {}
  void Restart() override { FDone = false; }
  // Returns false in the same call that delivers the text. ReadEntrySource still hands out what is
  // in its buffer before it looks at that result.
  bool Fill(std::string &out) override {
    if (!FDone) out += FText;
    FDone = true;
    return false;
  }

 private:
  std::string FText;
  bool FDone = false;
};

// A result grid column by column, straight from its table: one cursor per row
// walks the row's stored cells, so every byte is visited once.
class TMainGridText : public TEntryText {
 public:
  // The grid, counter and tick are held by reference, so they must outlive the writing of the
  // archive. FRows is one more than the data rows because row 0 of every column is its title.
  TMainGridText(const TResultGrid &grid, int cols, int64_t &cellsDone, const std::function<bool()> &tick)
      : FGrid(grid), FCols(cols), FRows(1 + grid.DataRowCount()), FDone(cellsDone), FTick(tick) {
    for (int c = 0; c < cols; ++c) FTitles.push_back(grid.Title(c).toUtf8().toStdString());
  }
  // Multiplied in 64 bits: 30 columns of 100,000,000 rows are 3,000,000,000 cells, more than an
  // int holds.
  int64_t Cells() const { return int64_t(FCols) * FRows; }
  void Restart() override {
    // -1 means that the two count lines are still to be written. FOffsets at 0 puts each data row
    // at its first stored cell.
    FCol = -1;
    FOffsets.assign(static_cast<size_t>(FRows - 1), 0);
  }
  bool Fill(std::string &out) override {
    if (FCol < 0) {
      out += std::to_string(FCols) + "\r\n" + std::to_string(FRows) + "\r\n";
      FCol = 0;
      FRow = 0;
    }
    // A piece ends at the first cell boundary at or past 64 KiB, so one long cell can make it
    // larger.
    const size_t stop = out.size() + (1 << 16);
    int64_t cells = 0;
    while (FCol < FCols && out.size() < stop) {
      if (FRow == 0) {
        AppendGridCell(out, FTitles[static_cast<size_t>(FCol)]);
      } else {
        const std::string_view blob = FGrid.Rows.RowBytes(FGrid.DataRow(FRow - 1));
        uint32_t &at = FOffsets[static_cast<size_t>(FRow - 1)];
        std::string_view cell;
        // Stored cells are separated by zero bytes. With the four bytes "ab\0c", the first column
        // takes "ab" and moves the offset to 3; the second takes "c" and moves it to 5. That is
        // beyond the size, so the remaining columns of this row are written as empty cells.
        if (at <= blob.size()) {
          const char *p = blob.data() + at;
          const void *z = std::memchr(p, '\0', blob.size() - at);
          const size_t len = z ? static_cast<size_t>(static_cast<const char *>(z) - p) : blob.size() - at;
          cell = {p, len};
          at += static_cast<uint32_t>(len + 1);
        }
        AppendGridCell(out, cell);
      }
      ++cells;
      if (++FRow == FRows) {
        FRow = 0;
        ++FCol;
      }
    }
    FDone += cells;
    // Cancelling is checked once per piece, not per cell. ReadEntrySource catches the exception,
    // so it does not travel through libzip's C code.
    if (!FTick()) throw EJobCancelled();
    return FCol < FCols;
  }

 private:
  const TResultGrid &FGrid;
  const int FCols;
  const int FRows;
  int64_t &FDone;
  const std::function<bool()> &FTick;
  std::vector<std::string> FTitles;
  std::vector<uint32_t> FOffsets;  // next cell of each data row in its stored bytes
  int FCol = -1, FRow = 0;
};

// The state libzip reads an entry through.
struct TEntrySource {
  std::unique_ptr<TEntryText> Text;
  std::string Buffer;
  size_t Pos = 0;
  bool More = true;
  // libzip passes back only an error code, so the real reason is kept here and in Failure for
  // SaveBackup to look up once zip_close has failed.
  bool Cancelled = false;
  std::string Failure;
  zip_error_t Error;
};

// The callback libzip drives for each entry: open, read until 0 bytes come back, close. A return
// of -1 reports failure, and the details are then fetched with ZIP_SOURCE_ERROR.
zip_int64_t ReadEntrySource(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto *s = static_cast<TEntrySource *>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s->Text->Restart();
      s->Buffer.clear();
      s->Pos = 0;
      s->More = true;
      return 0;
    case ZIP_SOURCE_READ: {
      try {
        // Loops because Fill may append nothing and still have more to come. Returning 0 at that
        // point would tell libzip that the entry ends here.
        while (s->Pos == s->Buffer.size() && s->More) {
          s->Buffer.clear();
          s->Pos = 0;
          s->More = s->Text->Fill(s->Buffer);
        }
      } catch (const EJobCancelled &) {
        s->Cancelled = true;
        zip_error_set(&s->Error, ZIP_ER_CANCELLED, 0);
        return -1;
      } catch (const std::exception &e) {
        s->Failure = e.what();
        zip_error_set(&s->Error, ZIP_ER_INTERNAL, 0);
        return -1;
      }
      // libzip may ask for less than the buffer holds. Pos keeps the rest for the next read, and
      // Fill runs again only once the buffer is used up.
      const size_t n = std::min<size_t>(len, s->Buffer.size() - s->Pos);
      std::memcpy(data, s->Buffer.data() + s->Pos, n);
      s->Pos += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto *st = static_cast<zip_stat_t *>(data);
      // Only the time is marked valid. The size is left unset because the length of the text is
      // not known until it has been produced.
      zip_stat_init(st);
      st->mtime = std::time(nullptr);
      st->valid |= ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->Error, data, len);
    case ZIP_SOURCE_FREE:
      // Nothing is freed here: the sources vector in SaveBackup owns the state.
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Seeking is not listed, so libzip has to read the entry from start to end, the only way
      // Fill can deliver it. The -1 ends the argument list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

std::string DescriptionText(const TReportTab &tab) {
  // The info grid's type code keeps which of the model's codes the tracker has;
  // a loaded file's info grid may hold anything, so it is used only when it names the tab's model.
  QString type = tab.Info.size() > 5 && tab.Info[5].size() > 1 ? tab.Info[5][1] : QString();
  // An empty or unknown code gives no model and so differs from the tab's model too. The model's
  // first code is written then, since ParseDescription refuses an entry whose type it cannot map.
  if (ModelOfTType(type) != tab.Model) type = TypeCodes(tab.Model).first();
  std::string text = "[report]\r\n";
  auto key = [&](const char *name, const QString &value) {
    text += name;
    text += '=';
    // Values go through the same cell encoding as grid text, which also ends the line.
    // ParseDescription undoes it with DecodeGridLine.
    AppendGridCell(text, value.toUtf8().toStdString());
  };
  key("driver_vehicle", tab.Caption);
  key("report", QString::number(tab.ReportIndex));
  key("type", type);
  key("ID", tab.Unit);
  return text;
}

// --- reading -------------------------------------------------------------------------------

// Reads one entry in pieces, refusing more bytes than its cap.
class TEntryReader {
 public:
  TEntryReader(zip_t *za, zip_uint64_t index, const QString &name, uint64_t cap) : FName(name), FCap(cap) {
    FFile.reset(zip_fopen_index(za, index, 0));
    if (!FFile) Refuse(QStringLiteral("entry %1 cannot be read: %2").arg(name, zip_strerror(za)));
  }
  // The next piece (empty at the end).
  std::string_view Next() {
    const zip_int64_t n = zip_fread(FFile.get(), FBuffer, sizeof FBuffer);
    if (n < 0) Refuse(QStringLiteral("entry %1 is damaged: %2").arg(FName, zip_file_strerror(FFile.get())));
    // Counts the bytes that really come out of decompression, so the cap also holds when the
    // archive states a smaller size for the entry.
    FTotal += static_cast<uint64_t>(n);
    if (FTotal > FCap) Refuse(QStringLiteral("entry %1 is larger than %2 bytes").arg(FName).arg(FCap));
    return {FBuffer, static_cast<size_t>(n)};
  }
  std::string ReadAll() {
    std::string all;
    for (std::string_view piece = Next(); !piece.empty(); piece = Next()) all += piece;
    return all;
  }

 private:
  TZipFilePtr FFile;
  QString FName;
  uint64_t FCap;
  uint64_t FTotal = 0;
  char FBuffer[1 << 16];
};

// A count line: a whole number without sign or spaces, at least min.
int64_t ParseCount(std::string_view line, int64_t min, const QString &what) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  int64_t v = 0;
  // Ten digits at most: the largest value, 9,999,999,999, fits in 64 bits, so the loop below
  // cannot overflow.
  if (line.empty() || line.size() > 10) Refuse(what + " is not a whole number");
  for (const char ch : line) {
    if (ch < '0' || ch > '9') Refuse(what + " is not a whole number");
    v = v * 10 + (ch - '0');
  }
  if (v < min) Refuse(what + QStringLiteral(" is below %1").arg(min));
  return v;
}

// Checks the counts of a grid entry against what its bytes can hold (every
// cell takes a line of at least one byte) before anything is allocated.
void CheckCounts(int64_t cols, int64_t rows, uint64_t bytes, const QString &name) {
  if (cols > MaxColumns) Refuse(QStringLiteral("entry %1 has more than %2 columns").arg(name).arg(MaxColumns));
  if (rows > MaxRows) Refuse(QStringLiteral("entry %1 has more than %2 rows").arg(name).arg(MaxRows));
  int64_t cells = 0;
  // A grid of 3 columns and 1000 rows needs at least 3000 bytes, so a 2000-byte entry claiming it
  // is refused. The callers' sizes are already capped, which also limits what is reserved from
  // these counts.
  if (__builtin_mul_overflow(cols, rows, &cells) || static_cast<uint64_t>(cells) > bytes)
    Refuse(QStringLiteral("entry %1 cannot hold %2 x %3 cells").arg(name).arg(cols).arg(rows));
}

// A small grid entry (summary, info) read whole: rows of cells.
std::vector<QStringList> ParseSmallGrid(const std::string &text, const QString &name) {
  TLineCursor lines(text);
  std::string_view line;
  if (!lines.Next(line)) Refuse("entry " + name + " is empty");
  const int64_t cols = ParseCount(line, 1, "the column count of " + name);
  if (!lines.Next(line)) Refuse("entry " + name + " has no row count");
  const int64_t rows = ParseCount(line, 1, "the row count of " + name);
  CheckCounts(cols, rows, text.size(), name);
  std::vector<QStringList> grid(static_cast<size_t>(rows), QStringList(cols));
  std::string scratch;
  for (int64_t c = 0; c < cols; ++c)
    for (int64_t r = 0; r < rows; ++r) {
      if (!lines.Next(line)) Refuse("entry " + name + " has fewer lines than its counts");
      const std::string_view cell = DecodeGridLine(line, scratch);
      grid[static_cast<size_t>(r)][c] = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
    }
  return grid;
}

struct TDescription {
  QString Caption, Type, Unit;
  // Index into ReportList(Model); 0 is the historical report.
  int Report = 0;
  TTrackerModel Model = TTrackerModel::ZR;
};

TDescription ParseDescription(const std::string &text, const QString &name) {
  std::map<QString, QString> keys;
  bool inReport = false;
  TLineCursor lines(text);
  std::string scratch;
  for (std::string_view raw; lines.Next(raw);) {
    const QString line = [&] {
      const std::string_view l = DecodeGridLine(raw, scratch);
      return QString::fromUtf8(l.data(), static_cast<qsizetype>(l.size())).trimmed();
    }();
    if (line.startsWith('[')) {
      // Any other section header switches reading off, so keys outside [report] are ignored.
      inReport = line.compare(QLatin1String("[report]"), Qt::CaseInsensitive) == 0;
    } else if (const qsizetype eq = line.indexOf('='); inReport && eq > 0) {
      // Keys are lower-cased, so the saved "ID" is found as "id". The first of two equal keys
      // wins, because emplace does not replace. Only the first '=' splits, so "driver_vehicle=A=B"
      // keeps "A=B" as its value.
      keys.emplace(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
  }
  auto value = [&](const char *key) {
    const auto it = keys.find(QString::fromLatin1(key));
    // A missing key is refused, but an empty value passes here; the type, report and unit have
    // their own checks below.
    if (it == keys.end()) Refuse(QStringLiteral("entry %1 has no %2").arg(name, key));
    return it->second;
  };
  TDescription d;
  d.Caption = value("driver_vehicle");
  d.Type = value("type");
  const auto model = ModelOfTType(d.Type);
  if (!model) Refuse(QStringLiteral("entry %1 names an unknown tracker type").arg(name));
  d.Model = *model;
  // Checked after the model, because the number of reports depends on it. toInt would accept a
  // leading sign, so signs are refused separately.
  const QString report = value("report");
  bool ok = false;
  d.Report = report.toInt(&ok);
  if (!ok || report.startsWith('+') || report.startsWith('-') || d.Report < 0 ||
      d.Report >= static_cast<int>(ReportList(d.Model).size()))
    Refuse(QStringLiteral("entry %1 names a report this tracker type does not have").arg(name));
  d.Unit = value("id");
  // The unit names the tab and is looked up in the account data.
  static const QRegularExpression unit(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
  if (!unit.match(d.Unit).hasMatch()) Refuse(QStringLiteral("entry %1 has an invalid unit id").arg(name));
  return d;
}

// A main grid entry: decompressed once into a temporary file while its lines
// are counted and each column's first line noted; the rows are then put
// together from one read cursor per column.
class TSpooledGrid {
 public:
  TSpooledGrid(zip_t *za, zip_uint64_t index, const QString &name, uint64_t declared, int64_t &done,
               const std::function<bool()> &tick)
      : FName(name), FFile(QDir::tempPath() + "/vantrel-backup-XXXXXX") {
    if (!FFile.open()) throw std::runtime_error("cannot make a temporary file: " + FFile.errorString().toStdString());
    TEntryReader reader(za, index, name, MainEntryCap);
    std::string head;  // the two count lines
    // offset is the number of bytes before the current piece and lines the number of line ends so
    // far. Both carry over between pieces, as a line may be split across two of them.
    uint64_t offset = 0, lines = 0;
    bool counted = false;
    for (std::string_view piece = reader.Next(); !piece.empty(); piece = reader.Next()) {
      if (FFile.write(piece.data(), static_cast<qint64>(piece.size())) != static_cast<qint64>(piece.size()))
        throw std::runtime_error("cannot write a temporary file: " + FFile.errorString().toStdString());
      for (size_t at = 0;;) {
        const void *nl = std::memchr(piece.data() + at, '\n', piece.size() - at);
        if (!counted)
          head.append(
              piece.data() + at,
              nl ? static_cast<size_t>(static_cast<const char *>(nl) - (piece.data() + at)) + 1 : piece.size() - at);
        if (!nl) break;
        at = static_cast<size_t>(static_cast<const char *>(nl) - piece.data()) + 1;
        ++lines;
        if (!counted && lines == 2) {
          const size_t first = head.find('\n');
          FCols = ParseCount(std::string_view(head).substr(0, first), 1, "the column count of " + name);
          // For the head "3\r\n5\r\n", first is 2, so the column count is read from "3\r" and the
          // row count from "5\r". ParseCount drops the '\r'.
          FRows = ParseCount(std::string_view(head).substr(first + 1, head.size() - first - 2), 1,
                             "the row count of " + name);
          CheckCounts(FCols, FRows, declared, name);
          FStarts.reserve(static_cast<size_t>(FCols));
          counted = true;
        }
        // Column c starts right after line end number 2 + c * FRows. With 3 columns of 5 rows the
        // starts are noted after line ends 2, 7 and 12.
        if (counted && static_cast<int64_t>(FStarts.size()) < FCols &&
            lines == 2 + static_cast<uint64_t>(FStarts.size()) * static_cast<uint64_t>(FRows))
          FStarts.push_back(offset + at);
      }
      // Two valid count lines take at most 24 bytes. Giving up here keeps head from growing with
      // an entry that has no line ends.
      if (!counted && head.size() > 64) Refuse("entry " + name + " does not start with its counts");
      offset += piece.size();
      // First half of the main grid's progress; EachRow adds the second as it reads the lines
      // back.
      done += static_cast<int64_t>(piece.size());
      if (!tick()) throw EJobCancelled();
    }
    FSize = offset;
    if (!counted) Refuse("entry " + name + " does not start with its counts");
    // The bytes are read back through the file handle, which does not see what is still in QFile's
    // write buffer.
    if (!FFile.flush()) throw std::runtime_error("cannot write a temporary file: " + FFile.errorString().toStdString());
    // The last line may lack its line end.
    const bool openLine = offset > 0 && [&] {
      char last = 0;
      return ::pread(FFile.handle(), &last, 1, static_cast<off_t>(offset - 1)) == 1 && last != '\n';
    }();
    // A grid of 3 columns and 5 rows needs 2 + 15 = 17 lines, and an unfinished last line counts
    // as one. Extra lines are accepted.
    if (lines + openLine < 2 + static_cast<uint64_t>(FCols * FRows) || static_cast<int64_t>(FStarts.size()) < FCols)
      Refuse("entry " + name + " has fewer lines than its counts");
  }
  int Cols() const { return static_cast<int>(FCols); }
  int Rows() const { return static_cast<int>(FRows); }

  // Calls row(cells) for every row in order (views valid during the call only).
  template <typename RowFn>
  void EachRow(int64_t &done, const std::function<bool()> &tick, RowFn &&row) {
    // Buffers shrink with the column count: a wide grid costs no more memory.
    const size_t buffer = std::clamp<size_t>((size_t(16) << 20) / static_cast<size_t>(FCols), 4096, 1 << 16);
    // The cursors share one file handle, each starting at its own column and moving one line per
    // row. With 20 columns each gets a buffer of 65,536 bytes, with 1024 columns 16,384.
    std::vector<TFileLineCursor> cursors;
    cursors.reserve(static_cast<size_t>(FCols));
    for (const uint64_t start : FStarts) cursors.emplace_back(FFile.handle(), start, FSize, buffer);
    // One scratch string per column, because all decoded cells of a row must stay valid together
    // until row returns.
    std::vector<std::string> scratch(static_cast<size_t>(FCols));
    std::vector<std::string_view> cells(static_cast<size_t>(FCols));
    for (int64_t r = 0; r < FRows; ++r) {
      for (size_t c = 0; c < cells.size(); ++c) {
        std::string_view line;
        if (!cursors[c].Next(line)) Refuse("entry " + FName + " has fewer lines than its counts");
        // The added 1 stands for the line end, so that the bytes counted here come close to those
        // counted while spooling.
        done += static_cast<int64_t>(line.size()) + 1;
        cells[c] = DecodeGridLine(line, scratch[c]);
      }
      row(cells);
      // Progress is reported after every 4096 rows, the first time at r = 4095.
      if ((r & 4095) == 4095 && !tick()) throw EJobCancelled();
    }
  }

 private:
  QString FName;
  QTemporaryFile FFile;
  // FRows includes the title line, so the data rows are FRows - 1. ParseCount guarantees that both
  // are at least 1.
  int64_t FCols = 0, FRows = 0;
  uint64_t FSize = 0;
  std::vector<uint64_t> FStarts;  // byte offset of each column's first line
};

TReportTab BuildTab(const TDescription &d, TSpooledGrid &main, std::vector<QStringList> summary,
                    std::vector<QStringList> info, const TLangText &lang, int64_t &done,
                    const std::function<bool()> &tick) {
  TReportTab tab;
  tab.Caption = d.Caption;
  tab.Unit = d.Unit;
  tab.ReportIndex = d.Report;
  tab.Model = d.Model;
  tab.Summary = std::move(summary);
  tab.Info = std::move(info);
  const TColumnDefs defs = BuildColumnDefs(d.Model, lang);
  if (d.Report == 0) {
    // Main gets titles but no rows here; the file's rows go into Records. SaveBackup falls back to
    // Main only when a tab has no Records.
    tab.Main.Reset(HistoricalTitles(defs), defs.ColCount());
    tab.Records = std::make_shared<TResultGrid>();
    TResultGrid &records = *tab.Records;
    // Every column read, the hidden ones too, so each field keeps its column.
    records.Reset(HistoricalTitles(defs), std::max(main.Cols(), defs.ColCount()));
    records.Rows.Reserve(main.Rows() - 1);
    // The file's first row is skipped, since the titles are built anew in the current language.
    bool title = true;
    main.EachRow(done, tick, [&](const std::vector<std::string_view> &cells) {
      if (!title) records.Rows.AddRow(cells.data(), static_cast<int>(cells.size()));
      title = false;
    });
    tab.RecordsCount = records.DataRowCount();
    // A grid that held only its title line loads without a pager.
    tab.HasPager = tab.RecordsCount > 0;
    tab.LimitRecords = PagerSizes[0];
    tab.ToPage = PagerPageCount(tab.RecordsCount, tab.LimitRecords);
    return tab;
  }
  const TReportKind kind = ReportList(d.Model)[static_cast<size_t>(d.Report)];
  const TStateNames names = KindStateNames(kind, lang);
  SetOnOffLabels(tab, names, lang);
  // Titles start empty and are appended from the file's first row, at most 16 of them.
  tab.Main.Reset({}, OnOffGridColumns);
  // Converted once, so that each state cell can be compared as plain UTF-8 bytes.
  const std::string on = names.on.toUtf8().toStdString(), off = names.off.toUtf8().toStdString();
  std::vector<std::string_view> row(OnOffGridColumns);
  bool title = true;
  main.EachRow(done, tick, [&](const std::vector<std::string_view> &cells) {
    const size_t n = std::min<size_t>(cells.size(), OnOffFileColumns);
    if (title) {
      for (size_t c = 0; c < n; ++c)
        tab.Main.Titles << QString::fromUtf8(cells[c].data(), static_cast<qsizetype>(cells[c].size()));
      title = false;
      return;
    }
    // Clears the views left from the previous row, which are no longer valid. A file with fewer
    // than 16 columns then gives empty cells instead.
    std::fill(row.begin(), row.end(), std::string_view());
    std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n), row.begin());
    // The grid filter's columns: the duration in seconds and 1 on / 2 off.
    row[20] = row[4];
    // A row with the "on" word in column 1 and 90 in column 4 gets 90 in column 20 and 1 in column
    // 21. A word matching neither state leaves column 21 empty.
    row[21] = row[1] == on ? "1" : row[1] == off ? "2" : "";
    tab.Main.Rows.AddRow(row.data(), OnOffGridColumns);
  });
  return tab;
}

}  // namespace

QString BackupFileName(const QString &chosen) {
  // "trip" becomes "trip.obak" and "trip.zip" becomes "trip.zip.obak", while "trip.OBAK" stays as
  // it is.
  return chosen.endsWith(QLatin1String(".obak"), Qt::CaseInsensitive) ? chosen : chosen + ".obak";
}

QString DefaultBackupName(const QDateTime &now) {
  return ExportFileName(QStringLiteral("OperationData_"), now);
}

bool BackupHolds(const TReportTab &tab) {
  return !tab.Fleet;
}

// The tabs are read while zip_close runs, not when their entries are added, so they must stay
// alive and unchanged until this returns.
void SaveBackup(const std::vector<const TReportTab *> &tabs, const QString &path, const TBackupProgress &progress,
                const TLangText &lang) {
  if (tabs.empty()) throw std::runtime_error("there is no report to save");
  // All tabs are checked before the archive is opened, so one that cannot be held stops the save
  // before any writing starts.
  for (const TReportTab *tab : tabs)
    if (!BackupHolds(*tab)) {
      const TLangText text = lang ? lang : LangSnapshot(TAPPlanguages());
      throw std::runtime_error(text(u"messages_labels", u"fleetnobackup").toStdString());
    }
  int64_t done = 0, total = 0;
  // total is captured by reference and still grows in the loop below. tick first runs inside
  // zip_close, when the sum is complete.
  const std::function<bool()> tick = [&] { return !progress || progress(done, total); };
  // Declared before za so that it is destroyed after it: discarding the archive still calls
  // ReadEntrySource with these states. Holding them by pointer keeps their addresses fixed while
  // the vector grows.
  std::vector<std::unique_ptr<TEntrySource>> sources;
  auto source = [&](std::unique_ptr<TEntryText> text) {
    auto s = std::make_unique<TEntrySource>();
    s->Text = std::move(text);
    zip_error_init(&s->Error);
    sources.push_back(std::move(s));
    return sources.back().get();
  };
  int error = 0;
  // libzip writes a temporary file beside path and renames it over path on
  // success only; truncating means an existing file's content is not read.
  TZipPtr za(zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + why);
  }
  for (size_t i = 0; i < tabs.size(); ++i) {
    const TReportTab &tab = *tabs[i];
    const bool historical = tab.ReportIndex == 0;
    // A historical tab's records, or its empty title grid when it has none.
    const TResultGrid &grid = historical ? (tab.Records ? *tab.Records : tab.Main) : tab.Main;
    const int cols = historical ? grid.ColCount() : OnOffFileColumns;
    auto main = std::make_unique<TMainGridText>(grid, cols, done, tick);
    total += main->Cells();
    std::vector<QStringList> summary = tab.Summary;
    // The loader wants at least one column and one row, so a missing summary is written as a grid
    // of 2 by 2 empty cells.
    if (summary.empty()) summary.assign(2, QStringList{QString(), QString()});
    // Listed in the order of TEntryKind, because the loop below uses the index as the kind.
    TEntrySource *entries[ekKinds] = {source(std::move(main)),
                                      source(std::make_unique<TFixedText>(SmallGridText(summary))),
                                      source(std::make_unique<TFixedText>(SmallGridText(tab.Info))),
                                      source(std::make_unique<TFixedText>(DescriptionText(tab)))};
    for (int k = 0; k < ekKinds; ++k) {
      zip_source_t *zs = zip_source_function(za.get(), ReadEntrySource, entries[k]);
      const QByteArray name = EntryName(static_cast<TEntryKind>(k), static_cast<int>(i)).toLatin1();
      const zip_int64_t index = zs ? zip_file_add(za.get(), name.constData(), zs, ZIP_FL_OVERWRITE) : -1;
      if (index < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it still has
        // to be freed here.
        if (zs) zip_source_free(zs);
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + zip_strerror(za.get()));
      }
      zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, CompressionLevel);
    }
  }
  if (zip_close(za.get()) == 0) {
    za.release();
    return;
  }
  // To libzip, a cancel and a failing Fill are both just a failed close. The states tell them
  // apart; if none has a reason, the error is libzip's own and is reported below.
  for (const auto &s : sources) {
    if (s->Cancelled) throw EJobCancelled();
    if (!s->Failure.empty()) throw std::runtime_error("cannot write " + path.toStdString() + ": " + s->Failure);
  }
  throw std::runtime_error("cannot write " + path.toStdString() + ": " + zip_strerror(za.get()));
}

// Tabs collect in a local vector, so an exception at any tab returns none of them.
std::vector<TReportTab> LoadBackup(const QString &path, const TLangText &lang, const TBackupProgress &progress) {
  int error = 0;
  TZipPtr za(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const QString why = zip_error_strerror(&e);
    zip_error_fini(&e);
    Refuse(QStringLiteral("%1 is not a backup file: %2").arg(QDir::toNativeSeparators(path), why));
  }
  // Every entry must be one of the expected names, each once; nothing else is read.
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (count > 4 * MaxTabs) Refuse(QStringLiteral("the file holds more than %1 entries").arg(4 * MaxTabs));
  // Leftover entries are not lost by the division: with 9 entries, two tabs and so 8 names are
  // expected, and the ninth is refused as unexpected or as a duplicate.
  const int tabs = static_cast<int>(count / 4);
  if (tabs == 0) Refuse("the file holds no report");
  std::map<QByteArray, std::pair<int, TEntryKind>> expected;
  for (int i = 0; i < tabs; ++i)
    for (int k = 0; k < ekKinds; ++k)
      expected.emplace(EntryName(static_cast<TEntryKind>(k), i).toLatin1(), std::pair(i, static_cast<TEntryKind>(k)));
  std::vector<std::array<zip_uint64_t, ekKinds>> index(static_cast<size_t>(tabs));
  std::vector<std::array<uint64_t, ekKinds>> sizes(static_cast<size_t>(tabs));
  std::vector<std::array<bool, ekKinds>> seen(static_cast<size_t>(tabs), {false, false, false, false});
  int64_t total = 0;
  for (zip_int64_t e = 0; e < count; ++e) {
    // The raw name is compared byte for byte, without libzip converting its character set.
    const char *raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(e), ZIP_FL_ENC_RAW);
    const QByteArray name = raw ? QByteArray(raw) : QByteArray();
    const auto it = expected.find(name);
    if (it == expected.end()) {
      QString shown = QString::fromUtf8(name.left(80));
      // Control characters are replaced so that a strange name cannot break up the error message.
      shown.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")), QStringLiteral("?"));
      Refuse(QStringLiteral("the file holds an unexpected entry \"%1\"").arg(shown));
    }
    const auto [tab, kind] = it->second;
    if (seen[static_cast<size_t>(tab)][kind]) Refuse("the file holds entry " + QString::fromLatin1(name) + " twice");
    zip_stat_t st;
    // The size is required because the cap, the progress total and the cell check in CheckCounts
    // depend on it.
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(e), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      Refuse("entry " + QString::fromLatin1(name) + " has no size");
    const uint64_t cap = kind == ekMain ? MainEntryCap : SmallEntryCap;
    if (st.size > cap)
      Refuse(QStringLiteral("entry %1 is larger than %2 bytes").arg(QString::fromLatin1(name)).arg(cap));
    seen[static_cast<size_t>(tab)][kind] = true;
    index[static_cast<size_t>(tab)][kind] = static_cast<zip_uint64_t>(e);
    sizes[static_cast<size_t>(tab)][kind] = st.size;
    if (kind == ekMain) total += 2 * static_cast<int64_t>(st.size);  // spooled, then read back
  }
  for (int i = 0; i < tabs; ++i)
    for (int k = 0; k < ekKinds; ++k)
      if (!seen[static_cast<size_t>(i)][k]) Refuse("entry " + EntryName(static_cast<TEntryKind>(k), i) + " is missing");

  int64_t done = 0;
  const std::function<bool()> tick = [&] { return !progress || progress(done, total); };
  std::vector<TReportTab> out;
  for (int i = 0; i < tabs; ++i) {
    const auto &at = index[static_cast<size_t>(i)];
    auto small = [&](TEntryKind kind) {
      return TEntryReader(za.get(), at[kind], EntryName(kind, i), SmallEntryCap).ReadAll();
    };
    // The small entries are parsed first, so a fault in them is found before this tab's main grid
    // is spooled.
    const TDescription d = ParseDescription(small(ekIni), EntryName(ekIni, i));
    std::vector<QStringList> summary = ParseSmallGrid(small(ekSummary), EntryName(ekSummary, i));
    std::vector<QStringList> info = ParseSmallGrid(small(ekInfo), EntryName(ekInfo, i));
    // Lives for one pass of the loop, so the temporary file of one tab is gone before the next is
    // made.
    TSpooledGrid main(za.get(), at[ekMain], EntryName(ekMain, i), sizes[static_cast<size_t>(i)][ekMain], done, tick);
    out.push_back(BuildTab(d, main, std::move(summary), std::move(info), lang, done, tick));
  }
  return out;
}

void FillReplaySource(TReportTab &tab, TConnection &info) {
  const QStringList row = info.ReadDataArray(
      QStringLiteral("SELECT tid,driver,db,ttype,vehicle,speedlimit,mileage,img,inputs from trks where unit=?"), 9,
      {tab.Unit});
  TTrackingSearch c;
  c.UnitID = tab.Unit;
  // The indexes below follow the column order of the SELECT and must change with it. With any
  // other number of values only UnitID is set.
  if (row.size() == 9) {
    c.id = row[0];
    c.Driver = row[1];
    c.DB = row[2];
    c.TrType = row[3];
    c.VehicleReg = row[4];
    c.SpeedLimit = row[5];
    c.MileageInit = row[6];
    c.Image = row[7];
    c.Inputs = row[8];
  }
  // Replaces the tab's criteria as a whole, so nothing from an earlier search remains.
  tab.Criteria = c;
}

}  // namespace vantrel
