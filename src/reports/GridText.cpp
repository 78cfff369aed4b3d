/*
 * Writes small grids as line-based text and reads such text back one line at a time. Writing goes
 * column by column and clears each cell of line breaks, since a break inside a cell would shift
 * every cell after it. For reading, a cursor over memory or over a file region hands out raw
 * lines; a line is then kept if it is valid UTF-8 and otherwise converted byte by byte. Lines
 * travel as views, so a caller copies what it needs before the file cursor or the scratch string
 * is used again.
 */
#include "reports/GridText.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vantrel {

namespace {

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Three bytes are the most needed here, as Windows-1252 maps only to code points below 0x10000.
// Byte 0x80, for example, becomes U+20AC and is written as E2 82 AC.
void AppendCodePoint(std::string &out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

void AppendGridCell(std::string &out, std::string_view cell) {
  // Only the new cell is scanned, because the line ends of earlier cells must stay.
  const size_t start = out.size();
  out += cell;
  for (size_t i = start; i < out.size(); ++i)
    if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
  out += "\r\n";
}

std::string SmallGridText(const std::vector<QStringList> &rows) {
  qsizetype cols = 1;
  for (const QStringList &row : rows) cols = std::max(cols, row.size());
  // An empty grid still gets one column and one row, so its text is "1", "1" and one empty cell
  // line.
  const size_t count = std::max<size_t>(rows.size(), 1);
  std::string out = std::to_string(cols) + "\r\n" + std::to_string(count) + "\r\n";
  for (qsizetype c = 0; c < cols; ++c)
    for (size_t r = 0; r < count; ++r)
      AppendGridCell(out, r < rows.size() && c < rows[r].size() ? rows[r][c].toUtf8().toStdString() : std::string());
  return out;
}

bool IsValidUtf8(std::string_view text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const auto *end = p + text.size();
  while (p < end) {
    // Most cells are ASCII: eight bytes at a time.
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int more;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, min = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // inside the view.
    if (end - p <= more) return false;
    char32_t u = b & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      u = (u << 6) | (p[i] & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

void AppendWindows1252(std::string &out, std::string_view text) {
  // 0x80..0x9F; the five unassigned bytes keep their C1 code points.
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    AppendCodePoint(out, b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b);
  }
}

std::string_view DecodeGridLine(std::string_view line, std::string &scratch) {
  if (IsValidUtf8(line)) return line;
  scratch.clear();
  AppendWindows1252(scratch, line);
  return scratch;
}

bool TLineCursor::Next(std::string_view &line) {
  if (FPos >= FText.size()) return false;
  const size_t nl = FText.find('\n', FPos);
  const size_t stop = nl == std::string_view::npos ? FText.size() : nl;
  line = WithoutCr(FText.substr(FPos, stop - FPos));
  // This may step past the end, which the first test allows for. A final line end therefore yields
  // no extra empty line.
  FPos = stop + 1;
  return true;
}

bool TFileLineCursor::Next(std::string_view &line) {
  for (;;) {
    const char *p = FBuffer.data() + FPos;
    if (const void *nl = std::memchr(p, '\n', FLen - FPos)) {
      const size_t n = static_cast<size_t>(static_cast<const char *>(nl) - p);
      line = WithoutCr({p, n});
      FPos += n + 1;
      return true;
    }
    const size_t keep = FLen - FPos;
    if (FAt >= FEnd) {
      if (keep == 0) return false;
      line = WithoutCr({p, keep});
      FPos = FLen;
      return true;
    }
    // The partial line moves to the front; a line longer than the buffer grows it.
    std::memmove(FBuffer.data(), p, keep);
    FPos = 0;
    FLen = keep;
    if (FLen == FBuffer.size()) FBuffer.resize(FBuffer.size() * 2);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(FBuffer.size() - FLen, FEnd - FAt));
    // pread takes its own offset, so cursors sharing the descriptor do not move one another. A
    // short read is fine, as the loop searches again and reads on; getting nothing before FEnd is
    // an error.
    const ssize_t n = ::pread(FFd, FBuffer.data() + FLen, want, static_cast<off_t>(FAt));
    if (n <= 0) throw std::runtime_error("cannot read a temporary file");
    FAt += static_cast<uint64_t>(n);
    FLen += static_cast<size_t>(n);
  }
}

}  // namespace vantrel
