// Status texts of every tracker model, as stored records and as live answers.
#include "FuzzInput.h"
#include "map/LiveDecoding.h"
#include "records/TRecordDecoder.h"

using namespace vantrel;

// Decodes up to three records of one tracker model with a shared TRecordDecoder, and passes the
// same data text to DecodeLiveStatus. The first two bytes choose the model and the options; text
// fields supply the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::TFuzzInput in(data, size);
  const auto model = static_cast<TTrackerModel>(in.Byte() % ModelCount);
  const uint8_t flags = in.Byte();
  // Bit 0 wins over bit 1: flags 3 still gives 23.
  const QString inputs = flags & 1 ? QStringLiteral("23") : flags & 2 ? QStringLiteral("25") : QString();
  const TColumnDefs defs = BuildColumnDefs(model, fuzz::NoTexts);
  TTrackingSearch search;
  search.TrType = TypeCodes(model).front();
  search.Inputs = inputs;
  search.SpeedLimit = in.Text();
  search.Geofences = {QStringLiteral("1"), QStringLiteral("2")};
  const TGeofenceDic geofences{{QStringLiteral("1"), TGFObj{"1", "Yard", "(25,55),(25.2,55),(25.2,55.2)"}},
                               {QStringLiteral("2"), TGFObj{"2", "Broken", in.Text()}}};
  TRecordDecoder decoder(search, defs, geofences);
  // Several records through one decoder: its scratch space is reused between rows.
  for (int i = 0; i < 3 && !in.Empty(); ++i) {
    // Braced initialisers are evaluated left to right, so the fields are taken in member order;
    // once the input runs out, the remaining ones are empty.
    TRawRecord rec{in.Field(), in.Field(), in.Field(), in.Field(), in.Field(), in.Field(), in.Field(), in.Field()};
    // Bits 2, 3 and 4 belong to records 0, 1 and 2: flags 0x08 passes true for the second record
    // only.
    decoder.Decode(rec, (flags >> (2 + i)) & 1);
    size_t bytes = 0;
    for (int c = 0; c < decoder.CellCount(); ++c) bytes += decoder.Cells()[c].size();
    (void)bytes;
    const QString text = QString::fromLatin1(rec.data.data(), qsizetype(rec.data.size()));
    DecodeLiveStatus(search.TrType, text, inputs, QString::fromLatin1(rec.lat.data(), qsizetype(rec.lat.size())).toDouble(),
                     QString::fromLatin1(rec.lng.data(), qsizetype(rec.lng.size())).toDouble(), fuzz::NoTexts);
  }
  return 0;
}
