#pragma once
// The grid text format of backup files: the column count, the row count, then
// one cell per CR LF line, column by column. Cells are written as UTF-8 with
// any line break turned into a space (the format has no escaping); a line that
// is not valid UTF-8 is read as Windows-1252, the code page of earlier files.
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Appends one cell line.
void AppendGridCell(std::string &out, std::string_view cell);
// A whole grid of rows (row 0 the titles) as grid text; short rows are padded.
std::string SmallGridText(const std::vector<QStringList> &rows);

bool IsValidUtf8(std::string_view text);
// Windows-1252 bytes as UTF-8.
void AppendWindows1252(std::string &out, std::string_view text);
// A read line as UTF-8 text: itself when valid, else its Windows-1252 reading in scratch.
std::string_view DecodeGridLine(std::string_view line, std::string &scratch);

// The lines of a text in memory, without their line ends (a last line without one included).
class TLineCursor {
 public:
  explicit TLineCursor(std::string_view text) : FText(text) {}
  bool Next(std::string_view &line);

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// The lines of a file region [start, end), read through a buffer of its own,
// so many cursors can walk one file side by side. A line stays valid until the
// cursor's next call.
class TFileLineCursor {
 public:
  TFileLineCursor(int fd, uint64_t start, uint64_t end, size_t buffer)
      : FFd(fd), FAt(start), FEnd(end), FBuffer(buffer) {}
  bool Next(std::string_view &line);

 private:
  int FFd;
  uint64_t FAt, FEnd;
  std::vector<char> FBuffer;
  size_t FPos = 0, FLen = 0;
};

}  // namespace vantrel
