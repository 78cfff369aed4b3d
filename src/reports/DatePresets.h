#pragma once
// The date presets of the search window and the captions of the date and
// speed buttons.
#include <QString>
#include <optional>
#include <utility>

#include "Units/FunctionsUnit.h"

namespace vantrel {

enum class TDatePreset { Today, Yesterday, StartOfThisWeek, LastWeek, StartOfThisMonth, LastMonth, Custom };
inline constexpr int DatePresetCount = 7;

// The (from, to) pair of a preset at the wall-clock time now; nothing for Custom
// (the pickers keep their values). Weeks start on Monday; "this week" and "last
// week" start on the Saturday before that Monday.
std::optional<std::pair<TDateTime, TDateTime>> DatePresetBounds(TDatePreset preset, TDateTime now);

// The date button's caption: from-text, CR LF, to-text, each the report
// date-time text with " 12:00:00 AM" added for a midnight.
QString DateButtonCaption(TDateTime from, TDateTime to);
// The speed button's caption: from, CR LF, to.
QString SpeedButtonCaption(int from, int to);

}  // namespace vantrel
