#pragma once
// The re-check of a stored account against the service before the program
// acts for it (a synchronisation run, an edit of the company's POIs or
// geofences): the stored login, the company and its database host in the
// central directory, the user's row in the company database.
#include <QDateTime>
#include <QString>

#include "storage/SharedModel.h"
#include "sync/AccountLookup.h"

namespace vantrel {

// Whether the account may act; Reason names a refusal.
struct TAccountCheck {
  bool Valid = false;
  QString Reason;
};
// The last step: the user's row against the stored login, activity and expiry.
TAccountCheck ValidateAccount(const TActiveUser &user, const QString &loginName, const QString &loginDigest,
                              const QDateTime &now);

struct TRightsRequest {
  QString ConfigPath;   // configuration database (Login_tbl)
  QString AccountName;  // the account as stored
  TCentralLogin Central;
};
// The whole check on the calling thread with its own connections. user's
// company, host and user-row fields are filled as they are read (a refusal
// before the user's row leaves the rest as it was). Connection and SQL errors,
// and a company whose database host is not in the directory, throw EDatabaseError.
TAccountCheck CheckStoredAccount(const TRightsRequest &request, TActiveUser &user, const QDateTime &now);

}  // namespace vantrel
