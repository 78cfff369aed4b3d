/*
 * Turns the raw text of single report cells into the text a reader sees, and hands the raw text
 * back wherever it has no reading for it. For record grids the column decides, and the first match
 * wins: time, two-state fields, state code, power code. Columns are found through TColumnDefs, so
 * the same code serves every tracker type. HistoricalDisplayColumns draws on the same word rules
 * and must list each column that HistoricalDisplayText can change.
 */
#include "reports/ReportDisplay.h"

#include <array>
#include <vector>

#include "Units/FunctionsUnit.h"
#include "reports/ReportKinds.h"
#include "reports/Reports.h"

namespace vantrel {

namespace {

// timeZone is an offset in seconds, added before the conversion: raw "86400" with timeZone 3600 is
// converted as 90000. Text that is not a whole number comes back as it is.
QString TimeText(const QString &raw, int timeZone) {
  bool ok = false;
  const qlonglong v = raw.toLongLong(&ok);
  return ok ? ReportDateTimeText(UnixSecondsToDateTime(v + timeZone)) : raw;
}

// Two-state fields shown as on/off words per type: plain (1 = on) and inverted (1 = off).
struct TWordRule {
  std::vector<TField> plain, inverted;
};
// Built once: the command's display pass asks for every cell of every row.
const TWordRule &WordRule(TTrackerModel model) {
  using F = TField;
  // Entries are picked by the numeric value of TTrackerModel, so their order must follow that
  // enum; a misplaced entry compiles but gives one type the words of another.
  static const std::array<TWordRule, ModelCount> rules{
      TWordRule{{F::signal, F::input1, F::input2, F::input3, F::input4, F::geofence, F::overspeed, F::output1}, {}},
      TWordRule{{F::signal, F::input1, F::input2, F::geofence, F::overspeed}, {F::output1}},
      TWordRule{{F::signal, F::input1, F::input2, F::input3, F::input4, F::input5, F::geofence, F::overspeed},
                {F::output1, F::output2, F::output3, F::output4, F::output5}},
      TWordRule{{F::signal, F::input1, F::geofence, F::overspeed}, {}},
      TWordRule{{F::signal, F::input1, F::input2, F::input3, F::geofence, F::overspeed},
                {F::output1, F::output2, F::output3}},
      TWordRule{{F::signal, F::input1, F::input2, F::geofence, F::overspeed, F::output1}, {}},
      TWordRule{{F::signal, F::input1, F::input2, F::input3, F::geofence, F::overspeed}, {F::output1, F::output2}}};
  return rules[static_cast<size_t>(model)];
}

// A field the type lacks has a negative column, which a negative col could match;
// HistoricalDisplayText returns before that can happen.
bool Listed(const std::vector<TField> &fields, const TColumnDefs &defs, int col) {
  for (TField f : fields)
    if (defs.Col(f) == col) return true;
  return false;
}

}  // namespace

QString HistoricalDisplayText(const TColumnDefs &defs, int col, const QString &raw, int timeZone,
                              const TLangText &lang) {
  if (raw.isEmpty() || col < 0) return raw;
  if (col == defs.Col(TField::time)) return TimeText(raw, timeZone);
  const TWordRule &rule = WordRule(defs.Model);
  const bool plain = Listed(rule.plain, defs, col);
  if (plain || Listed(rule.inverted, defs, col)) {
    if (raw != QLatin1String("0") && raw != QLatin1String("1")) return raw;
    // The comparison with plain flips the meaning for inverted fields: "1" in an inverted column
    // gives true == false, so "off", and "0" gives false == false, so "on".
    const bool on = (raw == QLatin1String("1")) == plain;
    return lang(u"common_labels", on ? u"_on" : u"_off");
  }
  bool ok = false;
  const int code = raw.toInt(&ok);
  if (col == defs.Col(TField::State) && ok) {
    switch (defs.Model) {
      case TTrackerModel::ZR: {
        const QString word = ZRStateWord(code, lang);
        return word.isEmpty() ? raw : word;
      }
      case TTrackerModel::PX740:
      case TTrackerModel::PX26:
      case TTrackerModel::M7:
        return EventName(code);
      case TTrackerModel::PX580:
        return StateName(code);
      case TTrackerModel::LW452: {
        const QString word = LW452StateWord(code, lang);
        return word.isEmpty() ? raw : word;
      }
      case TTrackerModel::GB3600:
        return raw;
    }
  }
  if (col == defs.Col(TField::power) && ok) {
    const QString word = ZRPowerWord(code, lang);
    return word.isEmpty() ? raw : word;
  }
  return raw;
}

std::vector<int> HistoricalDisplayColumns(const TColumnDefs &defs) {
  std::vector<int> cols{defs.Col(TField::time), defs.Col(TField::State), defs.Col(TField::power)};
  const TWordRule &rule = WordRule(defs.Model);
  for (const auto *fields : {&rule.plain, &rule.inverted})
    for (TField f : *fields) cols.push_back(defs.Col(f));
  // Fields the type has no column for come back negative and are dropped.
  std::erase_if(cols, [](int c) { return c < 0; });
  return cols;
}

QString OnOffDisplayText(int col, const QString &raw, int timeZone) {
  if (raw.isEmpty()) return raw;
  if (col == 2 || col == 3) return TimeText(raw, timeZone);
  if (col == 4) {
    bool ok = false;
    const double seconds = raw.toDouble(&ok);
    return ok ? SecondsToHMS(seconds) : raw;
  }
  return raw;
}

QString InfoDisplayText(int row, int col, const QString &raw, const QString &typeCode, const TLangText &lang) {
  if (col != 1) return raw;
  if (row == 5) return TTypeName(raw);
  if (row != 0) return raw;
  static const QStringList codes{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  bool ok = false;
  const int index = raw.toInt(&ok);
  // The result of ModelOfTType is dereferenced on the next line, so any code outside this list has
  // to leave here first.
  if (!codes.contains(typeCode) || !ok) return raw;
  const auto &list = ReportList(*ModelOfTType(typeCode));
  // The raw value is a position in the type's own report list: "1" finds the running entry and
  // shows its list text.
  if (index < 0 || index >= static_cast<int>(list.size())) return raw;
  return KindListText(list[static_cast<size_t>(index)], lang);
}

}  // namespace vantrel
