#pragma once
// The seven tracker device models: names, ttype codes, the record fields each
// one decodes into grid columns, alarm conditions, status code words and the
// two small value conversions.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "storage/SharedModel.h"

namespace vantrel {

// A translated text by language-file section and key; empty when absent.
using TLangText = std::function<QString(QStringView section, QStringView key)>;

// Position in the model list (the search window's model selector).
enum class TTrackerModel { ZR = 0, PX740, PX580, PX26, M7, LW452, GB3600 };
inline constexpr int ModelCount = 7;

// "ZR", "PX740", ... in selector order.
const QStringList &TrackerTypes();
// Decoding model of a ttype code: "1".."4" ZR, "5" PX740, ... "10" GB3600.
std::optional<TTrackerModel> ModelOfTType(QStringView ttype);
// The model name of a ttype code; any other value unchanged.
QString TTypeName(const QString &ttype);
// ttype codes the search window's tracker list offers for a model (ZR: 1, 2, 3).
const QStringList &TypeCodes(TTrackerModel model);

// The 33 record fields, in catalogue order.
enum class TField {
  vehicle, driver, unitid, time, lat, lng, speed, direction, signal, State, power,
  input1, input2, input3, input4, input5, output1, output2, output3, output4, output5,
  geofence, area, mileage, ad1, ad2, timeinterval, overspeed, gpsqsignal, gsmqsignal,
  running, idling, extpoweroff
};
inline constexpr int FieldCount = 33;
inline TField InputField(int n) { return static_cast<TField>(static_cast<int>(TField::input1) + n - 1); }
inline TField OutputField(int n) { return static_cast<TField>(static_cast<int>(TField::output1) + n - 1); }

// Grid column of every field for one model: col -1 = none.
struct TColumnDefs {
  std::array<TFieldRecord, FieldCount> Fields;
  TTrackerModel Model = TTrackerModel::ZR;
  int Col(TField f) const { return Fields[static_cast<size_t>(f)].col; }
  bool Has(TField f) const { return Col(f) >= 0; }
  // Highest column + 1 (column 0 holds no field).
  int ColCount() const;
  // Titles of columns 0 .. ColCount()-1 (column 0 empty).
  QStringList Titles() const;
};

// Fills the descriptors of the model at selector position: col, lbl (from the
// language texts) and visible (running, idling and external power off are hidden).
TColumnDefs BuildColumnDefs(int position, const TLangText &lang);
TColumnDefs BuildColumnDefs(TTrackerModel model, const TLangText &lang);

// Alarm items of the per-item filter, in record field order.
enum class TAlarmItem { VALID, Input1, Input2, Input3, Input4, Input5, Output1, Output2, Output3, Output4, Output5 };
const std::vector<TAlarmItem> &AlarmItems(TTrackerModel model);
// The field an item tests (VALID: signal); none for PX26's Input2.
std::optional<TField> AlarmItemField(TTrackerModel model, TAlarmItem item);
// Fields of the single-condition list: position p means field p / 2 is "1" (even) or "0" (odd).
const std::vector<TField> &AlarmConditionFields(TTrackerModel model);
// Number of items of the search window's alarm check list (PX26 offers VALID and Input1 only).
int AlarmCheckListCount(TTrackerModel model);

// Event words of PX740, PX26 and M7 (status field 1); empty for other codes.
QString EventName(int code);
// State words of PX580 (status field 8); empty for other codes.
QString StateName(int code);
// ZR code words (common_labels keys), empty key for other codes.
QString ZRPowerWord(int code, const TLangText &lang);
QString ZRStateWord(int code, const TLangText &lang, bool live = false);
// LW452 state words (80, 81, 82, 83, 89).
QString LW452StateWord(int code, const TLangText &lang);

// v / (2048 - v) * 10000 rounded half to even, / 100, as a number text. Values of
// 2048 and above have no reading (the divisor is zero or negative): empty text.
QString AnalogValue(double v);
// The same text written into buf (at least 32 bytes), for the record decoder.
std::string_view AnalogText(double v, char *buf);
// Heading followed by its compass word (" N", " NE", ...).
QString HeadingText(double h);

// A number as plain decimal text (shortest form, up to 15 significant digits,
// never in exponent form).
QString PlainDecimal(double v);
// "0.###": rounded to at most three decimals, trailing zeros dropped.
QString FormatFloat3(double v);

}  // namespace vantrel
