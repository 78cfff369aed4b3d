#pragma once
// The sign-in check of the account dialog: looks the company up in the
// central directory, checks the user against the company's user table and,
// when the password matches, stores (or updates) the account in Login_tbl.
// Runs on its own thread; the verdict arrives as a queued signal, so the
// dialog waits in an event loop and never polls.
#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

#include "sync/AccountLookup.h"

namespace vantrel {

// Verdicts of a check. 0 = none yet; an error inside the check gives
// cvError with its message, so no caller ever waits for a verdict in vain.
enum TCheckVerdict : int { cvNone = 0, cvAccepted = 1, cvRefused = 2, cvError = 3 };

struct TCheckResult {
  int Verdict = cvNone;
  QString Message;  // "Wrong credentials" when refused; the cause of an error
};

class TCheckThread : public QObject {
  Q_OBJECT
 public:
  // Vupdate false: add the account; true: replace the stored data of
  // shownAccount (the account shown in the account list; empty = none).
  // The central parameters and the configuration file are taken from
  // AppSettings now, on the caller's thread.
  TCheckThread(const QString &Vuname, const QString &Vupass, const QString &Vucmp, bool Vupdate,
               const QString &shownAccount = {}, QObject *parent = nullptr);
  ~TCheckThread() override;  // waits for a running check

  // Runs the check on its own thread; CheckDone follows exactly once.
  void Start();
  // The check itself, on the calling thread.
  TCheckResult Execute();

 signals:
  void CheckDone(int verdict, const QString &message);

 private:
  TCheckResult Check();

  QString Tuname, Tupass, Tucmp;
  bool Tupdate;
  QString FShownAccount;
  TCentralLogin FCentral;
  int FPort;
  QString FConfigPath;
  std::unique_ptr<QThread> FThread;
};

}  // namespace vantrel
