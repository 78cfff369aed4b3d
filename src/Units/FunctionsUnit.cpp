/*
 * Converts between the program's day-count time value, Qt dates, Unix seconds and display texts,
 * and holds small helpers for quoting, number and size texts and temporary folder names. The date
 * code meets in two functions: EncodeDateTime builds a day count from calendar fields, and
 * FromDateTime takes one apart again, so SecondsOfDay, DateToText and DateTimeToText share its
 * rounding to whole milliseconds. The functions keep no state beyond a few constants built on
 * first use. The parsers report malformed input by returning false rather than throwing.
 */
#include "Units/FunctionsUnit.h"

#include <QDir>
#include <QLocale>
#include <QRandomGenerator>
#include <cmath>

namespace vantrel {

// Built on the first call and kept until the program ends, so the reference can serve as a default
// argument anywhere.
const TFormatSettings &ProgramFormat() {
  static const TFormatSettings format;
  return format;
}

namespace {
const QDate &ZeroDate() {
  static const QDate zero(1899, 12, 30);
  return zero;
}
}  // namespace

// Whole days since day zero plus the time as a fraction of 86400 seconds: 1970-01-01 12:00 gives
// 25569 + 43200 / 86400 = 25569.5.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  const double days = static_cast<double>(ZeroDate().daysTo(QDate(year, month, day)));
  return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// EncodeDateTime takes whole seconds only, so the milliseconds are added as a day fraction of
// their own.
TDateTime ToDateTime(const QDateTime &value) {
  const QDate d = value.date();
  const QTime t = value.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) + t.msec() / 86400000.0;
}

QDateTime FromDateTime(TDateTime value) {
  // floor, not truncation, keeps the time part positive before day zero: -0.25 becomes day -1 plus
  // 64800000 ms, that is 1899-12-29 18:00.
  const double days = std::floor(value);
  int64_t ms = std::llround((value - days) * 86400000.0);
  QDate date = ZeroDate().addDays(static_cast<qint64>(days));
  // Rounding can reach a full day of 86400000 ms, which is no valid QTime, so it carries over to
  // 00:00 of the next date.
  if (ms >= 86400000) {
    date = date.addDays(1);
    ms -= 86400000;
  }
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

int64_t DateTimeToUnixSeconds(TDateTime t) { return std::llround((t - UnixEpochDays) * 86400.0); }

TDateTime UnixSecondsToDateTime(int64_t s) { return static_cast<double>(s) / 86400.0 + UnixEpochDays; }

int64_t DateToUnixMidnight(TDateTime t) {
  // A value a hair below midnight through rounding still belongs to the next day.
  const double days = std::floor(t + 0.5 / 86400000.0);
  return static_cast<int64_t>(days - UnixEpochDays) * 86400;
}

int SecondsOfDay(TDateTime t) {
  const QTime time = FromDateTime(t).time();
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

QString SecondsToHMS(double seconds) {
  // Whole-second integer arithmetic: the floating-point split of s / 3600 loses
  // a second on values such as 86399 ("23 H 59 M 58 S").
  const int64_t s = static_cast<int64_t>(std::trunc(seconds));
  // 90061 seconds give 25 hours, 1 minute and 1 second.
  const int64_t hours = s / 3600, minutes = (s % 3600) / 60, secs = s % 60;
  return QString::number(hours) + " H " + QString::number(minutes) + " M " + QString::number(secs) + " S";
}

// Reads back the text of SecondsToHMS: the numbers are words 0, 2 and 4, the unit letters between
// them are skipped. "1 H 2 M 3 S" gives 3723; a missing or non-numeric word counts as 0.
int64_t HMSToSeconds(const QString &text) {
  const QStringList words = text.split(' ');
  auto word = [&](int i) -> int64_t { return i < words.size() ? words[i].toLongLong() : 0; };
  return word(0) * 3600 + word(2) * 60 + word(4);
}

namespace {
QString TwoDigits(int v) { return QString::number(v).rightJustified(2, '0'); }
}  // namespace

QString DateToText(TDateTime t, const TFormatSettings &fmt) {
  const QDate d = FromDateTime(t).date();
  return TwoDigits(d.day()) + fmt.DateSeparator + TwoDigits(d.month()) + fmt.DateSeparator +
         QString::number(d.year()).rightJustified(4, '0');
}

QString DateTimeToText(TDateTime t, const TFormatSettings &fmt) {
  const QTime time = FromDateTime(t).time();
  // Hours 0 and 12 both show as 12, and 13 shows as 1; the AM or PM suffix tells them apart.
  const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return DateToText(t, fmt) + ' ' + TwoDigits(hour12) + fmt.TimeSeparator + TwoDigits(time.minute()) +
         fmt.TimeSeparator + TwoDigits(time.second()) + (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

bool TextToDateTime(const QString &text, TDateTime &out, const TFormatSettings &fmt) {
  const QStringList parts = text.trimmed().split(' ', Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.size() > 3) return false;
  int day = 0, month = 0, year = 0;
  const QStringList date = parts[0].split(fmt.DateSeparator);
  if (date.size() != 3) return false;
  bool ok1, ok2, ok3;
  day = date[0].toInt(&ok1);
  month = date[1].toInt(&ok2);
  year = date[2].toInt(&ok3);
  if (!ok1 || !ok2 || !ok3 || !QDate::isValid(year, month, day)) return false;
  int h = 0, m = 0, s = 0;
  if (parts.size() >= 2) {
    const QStringList time = parts[1].split(fmt.TimeSeparator);
    if (time.size() < 2 || time.size() > 3) return false;
    h = time[0].toInt(&ok1);
    m = time[1].toInt(&ok2);
    // Seconds may be left out; the comma expression then marks them as read and yields 0.
    s = time.size() == 3 ? time[2].toInt(&ok3) : (ok3 = true, 0);
    if (!ok1 || !ok2 || !ok3 || m > 59 || s > 59) return false;
    if (parts.size() == 3) {
      const QString ampm = parts[2].toUpper();
      if (h < 1 || h > 12) return false;
      // 12 AM is hour 0 and 12 PM stays 12; other PM hours gain 12, so 1 PM becomes 13.
      if (ampm == "AM") h = h == 12 ? 0 : h;
      else if (ampm == "PM") h = h == 12 ? 12 : h + 12;
      else return false;
    } else if (h > 23) {
      return false;
    }
  }
  // The result is written only after every check has passed, so a false return leaves the caller's
  // value as it was.
  out = EncodeDateTime(year, month, day, h, m, s);
  return true;
}

bool ParseDayMonthYear(const QString &text, int &day, int &month, int &year) {
  const QStringList parts = text.trimmed().split('/');
  if (parts.size() != 3) return false;
  bool a, b, c;
  // The outputs are written before the date is validated, so use them only when the result is
  // true.
  day = parts[0].trimmed().toInt(&a);
  month = parts[1].trimmed().toInt(&b);
  year = parts[2].trimmed().toInt(&c);
  return a && b && c && QDate::isValid(year, month, day);
}

QStringList SplitText(const QString &text, const QString &separator) { return text.split(separator); }

QString QuotedText(const QString &value, QChar quote) {
  QString doubled = value;
  doubled.replace(quote, QString(2, quote));
  return quote + doubled + quote;
}

QString FormatNumber(double value, int decimals) {
  QLocale c(QLocale::C);
  // The C locale leaves out group separators unless told otherwise; the default options bring them
  // back, so 1234567.5 with one decimal reads "1,234,567.5".
  c.setNumberOptions(QLocale::DefaultNumberOptions);
  return c.toString(value, 'f', decimals);
}

QString FormatSize(int64_t bytes) {
  if (bytes < 0) return {};
  const double b = static_cast<double>(bytes);
  if (bytes < 1024) return FormatNumber(b, 0) + " bytes";
  // The limits meet without a gap: 1048576 is the first size shown in MB and 1073741824 the first
  // in GB.
  if (bytes <= 1048575) return FormatNumber(b / 1024.0, 1) + " KB";
  if (bytes > 1073741823) return FormatNumber(b / 1073741824.0, 1) + " GB";
  return FormatNumber(b / 1048576.0, 1) + " MB";
}

QString FormatSizeMB(int64_t bytes) {
  if (bytes < 0) return {};
  return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1);
}

QString NewTempFolderName() {
  static const QString chars = QStringLiteral("1234567890abcdefghijklmnopqrstuvwxyz");
  const QDir temp(QDir::tempPath());
  QString name;
  auto *rng = QRandomGenerator::global();
  // bounded() excludes its upper limit, so the index stays inside chars. Only a name is chosen;
  // the folder itself is not created here.
  for (int i = 0; i < 7; ++i) name += chars[rng->bounded(chars.size())];
  while (temp.exists(name)) name += chars[rng->bounded(chars.size())];
  return temp.filePath(name);
}

}  // namespace vantrel
