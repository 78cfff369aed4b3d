/*
 * Splits a record's status text into fields, lets one routine per model place them in grid cells,
 * then adds overspeed, idling and geofence marks. Decode blanks the row first, and a value whose
 * column is absent from the layout is dropped, so a blank cell means nothing was read while "0" is
 * a result. The model routine has to run before the shared steps: idling reads the input2 cell it
 * filled, and a zero position overrides the signal it set.
 */
#include "records/TRecordDecoder.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "storage/TRowFilter.h"

namespace vantrel {

namespace {

constexpr std::string_view One = "1", Zero = "0";

// Whole-field hexadecimal number.
bool ParseHex(std::string_view s, uint64_t &out) {
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  // from_chars stops at the first foreign character without an error, so the end check is what
  // rejects "1G" or "0x1F".
  return ec == std::errc() && p == s.data() + s.size();
}

// Whole-field decimal integer, optional sign.
bool ParseInt(std::string_view s, int64_t &out) {
  // from_chars accepts a minus but no plus, hence the plus is stripped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The three tests are false for text ParseNumber rejects, so unreadable text by itself neither
// marks overspeed nor overrides a signal.
bool NumberAbove(std::string_view s, double limit) {
  double v;
  return ParseNumber(s, v) && v > limit;
}
bool NumberBelow(std::string_view s, double limit) {
  double v;
  return ParseNumber(s, v) && v < limit;
}
bool IsZero(std::string_view s) {
  double v;
  return ParseNumber(s, v) && v == 0;
}

// substr throws beyond the end; a short text gives a blank cell instead.
std::string_view CharAt(std::string_view s, size_t i) { return i < s.size() ? s.substr(i, 1) : std::string_view(); }

}  // namespace

// defs is kept by reference and must outlive the decoder, while the fences are copied out of dic.
// A speed limit that does not parse leaves every row at overspeed "0".
TRecordDecoder::TRecordDecoder(const TTrackingSearch &search, const TColumnDefs &defs, const TGeofenceDic &dic)
    : FDefs(defs), FModel(ModelOfTType(search.TrType)), FInputs(search.Inputs) {
  FCells.resize(static_cast<size_t>(defs.ColCount()));
  const QByteArray limit = search.SpeedLimit.toUtf8();
  FHasSpeedLimit = ParseNumber(std::string_view(limit.constData(), static_cast<size_t>(limit.size())), FSpeedLimit);
  for (const QString &gid : search.Geofences) {
    const auto it = dic.constFind(gid);
    if (it == dic.constEnd()) continue;
    FFences.push_back({it->name.toStdString(), ParseGeofencePoints(it->data)});
  }
}

// Number texts are built in local buffers that end with the calling routine, so they are copied
// here before a cell views them. The space has a fixed size because growing it would move the
// bytes earlier cells point to.
std::string_view TRecordDecoder::Scratch(std::string_view text) {
  if (text.empty()) return {};  // an analog value off the scale: no address, which memcpy must not get
  if (FScratchUsed + text.size() > FScratch.size()) return {};  // never with the short values written here
  char *dest = FScratch.data() + FScratchUsed;
  std::memcpy(dest, text.data(), text.size());
  FScratchUsed += text.size();
  return {dest, text.size()};
}

void TRecordDecoder::Decode(const TRawRecord &rec, bool extPowerAbove) {
  std::fill(FCells.begin(), FCells.end(), std::string_view());
  FScratchUsed = 0;
  // Models without a power latch keep this false for the row.
  FExtPowerOff = false;
  Set(TField::time, rec.time);
  Set(TField::lat, rec.lat);
  Set(TField::lng, rec.lng);
  Set(TField::speed, rec.speed);
  Set(TField::direction, rec.ori);

  // Status text fields.
  const char sep = FModel == TTrackerModel::PX580 ? '|' : ',';
  FFieldCount = 0;
  // Empty text still yields one empty field, and pieces beyond the capacity of FFields are
  // dropped. PX580 splits at '|', which keeps the commas inside a field: "a|1,2|b" gives "a",
  // "1,2" and "b".
  for (std::string_view rest = rec.data;;) {
    const size_t at = rest.find(sep);
    if (FFieldCount < static_cast<int>(FFields.size())) FFields[static_cast<size_t>(FFieldCount++)] = rest.substr(0, at);
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 1);
  }
  if (FModel) {
    switch (*FModel) {
      case TTrackerModel::ZR: DecodeZR(); break;
      case TTrackerModel::PX740: DecodePX740(extPowerAbove); break;
      case TTrackerModel::PX580: DecodePX580(); break;
      case TTrackerModel::PX26: DecodePX26(); break;
      case TTrackerModel::M7: DecodeM7(extPowerAbove); break;
      case TTrackerModel::LW452: DecodeLW452(); break;
      case TTrackerModel::GB3600: DecodeGB3600(); break;
    }
    // Signal checks shared by every model but ZR: no position, no valid fix.
    if (*FModel != TTrackerModel::ZR && (IsZero(rec.lat) || IsZero(rec.lng))) Set(TField::signal, Zero);
  }
  // The limit itself is allowed: with 80, a speed of 80 gives "0" and 80.5 gives "1".
  Set(TField::overspeed, FHasSpeedLimit && NumberAbove(rec.speed, FSpeedLimit) ? One : Zero);

  Set(TField::mileage, rec.mileage);
  Set(TField::running, rec.running);
  // Both texts must match exactly, "1" for input2 and "0" for running. A layout without an input2
  // column therefore gets "0".
  if (FModel != TTrackerModel::PX26 && FDefs.Has(TField::idling)) {
    const std::string_view input2 = FDefs.Has(TField::input2) ? FCells[static_cast<size_t>(FDefs.Col(TField::input2))] : std::string_view();
    Set(TField::idling, input2 == One && rec.running == Zero ? One : Zero);
  }
  // With no fences the geofence and area cells stay blank rather than "0".
  if (!FFences.empty()) MarkGeofences(rec);
}

void TRecordDecoder::SignalFrom(int i, int checkField) {
  Set(TField::signal, Field(i));
  // This must follow the plain copy to override it. A check value of exactly 4 leaves the signal
  // as sent.
  if (NumberAbove(Field(checkField), 4)) Set(TField::signal, Zero);
}

void TRecordDecoder::Latch(bool above) {
  // External power cut from event 23 until event 22.
  const std::string_view code = Field(1);
  // Other codes inherit the row above, so rows must be decoded from the top down: codes 23, 35, 22
  // give "1", "1", "0".
  FExtPowerOff = code == "23" ? true : code == "22" ? false : above;
  Set(TField::extpoweroff, FExtPowerOff ? One : Zero);
}

void TRecordDecoder::DecodeZR() {
  // Taken as sent: neither the quality fields nor a zero position changes it for ZR.
  Set(TField::signal, Field(0));
  Set(TField::power, Field(1));
  Set(TField::State, Field(2));
  Set(TField::timeinterval, Field(3));
  Set(TField::gpsqsignal, Field(4));
  Set(TField::gsmqsignal, Field(5));
  Set(TField::output1, Field(9));
  Set(TField::input1, Field(14));
  Set(TField::input2, Field(15));
  Set(TField::input3, Field(16));
  Set(TField::input4, Field(17));
}

void TRecordDecoder::SetHexAnalog(TField f, std::string_view hexText) {
  uint64_t hex;
  if (!ParseHex(hexText, hex)) return;
  char buf[32];
  // "1F" reaches AnalogText as 31; an empty result leaves the cell blank.
  Set(f, Scratch(AnalogText(static_cast<double>(hex), buf)));
}

void TRecordDecoder::SetSignalQuality() {
  Set(TField::gpsqsignal, Field(2));
  // Callers run SignalFrom first, otherwise its copy would overwrite this "0".
  if (NumberBelow(Field(2), 4)) Set(TField::signal, Zero);
  Set(TField::gsmqsignal, Field(3));
}

void TRecordDecoder::DecodePX740(bool above) {
  SignalFrom(0, 5);
  Set(TField::State, Field(1));
  Set(TField::input2, Field(18));
  Set(TField::output1, Field(9));
  Set(TField::input1, Field(17));
  SetHexAnalog(TField::ad1, Field(25));
  SetSignalQuality();
  Latch(above);
}

void TRecordDecoder::DecodePX580() {
  SignalFrom(0, 1);
  int64_t state;
  char buf[32];
  // Rewriting through an integer normalises the text, so "007" is shown as "7".
  if (ParseInt(Field(8), state)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, state);
    Set(TField::State, Scratch({buf, static_cast<size_t>(r.ptr - buf)}));
  }
  const std::string_view io = Field(3);
  // A missing or other character leaves the cell blank instead of being taken for either state.
  auto inverted = [&](TField f, std::string_view c) {
    if (c == "0") Set(f, One);
    else if (c == "1") Set(f, Zero);
  };
  // Inputs count down from character 7 and outputs from character 15. For "0000010100000001",
  // input1 is "1", input3 is inverted to "0" and output1 is "1".
  Set(TField::input1, CharAt(io, 7));
  // Variant "25" exchanges characters 3 and 6 and takes input2 without inversion. Any other
  // non-empty variant leaves both cells blank.
  if (FInputs.isEmpty()) {
    Set(TField::input5, CharAt(io, 3));
    inverted(TField::input2, CharAt(io, 6));
  } else if (FInputs == QLatin1String("25")) {
    Set(TField::input5, CharAt(io, 6));
    Set(TField::input2, CharAt(io, 3));
  }
  inverted(TField::input3, CharAt(io, 5));
  Set(TField::input4, CharAt(io, 4));
  Set(TField::output1, CharAt(io, 15));
  Set(TField::output2, CharAt(io, 14));
  Set(TField::output3, CharAt(io, 13));
  Set(TField::output4, CharAt(io, 12));
  Set(TField::output5, CharAt(io, 11));
  // "1A,2B,3C" gives ad1 from 26 and ad2 from 43; further values are ignored.
  if (HasField(4)) {
    const std::string_view analog = Field(4);
    const size_t comma = analog.find(',');
    SetHexAnalog(TField::ad1, analog.substr(0, comma));
    if (comma != std::string_view::npos) {
      const std::string_view second = analog.substr(comma + 1);
      SetHexAnalog(TField::ad2, second.substr(0, second.find(',')));
    }
  }
  uint64_t gsm;
  // Hexadecimal in the record, decimal in the cell: "1F" becomes "31".
  if (ParseHex(Field(6), gsm)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, gsm);
    Set(TField::gsmqsignal, Scratch({buf, static_cast<size_t>(r.ptr - buf)}));
  }
}

void TRecordDecoder::DecodePX26() {
  SignalFrom(0, 5);
  Set(TField::State, Field(1));
  Set(TField::input1, Field(17));
  SetSignalQuality();
}

void TRecordDecoder::DecodeM7(bool above) {
  SignalFrom(0, 5);
  // Variant "23" exchanges fields 18 and 19; any other non-empty variant leaves both inputs blank.
  if (FInputs.isEmpty()) {
    Set(TField::input3, Field(19));
    Set(TField::input2, Field(18));
  } else if (FInputs == QLatin1String("23")) {
    Set(TField::input2, Field(19));
    Set(TField::input3, Field(18));
  }
  Set(TField::State, Field(1));
  Set(TField::input1, Field(17));
  Set(TField::output1, Field(9));
  Set(TField::output2, Field(10));
  Set(TField::output3, Field(11));
  SetHexAnalog(TField::ad1, Field(25));
  SetSignalQuality();
  Latch(above);
}

void TRecordDecoder::DecodeLW452() {
  // No field is read for the signal, so only the zero-position check in Decode can lower it.
  Set(TField::signal, One);
  Set(TField::State, Field(2));
  const std::string_view io = Field(1);
  Set(TField::input2, CharAt(io, 1));
  Set(TField::output1, CharAt(io, 0));
  // Without this field both cells stay blank. There is no latch here: the row's own code decides
  // alone.
  if (HasField(2)) {
    Set(TField::input1, Field(2) == "81" ? One : Zero);
    FExtPowerOff = Field(2) == "89";
    Set(TField::extpoweroff, FExtPowerOff ? One : Zero);
  }
}

void TRecordDecoder::DecodeGB3600() {
  SignalFrom(0, 5);
  Set(TField::output1, Field(8));
  Set(TField::output2, Field(9));
  Set(TField::input1, Field(4));
  Set(TField::input2, Field(5));
  Set(TField::input3, Field(6));
  int64_t v;
  // Decimal here, unlike the hexadecimal analog fields of the other models: "31" is 31 and "1F"
  // leaves the cell blank.
  if (ParseInt(Field(3), v)) {
    char buf[32];
    Set(TField::ad1, Scratch(AnalogText(static_cast<double>(v), buf)));
  }
  // Quality is only shown for this model; a low value does not clear the signal.
  Set(TField::gpsqsignal, Field(1));
  Set(TField::gsmqsignal, Field(2));
}

void TRecordDecoder::MarkGeofences(const TRawRecord &rec) {
  double lat = 0, lng = 0;
  const bool located = ParseNumber(rec.lat, lat) && ParseNumber(rec.lng, lng);
  FArea.clear();
  bool inside = false;
  for (const TFence &f : FFences) {
    if (located && PointInGeofence(f.points, lat, lng)) {
      if (!FArea.empty()) FArea += ';';
      FArea += f.name;
      inside = true;
    } else {
      // A miss must not undo an earlier hit: inside A and C but not B gives "A;C" and "1".
      inside = !FArea.empty();
    }
  }
  Set(TField::geofence, inside ? One : Zero);
  // The cell views FArea itself, so it is set after the last append, which could still move the
  // text.
  Set(TField::area, FArea);
}

}  // namespace vantrel
