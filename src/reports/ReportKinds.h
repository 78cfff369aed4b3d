#pragma once
// The report list of each tracker type and the on/off kinds: which record
// field a kind reads and how its two states are named.
#include <QString>
#include <optional>
#include <vector>

#include "records/TrackerModels.h"

namespace vantrel {

enum class TReportKind {
  historical,
  running,
  idling,
  overspeed,
  geofence,
  power,
  input1,
  input2,
  input3,
  input4,
  input5,
  output1,
  output2,
  output3,
  output4,
  output5
};

// The report list of a tracker type; the list position is the report index.
const std::vector<TReportKind> &ReportList(TTrackerModel model);
// Index of kind in the type's list, or -1.
int ReportIndexOf(TTrackerModel model, TReportKind kind);

// Command-line names: "historical", "running", "idling", "overspeed", "geofence",
// "power", "input1".."input5", "output1".."output5".
QString KindCommandName(TReportKind kind);
std::optional<TReportKind> KindFromCommandName(const QString &name);

// The report list entry text (reports_labels).
QString KindListText(TReportKind kind, const TLangText &lang);

// The record field an on/off kind reads.
TField KindField(TReportKind kind);

struct TStateNames {
  QString on, off;  // the names of "1" and of "0"
};
TStateNames KindStateNames(TReportKind kind, const TLangText &lang);

}  // namespace vantrel
