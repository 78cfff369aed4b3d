#pragma once
// The remote side of one tracker's record download: a thread that reads the
// passes of new records (at most PassRowLimit rows each, in increasing gm_id)
// from the record host while the download writes the pass before, so that
// reading and writing overlap. Two pass buffers take turns, so at most two
// passes are in memory: the one being written and the one being read.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel {

class TConnection;

// Cells of remote rows copied into one arena, nine per row.
class TRows {
 public:
  void Add(std::string_view cell) {
    FArena.append(cell);
    FEnds.push_back(FArena.size());
  }
  int Count() const { return static_cast<int>(FEnds.size()); }
  std::string_view Cell(int i) const {
    const size_t begin = i == 0 ? 0 : FEnds[static_cast<size_t>(i) - 1];
    return {FArena.data() + begin, FEnds[static_cast<size_t>(i)] - begin};
  }
  // Room for rows rows of about rowBytes bytes, so a pass does not grow its
  // arena step by step; pages not yet written take no memory.
  void Reserve(int rows, size_t rowBytes) {
    FArena.reserve(static_cast<size_t>(rows) * rowBytes);
    FEnds.reserve(static_cast<size_t>(rows) * 9);
  }
  void Clear() {  // keeps the memory for the next pass
    FArena.clear();
    FEnds.clear();
  }

 private:
  std::string FArena;
  std::vector<size_t> FEnds;
};

// One pass as read from the record host.
struct TFetchedPass {
  TRows Rows;
  bool Stopped = false;  // a stop request cut the read short; the rows read are dropped
  int RowCount() const { return Rows.Count() / 9; }
};

// The gm_id after which the pass following a pass of rowCount rows starts:
// the last row of the pass's last full batch is the newest one written (the
// rows after it are fetched again by the next pass). -1 when rowCount rows end
// the download (at most batchRows).
int64_t NextPassStart(const TRows &rows, int rowCount, int batchRows);

class TPassReader {
 public:
  // passSql selects the records after one bound gm_id; remote is used by the
  // reader's thread alone from Start on. stop is the download's stop request.
  TPassReader(std::unique_ptr<TConnection> remote, QString passSql, int64_t after, const std::atomic<bool> &stop);
  ~TPassReader();  // ends the reading (dropping what is unread) and waits for the thread
  TPassReader(const TPassReader &) = delete;
  TPassReader &operator=(const TPassReader &) = delete;

  void Start();
  // The next pass in order, waiting until it is read; rethrows what ended the
  // reader with an error. The last pass is one of at most BatchRows rows or a
  // stopped one; Take must not be called after it.
  std::unique_ptr<TFetchedPass> Take();
  // Gives a written pass's buffer back for the reading of the next pass.
  void Release(std::unique_ptr<TFetchedPass> pass);

 private:
  void Run();
  void ReadPass(TFetchedPass &pass);
  bool Stopping() const { return FStop || FAbandon; }

  std::unique_ptr<TConnection> FRemote;
  const QString FPassSql;
  int64_t FAfter;
  const std::atomic<bool> &FStop;
  std::atomic<bool> FAbandon{false};
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::unique_ptr<TFetchedPass>> FFree;  // buffers ready to be read into
  std::deque<std::unique_ptr<TFetchedPass>> FReady;  // passes read, in order
  std::exception_ptr FError;
  bool FEnded = false;  // the reader's thread has read its last pass (or failed)
  std::thread FThread;
};

}  // namespace vantrel
