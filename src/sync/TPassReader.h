#pragma once
// The remote side of one tracker's record download: a thread that reads the
// passes of new records (at most PassRowLimit rows each, in increasing gm_id)
// from the record host and hands them on in chunks of one batch, so the
// download writes a batch as soon as it has arrived while the next rows are
// read. At most one pass's worth of chunks waits to be written, so no more
// than two passes are ever in memory.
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

// Up to BatchRows rows of one pass, in order. A pass arrives as its full
// chunks followed by a last chunk that ends it (the rest, possibly none).
struct TFetchedChunk {
  TRows Rows;
  bool PassEnd = false;  // the last chunk of its pass
  bool Stopped = false;  // with PassEnd: a stop request cut the read short and its rows were dropped
  int PassRows = 0;      // with PassEnd: how many rows the pass read
  int RowCount() const { return Rows.Count() / 9; }
};

class TPassReader {
 public:
  // passSql selects the records after one bound gm_id; remote is used by the
  // reader's thread alone from Start on. stop is the download's stop request.
  TPassReader(std::unique_ptr<TConnection> remote, QString passSql, int64_t after, const std::atomic<bool> &stop);
  ~TPassReader();  // ends the reading (dropping what is unread) and waits for the thread
  TPassReader(const TPassReader &) = delete;
  TPassReader &operator=(const TPassReader &) = delete;

  void Start();
  // The next chunk in order, waiting until it is read; rethrows what ended
  // the reader with an error. The last pass is one of at most BatchRows rows
  // or a stopped one; Take must not be called after its last chunk.
  std::unique_ptr<TFetchedChunk> Take();
  // Gives a written chunk's buffer back for the reading of the next rows.
  void Release(std::unique_ptr<TFetchedChunk> chunk);

 private:
  void Run();
  // Reads one pass after FAfter; false when it ends the download.
  bool ReadPass();
  std::unique_ptr<TFetchedChunk> FreeChunk();  // waits for room; null when abandoned
  void Publish(std::unique_ptr<TFetchedChunk> chunk);
  bool Stopping() const { return FStop || FAbandon; }

  std::unique_ptr<TConnection> FRemote;
  const QString FPassSql;
  int64_t FAfter;
  const std::atomic<bool> &FStop;
  std::atomic<bool> FAbandon{false};
  std::mutex FMutex;
  std::condition_variable FChanged;
  int FAllocated = 0;                                 // chunk buffers made so far
  std::vector<std::unique_ptr<TFetchedChunk>> FFree;  // buffers ready to be read into
  std::deque<std::unique_ptr<TFetchedChunk>> FReady;  // chunks read, in order
  std::exception_ptr FError;
  bool FEnded = false;  // the reader's thread has read its last pass (or failed)
  std::thread FThread;
};

}  // namespace vantrel
