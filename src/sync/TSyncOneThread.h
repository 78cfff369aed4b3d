#pragma once
// Downloads one tracker's new records from its remote record table into the
// tracker's record database in the account folder: passes of at most
// PassRowLimit rows in increasing gm_id order, written in batches of
// BatchRows rows, one transaction per batch. Runs on its own thread with its
// own connections (central, remote, record and information database).
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sync/TSyncSession.h"

namespace vantrel {

class TConnection;

// The integer SQLite's CAST(text AS integer) gives: leading blanks, a sign and
// digits; 0 when there are none.
int64_t SqlInteger(std::string_view text);

// The newest record time stored so far.
struct TNewest {
  std::string Time;  // as stored; empty = none
  void Add(const std::vector<std::string_view> &cells);  // nine cells per row

 private:
  int64_t FTimeValue = INT64_MIN;  // Time as a number, once read
};

inline constexpr int PassRowLimit = 50000;
inline constexpr int BatchRows = 500;

// The insert of n rows: "INSERT INTO gps_Track SELECT null,?x9" joined by " UNION ALL SELECT null,?x9".
QString BatchInsertSql(int rows);

// The highest gm_id stored in any of the data folders' copies of the tracker's
// record database (folder order; folders without the file are passed over), or 0.
int64_t ResumePoint(const QStringList &dataFolders, const QString &accountDb, const QString &trackerDb);

class TSyncOneThread {
 public:
  TSyncOneThread(TSyncSession *session, TSyncRunSetup setup, const QString &CTrkID);
  ~TSyncOneThread();  // waits for the thread
  TSyncOneThread(const TSyncOneThread &) = delete;
  TSyncOneThread &operator=(const TSyncOneThread &) = delete;

  void Start();
  // Stops writing at the next record; the current pass's bookkeeping is still done.
  void StopThreadSync() { FStopSyncOne = true; }
  const QString &TrkID() const { return FTrkID; }

  // Set by the coordinator when it counts the worker as started, cleared when the worker ends.
  std::atomic<bool> Running{false};

 private:
  void Execute();
  // True when a damaged record file was set aside and downloaded afresh.
  bool Download();
  // The download into the record file at path; checkBeforeWriting checks the
  // file for damage before the first batch is written into it.
  void DownloadInto(const TTrackerObj &tracker, const QString &path, bool checkBeforeWriting);
  // After a pass: the newest stored time into updatetrks, and the window told.
  void FinishPass(TConnection &info, const QString &unit, const TNewest &newest);

  TSyncSession *FSession;
  TSyncRunSetup FSetup;
  QString FTrkID;
  int FId;
  std::atomic<bool> FStopSyncOne{false};
  std::thread FThread;
};

}  // namespace vantrel
