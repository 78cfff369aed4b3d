/*
 * Computes date ranges for the presets and two-line button captions. The range ends derive from
 * the one given time, so a preset cannot straddle a change of day between two clock readings.
 */
#include "reports/DatePresets.h"

#include "reports/Reports.h"

namespace vantrel {

namespace {
TDateTime Midnight(const QDate &d) {
  return EncodeDateTime(d.year(), d.month(), d.day());
}
}  // namespace

std::optional<std::pair<TDateTime, TDateTime>> DatePresetBounds(TDatePreset preset, TDateTime now) {
  const QDate today = FromDateTime(now).date();
  // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Sunday steps back six days.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  const QDate firstOfMonth(today.year(), today.month(), 1);
  switch (preset) {
    case TDatePreset::Today:
      return std::pair{Midnight(today), now};
    case TDatePreset::Yesterday:
      return std::pair{Midnight(today.addDays(-1)), Midnight(today)};
    case TDatePreset::StartOfThisWeek:
      // On Saturday the 10th, monday is the 5th and the range starts on Saturday the 3rd, not that
      // same day.
      return std::pair{Midnight(monday.addDays(-2)), now};
    case TDatePreset::LastWeek:
      return std::pair{Midnight(monday.addDays(-9)), Midnight(monday.addDays(-2))};
    case TDatePreset::StartOfThisMonth:
      return std::pair{Midnight(firstOfMonth), now};
    case TDatePreset::LastMonth:
      // Stepping from day 1 needs no clipping to a shorter month, and January goes to December of
      // the previous year.
      return std::pair{Midnight(firstOfMonth.addMonths(-1)), Midnight(firstOfMonth)};
    case TDatePreset::Custom:
      break;
  }
  return std::nullopt;
}

QString DateButtonCaption(TDateTime from, TDateTime to) {
  auto text = [](TDateTime t) {
    return SecondsOfDay(t) == 0 ? ReportDateTimeText(t) + QStringLiteral(" 12:00:00 AM") : ReportDateTimeText(t);
  };
  return text(from) + QStringLiteral("\r\n") + text(to);
}

QString SpeedButtonCaption(int from, int to) {
  return QString::number(from) + QStringLiteral("\r\n") + QString::number(to);
}

}  // namespace vantrel
