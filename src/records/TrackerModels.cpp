/*
 * Maps tracker type codes to models, and models to grid columns, alarm lists and display texts.
 * ModelOfTType turns a code into a TTrackerModel, whose value then indexes the tables here, so the
 * enum order and the order of each per-model table must change together. BuildColumnDefs joins a
 * model's column numbers with translated titles into the layout that decoding and AlarmFilter work
 * from. The other functions turn event, state and measured numbers into text, and most give an
 * empty string for a code they don't know. The tables are constant, and nothing else is kept
 * between calls.
 */
#include "records/TrackerModels.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vantrel {

// The position in this list is the numeric value of TTrackerModel; TTypeName relies on that.
const QStringList &TrackerTypes() {
  static const QStringList names{"ZR", "PX740", "PX580", "PX26", "M7", "LW452", "GB3600"};
  return names;
}

std::optional<TTrackerModel> ModelOfTType(QStringView ttype) {
  bool ok = false;
  const int code = ttype.toInt(&ok);
  // toInt also accepts leading spaces and a sign, so the first character must be a digit: " 5" and
  // "+5" are refused, while "05" passes as 5.
  if (!ok || ttype.isEmpty() || !ttype.front().isDigit()) return std::nullopt;
  switch (code) {
    case 1: case 2: case 3: case 4: return TTrackerModel::ZR;
    case 5: return TTrackerModel::PX740;
    case 6: return TTrackerModel::PX580;
    case 7: return TTrackerModel::PX26;
    case 8: return TTrackerModel::M7;
    case 9: return TTrackerModel::LW452;
    case 10: return TTrackerModel::GB3600;
    default: return std::nullopt;
  }
}

QString TTypeName(const QString &ttype) {
  // Only the exact codes are names; "05" or " 5" are shown as they are.
  static const QStringList codes{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  if (!codes.contains(ttype)) return ttype;
  // Each of the ten codes decodes to a model, so the optional holds a value here. "7" gives PX26,
  // whose index 3 picks the name.
  return TrackerTypes()[static_cast<int>(*ModelOfTType(ttype))];
}

const QStringList &TypeCodes(TTrackerModel model) {
  // Code "4" decodes to ZR but is left out, as it is in TrackerTypeCodes(0).
  static const std::array<QStringList, ModelCount> codes{
      QStringList{"1", "2", "3"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}, {"10"}};
  return codes[static_cast<size_t>(model)];
}

namespace {

// Column of each field per model (ZR, PX740, PX580, PX26, M7, LW452, GB3600); -1 none.
constexpr int Columns[FieldCount][ModelCount] = {
    {-1, -1, -1, -1, -1, -1, -1},  // vehicle
    {-1, -1, -1, -1, -1, -1, -1},  // driver
    {-1, -1, -1, -1, -1, -1, -1},  // unit id
    {1, 1, 1, 1, 1, 1, 1},         // time
    {2, 2, 2, 2, 2, 2, 2},         // lat
    {3, 3, 3, 3, 3, 3, 3},         // lng
    {4, 4, 4, 4, 4, 4, 4},         // speed
    {5, 5, 5, 5, 5, 5, 5},         // direction
    {6, 6, 6, 6, 6, 6, 6},         // signal
    {7, 7, 7, 7, 7, 7, 7},         // State
    {8, -1, -1, -1, -1, -1, -1},   // power
    {9, 8, 8, 8, 8, 8, 8},         // input1
    {10, 9, 9, -1, 9, 9, 9},       // input2
    {11, -1, 10, -1, 10, -1, 10},  // input3
    {12, -1, 11, -1, -1, -1, -1},  // input4
    {-1, -1, 12, -1, -1, -1, -1},  // input5
    {13, 10, 13, -1, 11, 10, 11},  // output1
    {-1, -1, 14, -1, 12, -1, 12},  // output2
    {-1, -1, 15, -1, 13, -1, -1},  // output3
    {-1, -1, 16, -1, -1, -1, -1},  // output4
    {-1, -1, 17, -1, -1, -1, -1},  // output5
    {14, 11, 18, 9, 14, 11, 13},   // geofence
    {15, 12, 19, 10, 15, 12, 14},  // area
    {16, 13, 20, 11, 16, 13, 15},  // mileage
    {17, 14, 21, -1, 17, -1, 16},  // ad1
    {-1, -1, 22, -1, -1, -1, -1},  // ad2
    {18, -1, -1, -1, -1, -1, -1},  // timeinterval
    {19, 15, 23, 12, 18, 14, 17},  // overspeed
    {20, 16, -1, 13, 19, -1, 18},  // gpsqsignal
    {21, 17, 24, 14, 20, -1, 19},  // gsmqsignal
    {22, 18, 25, 15, 21, 15, 20},  // running
    {23, 19, 26, 16, 22, 16, 21},  // idling
    {24, 20, -1, 17, 23, 17, -1},  // external power off
};

// gprs_labels key of each field from time on (index = field - time).
constexpr const char16_t *GprsKeys[] = {
    u"time", u"lat", u"lng", u"speed", u"direction", u"signal", u"State", u"power", u"input1", u"input2",
    u"input3", u"input4", u"input5", u"output1", u"output2", u"output3", u"output4", u"output5", u"geofence",
    u"area", u"mileage", u"ad1", u"ad2", u"timeinterval", u"overspeed", u"gpsqsignal", u"gsmqsignal",
    u"running", u"idling"};

QString FieldTitle(TField f, const TLangText &lang) {
  // Without a text lookup the titles stay empty, and the column layout can still be built.
  if (!lang) return {};
  switch (f) {
    case TField::vehicle: return lang(u"trackers_labels", u"vehicle");
    case TField::driver: return lang(u"trackers_labels", u"driver");
    case TField::unitid: return lang(u"trackers_labels", u"unitid");
    case TField::extpoweroff: return lang(u"gprs_labels", u"externalpower") + " " + lang(u"common_labels", u"_off");
    // GprsKeys starts at time and ends at idling, so lat gives index 1. The cases above take the
    // fields outside that range; without them the index would be negative or one past the end.
    default: return lang(u"gprs_labels", GprsKeys[static_cast<int>(f) - static_cast<int>(TField::time)]);
  }
}

}  // namespace

// The table's column numbers start at 1, so column 0 belongs to no field but is still counted.
// ZR's highest column is 24, which gives 25.
int TColumnDefs::ColCount() const {
  int top = 0;
  for (const TFieldRecord &r : Fields) top = std::max(top, r.col);
  return top + 1;
}

// Column 0 keeps an empty title, and fields with column -1 are passed over because they have no
// place in the list.
QStringList TColumnDefs::Titles() const {
  QStringList titles;
  for (int i = 0; i < ColCount(); ++i) titles << QString();
  for (const TFieldRecord &r : Fields)
    if (r.col >= 0) titles[r.col] = r.lbl;
  return titles;
}

TColumnDefs BuildColumnDefs(TTrackerModel model, const TLangText &lang) {
  TColumnDefs defs;
  defs.Model = model;
  for (int i = 0; i < FieldCount; ++i) {
    const TField f = static_cast<TField>(i);
    TFieldRecord &r = defs.Fields[static_cast<size_t>(i)];
    r.col = Columns[i][static_cast<int>(model)];
    r.lbl = FieldTitle(f, lang);
    // Running, idling and external power off keep their columns while hidden, since code reads
    // them: LastRowPowerOff takes its starting state from the power-off cell.
    r.visible = r.col >= 0 && f != TField::running && f != TField::idling && f != TField::extpoweroff;
  }
  return defs;
}

TColumnDefs BuildColumnDefs(int position, const TLangText &lang) {
  // The check must come before the cast, because the model indexes Columns without a further
  // check.
  if (position < 0 || position >= ModelCount) throw std::out_of_range("tracker type position out of range");
  return BuildColumnDefs(static_cast<TTrackerModel>(position), lang);
}

const std::vector<TAlarmItem> &AlarmItems(TTrackerModel model) {
  using A = TAlarmItem;
  // The order matters: AlarmFilter passes an item's position here to AlarmState, so inserting or
  // moving an item ties the states to other inputs or outputs.
  static const std::array<std::vector<TAlarmItem>, ModelCount> items{
      std::vector<A>{A::VALID, A::Input1, A::Input2, A::Input3, A::Input4, A::Output1},
      {A::VALID, A::Input1, A::Input2, A::Output1},
      {A::VALID, A::Input1, A::Input2, A::Input3, A::Input4, A::Input5, A::Output1, A::Output2, A::Output3,
       A::Output4, A::Output5},
      {A::VALID, A::Input1, A::Input2},
      {A::VALID, A::Input1, A::Input2, A::Input3, A::Output1, A::Output2, A::Output3},
      {A::VALID, A::Input1, A::Input2, A::Output1},
      {A::VALID, A::Input1, A::Input2, A::Input3, A::Output1, A::Output2}};
  return items[static_cast<size_t>(model)];
}

std::optional<TField> AlarmItemField(TTrackerModel model, TAlarmItem item) {
  if (item == TAlarmItem::VALID) return TField::signal;
  // PX26 lists Input2 but has no column for it, so AlarmFilter skips the item whatever its state.
  if (model == TTrackerModel::PX26 && item == TAlarmItem::Input2) return std::nullopt;
  const int i = static_cast<int>(item);
  // The item's own value serves as the input number, so the inputs must stay numbered from 1 and
  // come before the outputs.
  if (item <= TAlarmItem::Input5) return InputField(i);
  // Outputs are counted from Output1: Output3 gives 3.
  return OutputField(i - static_cast<int>(TAlarmItem::Output1) + 1);
}

const std::vector<TField> &AlarmConditionFields(TTrackerModel model) {
  using F = TField;
  // AlarmFilter reads AlarmOnlyIndex as two choices per field: index / 2 picks the field, even
  // means "=1" and odd "=0". For ZR, index 5 is input2 "=0". Reordering a list changes what an
  // index selects.
  static const std::array<std::vector<TField>, ModelCount> lists{
      std::vector<F>{F::signal, F::input1, F::input2, F::input3, F::input4, F::output1, F::overspeed},
      {F::signal, F::input1, F::input2, F::output1, F::overspeed},
      {F::signal, F::input1, F::input2, F::input3, F::input4, F::input5, F::output1, F::output2, F::output3,
       F::output4, F::output5, F::overspeed},
      {F::signal, F::input1, F::overspeed},
      {F::signal, F::input1, F::input2, F::input3, F::output1, F::output2, F::output3, F::overspeed},
      {F::signal, F::input1, F::input2, F::output1, F::overspeed},
      {F::signal, F::input1, F::input2, F::input3, F::output1, F::output2, F::overspeed}};
  return lists[static_cast<size_t>(model)];
}

int AlarmCheckListCount(TTrackerModel model) {
  // PX26 has three alarm items but counts two, which leaves out the Input2 that has no column.
  return model == TTrackerModel::PX26 ? 2 : static_cast<int>(AlarmItems(model).size());
}

// For the five inputs the inactive code is the active code plus 8: 2 and 10 are both Input2. Input
// 1 is worded as SOS. An unlisted code gives an empty string.
QString EventName(int code) {
  switch (code) {
    case 1: return "SOS Pressed";
    case 2: return "Input2 active";
    case 3: return "Input3 active";
    case 4: return "Input4 active";
    case 5: return "Input5 active";
    case 9: return "SOS Released";
    case 10: return "Input2 Inactive";
    case 11: return "Input3 Inactive";
    case 12: return "Input4 Inactive";
    case 13: return "Input5 Inactive";
    case 17: return "Low Battery";
    case 18: return "Low External Power";
    case 19: return "Speeding";
    case 20: return "Enter Geo-fence";
    case 21: return "Exit Geo-fence";
    case 22: return "External Power On";
    case 23: return "External Power Off";
    case 24: return "No GPS Signal";
    case 25: return "Get GPS Signal";
    case 26: return "Enter Sleep";
    case 27: return "Exit Sleep";
    case 28: return "GPS Antenna Cut";
    case 29: return "Device Reboot";
    case 30: return "Impact";
    case 31: return "Heartbeat Report";
    case 32: return "Heading Change Report";
    case 33: return "Distance Interval Report";
    case 34: return "Current Location Report";
    case 35: return "Time Interval Report";
    case 36: return "Tow Alarm";
    case 37: return "RFID";
    case 39: return "Picture";
    case 65: return "Press Input 1 (SOS) to Call";
    case 66: return "Press Input 2 to Call";
    case 67: return "Press Input 3 to Call";
    case 68: return "Press Input 4 to Call";
    case 69: return "Press Input 5 to Call";
    case 70: return "Reject Incoming Call";
    case 71: return "Report Location after Incoming Call";
    case 72: return "Auto Answer Incoming Call";
    case 73: return "Listen in (voice monitoring)";
    default: return {};
  }
}

// These codes are numbered apart from those of EventName: 10 is a low battery here but "Input2
// Inactive" there. An input's inactive code is its active code plus 30.
QString StateName(int code) {
  switch (code) {
    case 0: return "Normal";
    case 1: return "Input 1 active";
    case 2: return "Input 2 active";
    case 3: return "Input 3 active";
    case 4: return "Input 4 active";
    case 5: return "Input 5 active";
    case 10: return "Low battery alarm";
    case 11: return "Speeding alarm";
    case 12: return "Movement alarm";
    case 13: return "Alarm of tracker entering Geo-fence scope";
    case 14: return "Alarm of tracker being turned on";
    case 15: return "Alarm of tracker entering GPS blind area";
    case 16: return "Alarm of tracker exiting GPS blind area";
    case 31: return "Input 1 inactive";
    case 32: return "Input 2 inactive";
    case 33: return "Input 3 inactive";
    case 34: return "Input 4 inactive";
    case 35: return "Input 5 inactive";
    case 50: return "External power cut alarm";
    case 52: return "Veer report";
    case 53: return "GPS antenna cut alarm ";
    case 63: return "Distance report";
    default: return {};
  }
}

// lang is called without the check that FieldTitle makes, so it must be set; the same holds for
// the next two functions.
QString ZRPowerWord(int code, const TLangText &lang) {
  switch (code) {
    case 1: return lang(u"common_labels", u"_normal");
    case 2: return lang(u"common_labels", u"_off");
    case 3: return lang(u"common_labels", u"_low");
    case 4: return lang(u"common_labels", u"_error");
    default: return {};
  }
}

// The words differ from ZRPowerWord for the same number: 3 is normal here and low there. Code 0
// has a word only when live is set.
QString ZRStateWord(int code, const TLangText &lang, bool live) {
  switch (code) {
    case 0: return live ? lang(u"common_labels", u"_on") : QString();
    case 1: return lang(u"common_labels", u"_high");
    case 2: return lang(u"common_labels", u"_short");
    case 3: return lang(u"common_labels", u"_normal");
    case 4: return lang(u"common_labels", u"_error");
    default: return {};
  }
}

QString LW452StateWord(int code, const TLangText &lang) {
  switch (code) {
    case 80: return lang(u"common_labels", u"_normal");
    case 81: return lang(u"gprs_labels", u"input1") + " " + lang(u"common_labels", u"_on");
    case 82: return lang(u"gprs_labels", u"overspeed");
    case 83: return lang(u"gprs_labels", u"geofence");
    case 89: return lang(u"gprs_labels", u"externalpower") + " " + lang(u"common_labels", u"_off");
    default: return {};
  }
}

QString PlainDecimal(double v) {
  // Negative zero equals 0 and ends here too, so "-0" is not shown. NaN and infinity also become
  // "0".
  if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
  const QString g = QString::number(v, 'g', 15);
  const qsizetype e = g.indexOf('e');
  if (e < 0) return g;
  // Very small or large values come in exponent form ("7.2e-05"): the same
  // digits are written out with the point moved.
  const bool negative = g.startsWith('-');
  // Sign and point are taken out, leaving bare digits: "-7.2e-05" gives "72".
  QString digits = g.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
  digits.remove('.');
  // For 7.2e-05 point is -4, so four zeros follow "0." and the result is 0.000072. For 1.5e+20
  // point is 21, and "15" gets 19 zeros behind it.
  const int point = g.mid(e + 1).toInt() + 1;  // digits before the point
  QString out;
  if (point <= 0)
    out = QStringLiteral("0.") + QString(-point, '0') + digits;
  else if (point >= digits.size())
    out = digits + QString(point - digits.size(), '0');
  else
    out = digits.left(point) + '.' + digits.mid(point);
  return negative ? '-' + out : out;
}

QString FormatFloat3(double v) {
  // The three decimals guarantee a point, so trimming zeros stops there and does not eat into
  // whole digits: 100 becomes "100.000", then "100".
  QString s = QString::number(v, 'f', 3);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  // A small negative value such as -0.0001 is rounded to "-0.000" and trimmed to "-0".
  if (s == "-0") s = "0";
  return s;
}

// buf must have room for 32 characters. The returned view points into it, so it is valid only as
// long as buf is.
std::string_view AnalogText(double v, char *buf) {
  // Written as a negation so that NaN is refused too; at 2048 the division below would be by zero.
  if (!(v < 2048)) return {};
  // Hundredths, rounded half to even; written as k / 100 without trailing zeros.
  const double k = std::nearbyint(v / (2048 - v) * 10000);
  // Just below 2048 the quotient can grow past what int64_t holds, and negative infinity gives
  // NaN; both return empty text before the cast.
  if (!(std::fabs(k) < 1e15)) return {};
  int64_t n = static_cast<int64_t>(k);
  char *p = buf;
  if (n < 0) {
    *p++ = '-';
    // The sign is written first and n made positive, because % keeps the sign of n and would spoil
    // the digit characters below. A negative value that rounds to 0 gets no sign.
    n = -n;
  }
  p = std::to_chars(p, buf + 32, n / 100).ptr;
  if (const int cents = static_cast<int>(n % 100)) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + cents / 10);
    // The tens digit is written even when it is 0, so 3205 gives "32.05"; the last digit is
    // dropped when it is 0.
    if (cents % 10) *p++ = static_cast<char>('0' + cents % 10);
  }
  return {buf, static_cast<size_t>(p - buf)};
}

QString AnalogValue(double v) {
  char buf[32];
  const std::string_view text = AnalogText(v, buf);
  // The text is copied out of the local buffer. A refused value gives an empty string.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString HeadingText(double h) {
  QString word;
  // The four main directions need an exact value, so 89.9 is still NE. Both 0 and 360 are N, but
  // each keeps its own number in the text. Negative values, values above 360 and NaN match no
  // range and give an empty string.
  if (h == 0 || h == 360) word = " N";
  else if (h > 0 && h < 90) word = " NE";
  else if (h == 90) word = " E";
  else if (h > 90 && h < 180) word = " SE";
  else if (h == 180) word = " S";
  else if (h > 180 && h < 270) word = " SW";
  else if (h == 270) word = " W";
  else if (h > 270 && h < 360) word = " NW";
  else return {};
  return PlainDecimal(h) + word;
}

}  // namespace vantrel
