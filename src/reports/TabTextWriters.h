#pragma once
// Report tabs as JSON or CSV text, written row by row into a byte sink: the
// grids are read straight from their tables, so a million-record tab costs no
// more memory than one output buffer. The JSON shape is
// {"tabs":[{"caption","unit","info","main","summary"}]}, every grid as rows of
// cell texts with row 0 its titles; CSV holds the main grid of each tab with a
// blank line between tabs. A historical tab's main grid is its whole record
// grid (every record its filter keeps).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Reports.h"

namespace vantrel {

// Takes the next bytes of the text; throws to stop the writing.
using TByteSink = std::function<void(std::string_view bytes)>;

// The text of a writer, handed to the sink in pieces of about a megabyte.
class TOutBuffer {
 public:
  explicit TOutBuffer(const TByteSink &sink) : FSink(sink) { FText.reserve(Limit + (1 << 16)); }
  std::string &Text() { return FText; }
  void Spill() {
    if (FText.size() >= Limit) Flush();
  }
  void Flush() {
    if (!FText.empty()) FSink(FText);
    FText.clear();
  }

 private:
  static constexpr size_t Limit = 1 << 20;
  const TByteSink &FSink;
  std::string FText;
};

struct TTabTextOptions {
  bool Display = false;  // the shown texts instead of the raw stored values
  int TimeZone = 0;      // seconds added to record times when shown
  TLangText Lang;
};

void WriteTabsJson(const std::vector<const TReportTab *> &tabs, const TTabTextOptions &options, const TByteSink &sink);
void WriteTabsCsv(const std::vector<const TReportTab *> &tabs, const TTabTextOptions &options, const TByteSink &sink);

}  // namespace vantrel
