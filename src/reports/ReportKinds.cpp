/*
 * Fixes which reports each tracker type offers and translates a report kind into its command name,
 * list text, record field and state names. The tables are indexed by enum value, so a new kind or
 * tracker type needs an entry at the matching position in each of them. A report index is a
 * position in one type's list, so it has a meaning only together with that type.
 */
#include "reports/ReportKinds.h"

#include <array>

namespace vantrel {

const std::vector<TReportKind> &ReportList(TTrackerModel model) {
  using K = TReportKind;
  // The outer order follows TTrackerModel. Historical stands first in each list, which is why
  // report index 0 means the historical report elsewhere. Later positions differ by type: geofence
  // is index 3 in the fourth list and 4 in the others.
  static const std::array<std::vector<TReportKind>, ModelCount> lists{
      std::vector<K>{K::historical, K::running, K::idling, K::overspeed, K::geofence, K::input1, K::input2, K::input3,
                     K::input4, K::output1},
      {K::historical, K::running, K::idling, K::overspeed, K::geofence, K::power, K::input1, K::input2, K::output1},
      {K::historical, K::running, K::idling, K::overspeed, K::geofence, K::input1, K::input2, K::input3, K::input4,
       K::input5, K::output1, K::output2, K::output3, K::output4, K::output5},
      {K::historical, K::running, K::overspeed, K::geofence, K::input1, K::input2},
      {K::historical, K::running, K::idling, K::overspeed, K::geofence, K::power, K::input1, K::input2, K::input3,
       K::output1, K::output2, K::output3},
      {K::historical, K::running, K::idling, K::overspeed, K::geofence, K::power, K::input1, K::input2, K::output1},
      {K::historical, K::running, K::idling, K::overspeed, K::geofence, K::input1, K::input2, K::input3, K::output1,
       K::output2}};
  return lists[static_cast<size_t>(model)];
}

// The result depends on the type: power is index 5 for the second type, while the first type has
// no such report and gives -1.
int ReportIndexOf(TTrackerModel model, TReportKind kind) {
  const auto &list = ReportList(model);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == kind) return static_cast<int>(i);
  return -1;
}

namespace {
// Kept in TReportKind order, because names are looked up by enum value and the position found is
// cast back to a kind; input1 is entry 6 in both.
constexpr const char *CommandNames[] = {"historical", "running", "idling",  "overspeed", "geofence", "power",
                                        "input1",     "input2",  "input3",  "input4",    "input5",   "output1",
                                        "output2",    "output3", "output4", "output5"};
// reports_labels keys of the list entries.
constexpr const char16_t *ListKeys[] = {
    u"historical", u"running_parking", u"idlling", u"overspeed", u"geofence", u"externalpower", u"input1",  u"input2",
    u"input3",     u"input4",          u"input5",  u"output1",   u"output2",  u"output3",       u"output4", u"output5"};
}  // namespace

QString KindCommandName(TReportKind kind) {
  return QString::fromLatin1(CommandNames[static_cast<int>(kind)]);
}

// The match is exact and case-sensitive, so "Running" finds nothing.
std::optional<TReportKind> KindFromCommandName(const QString &name) {
  for (int i = 0; i < static_cast<int>(std::size(CommandNames)); ++i)
    if (name == QLatin1String(CommandNames[i])) return static_cast<TReportKind>(i);
  return std::nullopt;
}

QString KindListText(TReportKind kind, const TLangText &lang) {
  return lang ? lang(u"reports_labels", ListKeys[static_cast<int>(kind)]) : QString();
}

// Historical shares the running field, since its two states are also running and parking.
TField KindField(TReportKind kind) {
  switch (kind) {
    case TReportKind::historical:
    case TReportKind::running:
      return TField::running;
    case TReportKind::idling:
      return TField::idling;
    case TReportKind::overspeed:
      return TField::overspeed;
    case TReportKind::geofence:
      return TField::geofence;
    case TReportKind::power:
      return TField::extpoweroff;
    default:
      break;
  }
  // Inputs and outputs are numbered from their first enumerator, so each group must stay
  // contiguous: input3 is 8 - 6 + 1 = 3 and output2 is 12 - 11 + 1 = 2. The test against input5 is
  // enough because the smaller kinds have already returned.
  const int k = static_cast<int>(kind);
  if (kind <= TReportKind::input5) return InputField(k - static_cast<int>(TReportKind::input1) + 1);
  return OutputField(k - static_cast<int>(TReportKind::output1) + 1);
}

TStateNames KindStateNames(TReportKind kind, const TLangText &lang) {
  // With no lang set each label is empty, so the names shrink to bare separators instead of
  // failing.
  auto t = [&](const char16_t *section, const QString &key) { return lang ? lang(section, key) : QString(); };
  const QString on = t(u"common_labels", "_on"), off = t(u"common_labels", "_off");
  switch (kind) {
    case TReportKind::historical:
    case TReportKind::running:
      return {t(u"gprs_labels", "running"), t(u"gprs_labels", "parking")};
    case TReportKind::idling:
      return {t(u"gprs_labels", "idling"), t(u"gprs_labels", "idling") + " " + off};
    case TReportKind::overspeed:
      return {t(u"gprs_labels", "overspeed"), t(u"gprs_labels", "normalspeed")};
    case TReportKind::geofence:
      return {t(u"gprs_labels", "geofence") + " " + t(u"common_labels", "_in"),
              t(u"gprs_labels", "geofence") + " " + t(u"common_labels", "_out")};
    case TReportKind::power:
      // A stored "1" means the power was cut.
      return {t(u"gprs_labels", "externalpower") + " " + off, t(u"gprs_labels", "externalpower") + " " + on};
    default:
      break;
  }
  // The command name doubles as the gprs_labels key of an input or output, so renaming a command
  // would also change which label is looked up.
  const QString key = KindCommandName(kind);
  if (kind <= TReportKind::input5) return {t(u"gprs_labels", key) + " " + on, t(u"gprs_labels", key) + " " + off};
  // Outputs: a stored "1" is reported under the "off" name.
  return {t(u"gprs_labels", key) + " " + off, t(u"gprs_labels", key) + " " + on};
}

}  // namespace vantrel
