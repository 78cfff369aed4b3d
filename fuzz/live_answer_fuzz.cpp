// Answers of live-data hosts: any body, then the grid row and icons drawn from it.
#include <QByteArray>

#include "FuzzInput.h"
#include "map/LiveDecoding.h"

using namespace vantrel;

// Feeds everything after the first byte to ParseLiveAnswer as a host's reply. A refusal must carry
// a reason; an accepted answer goes on to BuildLiveRow, with tracker members added for some
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::TFuzzInput in(data, size);
  const uint8_t type = in.Byte();
  const std::string_view body = in.Rest();
  QString why;
  std::optional<TLiveAnswer> answer = ParseLiveAnswer(QByteArray(body.data(), qsizetype(body.size())), &why);
  if (!answer) {
    if (why.isEmpty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  TTrackerObj tracker;
  // The one byte sets several things: 0x52 (82) gives ttype 5, a non-numeric speed limit, an empty
  // MileageInit and a call to AddTrackerMembers.
  tracker.id = "1", tracker.UnitID = "U1", tracker.ttype = QString::number(type % 11), tracker.img = "3";
  tracker.SpeedLimit = type & 0x10 ? QStringLiteral("fast") : QStringLiteral("80");
  tracker.MileageInit = type & 0x20 ? QStringLiteral("1e308") : QString();
  if (type & 0x40) AddTrackerMembers(answer->json, tracker);
  const std::vector<TGFObj> geofences{{"1", "Yard", "(25,55),(25.2,55),(25.2,55.2)"}, {"2", "Bad", "(x,y)"}};
  BuildLiveRow(*answer, geofences, 1700000000, fuzz::NoTexts);
  return 0;
}
