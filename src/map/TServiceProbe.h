#pragma once
// Why a map or address service failed, in a user's words: the reading of a
// finished reply shared by the geocoder and the map-tile check, the notice
// shown in the map area (what failed, the service's address, the cause), and
// the check of one tile address the page could not load.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "records/TrackerModels.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vantrel {

struct TServiceFailure {
  enum TKind { sfNone, sfUnreachable, sfTimeout, sfStatus };
  TKind kind = sfNone;
  QString detail;  // sfUnreachable: the network's reason; sfStatus: the status number
  bool operator==(const TServiceFailure &) const = default;
};

// A GET of a map or address service: the transfer timeout and the program's name.
QNetworkRequest ServiceRequest(const QUrl &url, int timeoutMs);

// The failure of a finished reply; sfNone when it brought an answer. A reply
// ended by its transfer timeout reads as sfTimeout.
TServiceFailure ReplyFailure(const QNetworkReply &reply);

// The cause alone: the network's reason, or the texts of maps_labels
// servicetimeout and servicestatus.
QString FailureCause(const TServiceFailure &failure, const TLangText &lang);
// The notice for the map area: headline, the service's address and the
// cause, one to a line.
QString ServiceNotice(const QString &headline, const QString &address, const TServiceFailure &failure,
                      const TLangText &lang);

// Whether a tile address the page failed to load belongs to the configured
// tile template (same scheme, host and port): only such an address is asked.
bool IsTileOfTemplate(const QUrl &tile, const QString &tileTemplate);

class TServiceProbe : public QObject {
  Q_OBJECT
 public:
  explicit TServiceProbe(QObject *parent = nullptr);
  void SetTimeout(int milliseconds) { FTimeout = milliseconds; }
  // Asks url once; done runs later, on this thread, with what went wrong
  // (sfNone when the service answered).
  void Probe(const QUrl &url, std::function<void(const TServiceFailure &)> done);

 private:
  QNetworkAccessManager *FNet;
  int FTimeout = 10000;
};

}  // namespace vantrel
