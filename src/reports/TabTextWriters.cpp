/*
 * Writes report tabs as JSON or CSV text into a buffer over the caller's sink, with a spill after
 * each main row and a flush at the end. EachMainRow walks the title row and the visible rows and
 * feeds two callbacks: with raw values the plain one is tried first and copies the stored bytes,
 * and rows it declines, like the titles and display values, go cell by cell through the quoting or
 * escaping one. The two have to give the same text for the same row, so a format change must be
 * made in both.
 */
#include "reports/TabTextWriters.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "reports/FleetSummary.h"
#include "reports/ReportDisplay.h"

namespace vantrel {

namespace {

void AppendJsonString(std::string &out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  // Start of the bytes not yet copied. Ordinary stretches are appended in one piece when a special
  // byte or the end is reached; UTF-8 bytes from 0x80 up count as ordinary.
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The remaining control bytes take the four-digit form: 0x1f gives the digits 1 and f
        // after the two zeros.
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

// Quoted (inner quotes doubled) only when it holds a comma, quote or line end.
void AppendCsvField(std::string &out, std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += s;
    return;
  }
  // The field a"b comes out as "a""b".
  out += '"';
  for (const char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string Utf8(const QString &text) {
  return text.toUtf8().toStdString();
}

// Bytes that make a cell need quoting (CSV) or escaping (JSON); a stored row
// holding none of them is written straight from its bytes.
struct TByteSet {
  explicit TByteSet(std::string_view bytes, bool controls = false) {
    for (const char c : bytes) in[static_cast<unsigned char>(c)] = true;
    // Starts at 1 on purpose: the zero byte separates the cells of a stored row, and with it in
    // the set every row of several cells would be refused.
    for (int c = 1; controls && c < 0x20; ++c) in[c] = true;
  }
  bool Any(std::string_view text) const {
    for (const char c : text)
      if (in[static_cast<unsigned char>(c)]) return true;
    return false;
  }
  bool in[256] = {};
};

// Calls put(cells) for the title row and every visible row of a tab's main
// grid; with raw values, putPlain(bytes, cols) first gets the row as stored
// (cells joined by "\0", trailing empty ones possibly missing) and returns
// whether it wrote it.
template <typename Put, typename PutPlain>
void EachMainRow(const TReportTab &tab, const TTabTextOptions &o, Put &&put, PutPlain &&putPlain) {
  const bool historical = tab.ReportIndex == 0;
  // The historical report takes its rows from Records when that is set; in other cases Main is
  // used.
  const TResultGrid &grid = historical && tab.Records ? *tab.Records : tab.Main;
  const int cols = grid.ColCount();
  // Owns the converted strings that cells only views. It is sized once and never grows, so the
  // views stay valid until put has used them.
  std::vector<std::string> text(static_cast<size_t>(cols));
  std::vector<std::string_view> cells(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) cells[static_cast<size_t>(c)] = text[static_cast<size_t>(c)] = Utf8(grid.Title(c));
  put(cells);
  const TColumnDefs defs = o.Display && historical ? BuildColumnDefs(tab.Model, o.Lang) : TColumnDefs();
  for (int i = 0; i < grid.DataRowCount(); ++i) {
    const int row = grid.DataRow(i);
    // The plain writers count a first cell before looking at the bytes, so a grid without columns
    // must not reach them.
    if (!o.Display && cols > 0 && putPlain(grid.Rows.RowBytes(row), cols)) continue;
    grid.Rows.RowCells(row, cells);
    if (o.Display)
      for (int c = 0; c < cols; ++c) {
        std::string_view &cell = cells[static_cast<size_t>(c)];
        const QString raw = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        // The column number means something different in each kind of tab, so the tab picks the
        // converter.
        text[static_cast<size_t>(c)] = Utf8(historical  ? HistoricalDisplayText(defs, c, raw, o.TimeZone, o.Lang)
                                            : tab.Fleet ? FleetDisplayText(c, raw, o.TimeZone)
                                                        : OnOffDisplayText(c, raw, o.TimeZone));
        cell = text[static_cast<size_t>(c)];
      }
    put(cells);
  }
}

void AppendJsonRow(std::string &out, const QStringList &row) {
  out += '[';
  for (qsizetype c = 0; c < row.size(); ++c) {
    if (c) out += ',';
    AppendJsonString(out, Utf8(row[c]));
  }
  out += ']';
}

void AppendJsonGrid(std::string &out, const std::vector<QStringList> &rows) {
  out += '[';
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r) out += ',';
    AppendJsonRow(out, rows[r]);
  }
  out += ']';
}

}  // namespace

void WriteTabsJson(const std::vector<const TReportTab *> &tabs, const TTabTextOptions &options, const TByteSink &sink) {
  // Has to cover what AppendJsonString escapes, apart from the zero byte; a byte missing here
  // would be written unescaped.
  static const TByteSet escaped(std::string_view("\"\\"), true);
  TOutBuffer buffer(sink);
  std::string &out = buffer.Text();
  out += "{\"tabs\":[";
  for (size_t k = 0; k < tabs.size(); ++k) {
    const TReportTab &tab = *tabs[k];
    // A copy, since the display texts replace the raw ones in place and the tab itself stays as it
    // is.
    std::vector<QStringList> info = tab.Info;
    if (options.Display) {
      // Taken before the loop, which overwrites this very cell; the later cells still need the raw
      // type.
      const QString type = info.size() > 5 && info[5].size() > 1 ? info[5][1] : QString();
      for (size_t r = 0; r < info.size(); ++r)
        for (qsizetype c = 0; c < info[r].size(); ++c)
          info[r][c] = InfoDisplayText(static_cast<int>(r), static_cast<int>(c), info[r][c], type, options.Lang);
    }
    out += k ? ",{\"caption\":" : "{\"caption\":";
    AppendJsonString(out, Utf8(tab.Caption));
    out += ",\"unit\":";
    AppendJsonString(out, Utf8(tab.Unit));
    out += ",\"info\":";
    AppendJsonGrid(out, info);
    out += ",\"main\":[";
    bool first = true;
    EachMainRow(
        tab, options,
        [&](const std::vector<std::string_view> &cells) {
          out += first ? "[" : ",[";
          first = false;
          for (size_t c = 0; c < cells.size(); ++c) {
            if (c) out += ',';
            AppendJsonString(out, cells[c]);
          }
          out += ']';
          buffer.Spill();
        },
        [&](std::string_view bytes, int cols) {
          // Declines before anything is appended, so the row can still be written cell by cell.
          if (escaped.Any(bytes)) return false;
          out += first ? "[\"" : ",[\"";
          first = false;
          int cells = 1;
          // Each zero byte closes one string and opens the next. For a and b in a grid of 4
          // columns this gives ["a","b" and cells = 2, and the loop further down adds two empty
          // strings for the missing cells.
          for (const void *z; (z = std::memchr(bytes.data(), '\0', bytes.size())); ++cells) {
            const size_t n = static_cast<size_t>(static_cast<const char *>(z) - bytes.data());
            out.append(bytes.data(), n);
            out += "\",\"";
            bytes.remove_prefix(n + 1);
          }
          out += bytes;
          out += '"';
          for (; cells < cols; ++cells) out += ",\"\"";
          out += ']';
          buffer.Spill();
          return true;
        });
    // The summary is written as stored, also when display values are asked for.
    out += "],\"summary\":";
    AppendJsonGrid(out, tab.Summary);
    out += '}';
  }
  out += "]}\n";
  buffer.Flush();
}

void WriteTabsCsv(const std::vector<const TReportTab *> &tabs, const TTabTextOptions &options, const TByteSink &sink) {
  // The same bytes that AppendCsvField looks for; the two lists have to change together.
  static const TByteSet quoted(std::string_view(",\"\r\n"));
  TOutBuffer buffer(sink);
  std::string &out = buffer.Text();
  for (size_t k = 0; k < tabs.size(); ++k) {
    // A blank line parts the tables of two tabs.
    if (k) out += '\n';
    EachMainRow(
        *tabs[k], options,
        [&](const std::vector<std::string_view> &cells) {
          for (size_t c = 0; c < cells.size(); ++c) {
            if (c) out += ',';
            AppendCsvField(out, cells[c]);
          }
          out += '\n';
          buffer.Spill();
        },
        [&](std::string_view bytes, int cols) {
          if (quoted.Any(bytes)) return false;
          // Kept as an offset, because the append below may move the string's storage; the
          // pointers are taken only after it.
          const size_t start = out.size();
          out += bytes;
          int cells = 1;
          for (char *p = out.data() + start, *end = out.data() + out.size();
               (p = static_cast<char *>(std::memchr(p, '\0', static_cast<size_t>(end - p)))); ++cells)
            *p++ = ',';
          // Stands in for trailing empty cells the stored row left out: a and b in 4 columns
          // become a,b after the loop, then a,b,, here.
          out.append(static_cast<size_t>(std::max(cols - cells, 0)), ',');
          out += '\n';
          buffer.Spill();
          return true;
        });
  }
  buffer.Flush();
}

}  // namespace vantrel
