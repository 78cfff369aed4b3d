/*
 * Turns language texts, column definitions and tracker models into the captions, tones and check
 * states of a search, and keeps the column choice in an ini section. The functions hold no state
 * of their own: texts come through the TLangText passed in, which LangSnapshot can build. Position
 * links the lists, so state k is stored under key "col" + k, and an alarm item's index means the
 * same in InitialAlarmStates and AlarmItemCaption.
 */
#include "reports/SearchChoices.h"

#include <QHash>
#include <memory>

#include "options/TAPPlanguages.h"
#include "reports/Reports.h"
#include "records/TTrackingSearch.h"
#include "storage/TIniFile.h"

namespace vantrel {

TLangText LangSnapshot(const TAPPlanguages &lang) {
  // Shared, so copies of the returned function read one table instead of each duplicating it.
  auto texts = std::make_shared<QHash<QString, QString>>();
  for (const TLangKey &k : LanguageKeys())
    texts->insert(QLatin1String(k.section) + QLatin1Char('/') + QLatin1String(k.key), k.text(lang));
  return [texts](QStringView section, QStringView key) {
    // Must join section and key exactly as the insert above does; a pair that was not stored reads
    // as an empty text.
    return texts->value(section.toString() + QLatin1Char('/') + key.toString());
  };
}

TCellTone HistoricalCellTone(const QString &shown, const TLangText &lang) {
  // Tested first because a missing on text is empty too, and every blank cell would then match it
  // and turn green.
  if (shown.isEmpty()) return TCellTone::Default;
  if (shown == lang(u"common_labels", u"_on")) return TCellTone::Green;
  if (shown == lang(u"common_labels", u"_off")) return TCellTone::Red;
  return TCellTone::Default;
}

TCellTone OnOffCellTone(int col, const QString &raw, int64_t highlightSeconds, double mileageLimit) {
  if (raw.isEmpty()) return TCellTone::Default;
  bool ok = false;
  const double v = raw.toDouble(&ok);
  if (!ok) return TCellTone::Default;
  // Compares the stored seconds, not a formatted duration: with a highlight of 300, "300" is green
  // and "299" stays default.
  if (col == 4 && v >= static_cast<double>(highlightSeconds)) return TCellTone::Green;
  if (col == 5 && v >= mileageLimit) return TCellTone::Red;
  return TCellTone::Default;
}

QStringList ColumnChooserItems(bool historical, const TColumnDefs &defs, const TLangText &lang) {
  // Skips title 0, the row-number column, so item 0 stands for column 1.
  if (!historical) return OperationsTitles(lang).mid(1, 15);
  QStringList items;
  // Items follow the order of defs.Fields, not of col, so item k matches column k + 1 only while
  // the two orders agree.
  for (const TFieldRecord &f : defs.Fields)
    if (f.visible && f.col > 0) items << f.lbl;
  return items;
}

QString ColumnsSection(bool historical, int typePosition) {
  // Position 0 gives "columns1"; the on/off reports share one section whatever the type.
  return historical ? QStringLiteral("columns") + QString::number(typePosition + 1)
                    : QStringLiteral("OperationColumns");
}

QList<bool> ReadColumnChoice(const TIniFile &ini, const QString &section, int count) {
  QList<bool> states;
  for (int k = 0; k < count; ++k) states << ini.ReadBool(section, QStringLiteral("col") + QString::number(k), true);
  return states;
}

void WriteColumnChoice(TIniFile &ini, const QString &section, const QList<bool> &states) {
  // Erased first, or a list shrinking from 12 to 10 states would leave col10 and col11 behind for
  // a later, longer read.
  ini.EraseSection(section);
  for (int k = 0; k < states.size(); ++k) ini.WriteBool(section, QStringLiteral("col") + QString::number(k), states[k]);
}

namespace {
QString FieldName(TField f, const TLangText &lang) {
  // The number is the distance from the first field of the group plus one, so the enumerators of a
  // group must stay consecutive.
  const int i = static_cast<int>(f);
  if (f >= TField::input1 && f <= TField::input5)
    return lang(u"gprs_labels", QStringLiteral("input%1").arg(i - static_cast<int>(TField::input1) + 1));
  if (f >= TField::output1 && f <= TField::output5)
    return lang(u"gprs_labels", QStringLiteral("output%1").arg(i - static_cast<int>(TField::output1) + 1));
  return {};
}
}  // namespace

int AlarmListCount(TTrackerModel model) {
  return AlarmCheckListCount(model);
}

QList<TCheckState> InitialAlarmStates(TTrackerModel model) {
  QList<TCheckState> states(AlarmListCount(model), TCheckState::Grayed);
  // The list can be empty for a model without alarm items, hence the guard.
  if (!states.isEmpty()) states[0] = TCheckState::Checked;
  return states;
}

QString AlarmItemCaption(TTrackerModel model, int item, TCheckState state, const TLangText &lang) {
  if (item == 0) {
    const QString valid = lang(u"gprs_labels", u"valid"), invalid = lang(u"gprs_labels", u"invalid");
    return state == TCheckState::Checked     ? valid
           : state == TCheckState::Unchecked ? invalid
                                             : QStringLiteral("%1 / %2").arg(valid, invalid);
  }
  const auto &items = AlarmItems(model);
  if (item < 0 || item >= static_cast<int>(items.size())) return {};
  const int n = static_cast<int>(items[static_cast<size_t>(item)]);
  const int in1 = static_cast<int>(TAlarmItem::Input1), out1 = static_cast<int>(TAlarmItem::Output1);
  // Relies on the inputs preceding Output1 in TAlarmItem: the item two after Input1 is below out1
  // and reads "input3".
  const QString name = n < out1 ? lang(u"gprs_labels", QStringLiteral("input%1").arg(n - in1 + 1))
                                : lang(u"gprs_labels", QStringLiteral("output%1").arg(n - out1 + 1));
  const QString on = lang(u"common_labels", u"_on"), off = lang(u"common_labels", u"_off");
  return state == TCheckState::Checked     ? name + " " + on
         : state == TCheckState::Unchecked ? name + " " + off
                                           : QStringLiteral("%1  %2/%3").arg(name, on, off);
}

QStringList AlarmsOnlyItems(TTrackerModel model, const TLangText &lang) {
  QStringList items;
  const QString on = lang(u"common_labels", u"_on"), off = lang(u"common_labels", u"_off");
  // Each field adds exactly two entries, so entry i belongs to field i / 2, the even one being its
  // "1" text: entry 3 is the second field's "0".
  for (const TField f : AlarmConditionFields(model)) {
    if (f == TField::signal)
      items << lang(u"gprs_labels", u"valid") << lang(u"gprs_labels", u"invalid");
    else if (f == TField::overspeed)
      items << lang(u"gprs_labels", u"overspeed") << lang(u"gprs_labels", u"normalspeed");
    else
      items << FieldName(f, lang) + " " + on << FieldName(f, lang) + " " + off;
  }
  return items;
}

}  // namespace vantrel
