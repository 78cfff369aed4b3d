#pragma once
// Turns one stored record (the track query's columns) into the cells of a
// record-grid row for a model's column layout. Cells are views into the
// record's own bytes, into constant texts or into the decoder's scratch space,
// so a row costs no allocation; they stay valid until the next Decode.
#include <QHash>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/Geofences.h"
#include "records/TTrackingSearch.h"
#include "records/TrackerModels.h"

namespace vantrel {

using TGeofenceDic = QHash<QString, TGFObj>;

// The query columns the row filling reads.
struct TRawRecord {
  std::string_view time, lat, lng, speed, ori, data, mileage, running;
};

class TRecordDecoder {
 public:
  // Geofences of search.Geofences are looked up in dic (ids without an entry are skipped).
  TRecordDecoder(const TTrackingSearch &search, const TColumnDefs &defs, const TGeofenceDic &dic);

  // Fills the cells of one row. extPowerAbove: the external-power-off cell of
  // the grid row above holds "1" (the latch of PX740 and M7 carries it).
  void Decode(const TRawRecord &rec, bool extPowerAbove);
  const std::string_view *Cells() const { return FCells.data(); }
  int CellCount() const { return static_cast<int>(FCells.size()); }
  // The external-power-off value of the row just decoded.
  bool ExtPowerOff() const { return FExtPowerOff; }

 private:
  struct TFence {
    std::string name;
    std::vector<TGeoPoint> points;
  };
  void Set(TField f, std::string_view v) {
    const int c = FDefs.Col(f);
    if (c >= 0) FCells[static_cast<size_t>(c)] = v;
  }
  std::string_view Field(int i) const { return i < FFieldCount ? FFields[static_cast<size_t>(i)] : std::string_view(); }
  bool HasField(int i) const { return i < FFieldCount; }
  std::string_view Scratch(std::string_view text);
  void SignalFrom(int i, int checkField);
  void Latch(bool above);
  // Analog cell from a hexadecimal field; nothing when the field is not hexadecimal.
  void SetHexAnalog(TField f, std::string_view hexText);
  // GPS and GSM quality in fields 2 and 3; a GPS quality below 4 means no signal.
  void SetSignalQuality();
  void DecodeZR();
  void DecodePX740(bool above);
  void DecodePX580();
  void DecodePX26();
  void DecodeM7(bool above);
  void DecodeLW452();
  void DecodeGB3600();
  void MarkGeofences(const TRawRecord &rec);

  const TColumnDefs &FDefs;
  std::optional<TTrackerModel> FModel;
  QString FInputs;
  bool FHasSpeedLimit = false;
  double FSpeedLimit = 0;
  std::vector<TFence> FFences;
  std::vector<std::string_view> FCells;
  std::array<std::string_view, 64> FFields;
  int FFieldCount = 0;
  std::array<char, 512> FScratch{};
  size_t FScratchUsed = 0;
  std::string FArea;
  bool FExtPowerOff = false;
};

}  // namespace vantrel
