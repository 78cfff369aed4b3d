#pragma once
// Shared helpers: text splitting and quoting, size and duration texts, the
// program's date-time arithmetic, temporary folders.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vantrel {

// A point in time as the program counts it: days since 1899-12-30 00:00, the
// fraction being the time of day. Local wall-clock values, no zone attached.
using TDateTime = double;

// Day number of 1970-01-01.
inline constexpr double UnixEpochDays = 25569.0;

// The program's own date and time format record: "/" and ":" separators,
// short date "dd/MM/yyyy", long time "hh:nn:ss ampm".
struct TFormatSettings {
  QChar DateSeparator = '/';
  QChar TimeSeparator = ':';
  QString ShortDateFormat = "dd/MM/yyyy";
  QString LongTimeFormat = "hh:nn:ss ampm";
};
const TFormatSettings &ProgramFormat();

// --- TDateTime conversions -------------------------------------------------
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
TDateTime ToDateTime(const QDateTime &value);  // takes the wall-clock fields of value
QDateTime FromDateTime(TDateTime value);       // wall-clock fields, as UTC (no zone shifts)

int64_t DateTimeToUnixSeconds(TDateTime t);  // round((t - 25569) * 86400)
TDateTime UnixSecondsToDateTime(int64_t s);  // s / 86400 + 25569
int64_t DateToUnixMidnight(TDateTime t);     // whole days from 1970-01-01 to the date of t, * 86400
int SecondsOfDay(TDateTime t);               // hour*3600 + minute*60 + second
QString SecondsToHMS(double seconds);        // "H H M M S S", hours do not roll into days
int64_t HMSToSeconds(const QString &text);

// Date-time text in the program's format: "dd/MM/yyyy hh:nn:ss AM".
QString DateTimeToText(TDateTime t, const TFormatSettings &fmt = ProgramFormat());
// Reads the text DateTimeToText writes (and a 24-hour time without AM/PM);
// returns false on anything else.
bool TextToDateTime(const QString &text, TDateTime &out, const TFormatSettings &fmt = ProgramFormat());
QString DateToText(TDateTime t, const TFormatSettings &fmt = ProgramFormat());

// Account expiry dates are "day/month/year" texts; false when malformed.
bool ParseDayMonthYear(const QString &text, int &day, int &month, int &year);

// --- texts -----------------------------------------------------------------
// Splits at every occurrence of the separator, keeping empty pieces.
QStringList SplitText(const QString &text, const QString &separator);
// Wraps value in quote characters, doubling any quote inside (SQL literal form).
QString QuotedText(const QString &value, QChar quote = '\'');

// Thousands-separated number with the given decimals, in the program's number format.
QString FormatNumber(double value, int decimals);
// Size text: "N bytes", "N.N KB", "N.N MB", "N.N GB"; empty for a negative value.
QString FormatSize(int64_t bytes);
// Megabytes with one decimal, no thousands separator, no unit; empty for a negative value.
QString FormatSizeMB(int64_t bytes);

// A new, not yet existing folder name under the system temp folder: 7 random
// characters of digits and lower-case letters, lengthened while such a folder exists.
QString NewTempFolderName();

}  // namespace vantrel
