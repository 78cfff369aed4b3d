#pragma once
// Report tabs as the files route planners, GIS and mapping tools read: GPX 1.1
// and KML 2.2. A historical tab becomes one track named by its vehicle and
// driver, a point per record with a valid position fix; an on/off tab becomes
// a mark per period at its start position, named by its state and duration.
// The XML is written row by row into a byte sink, as the csv and json writers
// do: a million-point track costs no more memory than one output buffer.
//
// Times are UTC (the stored record times). Speed (km/h, as stored) and course
// (degrees) of a GPX point go into elements of our own namespace
// (TrackExtensionsNs) under the point's <extensions>; KML carries them as the
// track's "speed" and "course" arrays.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "reports/Reports.h"
#include "reports/TExportJob.h"
#include "reports/TabTextWriters.h"

namespace vantrel {

enum class TTrackFormat { Gpx, Kml };

inline constexpr const char *TrackExtensionsNs = "urn:vantrel:track:1";

// "gpx" or "kml" (as the command line and file suffixes spell them).
std::optional<TTrackFormat> TrackFormatOf(const QString &name);
QString TrackFormatSuffix(TTrackFormat format);

// One tab to write. Rows: an on/off tab's periods as its grid filters them
// (null: every row of the tab's main grid); historical tabs write every record
// their record grid keeps.
struct TTrackTab {
  const TReportTab *Tab = nullptr;
  const TTextTable *Rows = nullptr;
};

struct TTrackCounts {
  int64_t Written = 0;  // track points and period marks
  int64_t LeftOut = 0;  // records or periods without a valid position or time
};

// lang: the texts of the KML arrays' display names (speed, direction). Cancel
// through progress throws EJobCancelled.
TTrackCounts WriteTracks(TTrackFormat format, const std::vector<TTrackTab> &tabs, const TLangText &lang,
                         const TByteSink &sink, const TJobProgress &progress = {});

// The same into path, through a temporary file in its folder that replaces it
// only when complete; throws std::runtime_error naming the file and the cause.
TTrackCounts WriteTrackFile(TTrackFormat format, const std::vector<TTrackTab> &tabs, const TLangText &lang,
                            const QString &path, const TJobProgress &progress = {});

}  // namespace vantrel
