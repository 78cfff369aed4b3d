#pragma once
// Rules of the search window that are not widgets: the language snapshot a
// search reads, cell colours, and the column chooser's items and their place
// in the settings file.
#include <QList>
#include <QString>
#include <QStringList>

#include "records/TTrackingSearch.h"
#include "records/TrackerModels.h"

namespace vantrel {

struct TAPPlanguages;
class TIniFile;

// A copy of the language record read by section and key: a search on a
// worker thread keeps reading the texts it started with.
TLangText LangSnapshot(const TAPPlanguages &lang);

enum class TCellTone { Default, Green, Red };

// Historical grids: the on text green, the off text red.
TCellTone HistoricalCellTone(const QString &shown, const TLangText &lang);
// On/off grids: a duration (column 4, seconds) from the highlight on green, a
// distance (column 5) from the limit on red.
TCellTone OnOffCellTone(int col, const QString &raw, int64_t highlightSeconds, double mileageLimit);

// The chooser's items: the visible fields' labels (historical) or the on/off
// titles of columns 1 to 15. Item k governs main-grid column k + 1.
QStringList ColumnChooserItems(bool historical, const TColumnDefs &defs, const TLangText &lang);
// "columns" + (type position + 1), or "OperationColumns".
QString ColumnsSection(bool historical, int typePosition);
// The stored states of count items ("col" + k; a missing key reads true).
QList<bool> ReadColumnChoice(const TIniFile &ini, const QString &section, int count);
// Replaces the section by the states.
void WriteColumnChoice(TIniFile &ini, const QString &section, const QList<bool> &states);
// Fewer checked columns than this are refused.
inline constexpr int MinChosenColumns = 4;

// The alarm check list: one item per alarm item of the type (PX26: validity
// and input 1), and the caption of an item in a check state.
int AlarmListCount(TTrackerModel model);
// The list's states as the window starts and after every trackers-list drawing:
// the validity item checked (valid records only), every other item undecided.
// Reports run without states of their own take these.
QList<TCheckState> InitialAlarmStates(TTrackerModel model);
QString AlarmItemCaption(TTrackerModel model, int item, TCheckState state, const TLangText &lang);
// The alarms-only list: each condition field's "1" and "0" texts in turn.
QStringList AlarmsOnlyItems(TTrackerModel model, const TLangText &lang);

}  // namespace vantrel
