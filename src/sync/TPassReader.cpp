#include "sync/TPassReader.h"

#include "storage/TConnection.h"
#include "sync/TSyncOneThread.h"

namespace vantrel {

namespace {
// The chunks of one pass: its full batches and the chunk that ends it.
constexpr int ChunksPerPass = PassRowLimit / BatchRows + 1;
// Chunk buffers at most: two passes.
constexpr int ChunkLimit = 2 * ChunksPerPass;
}  // namespace

TPassReader::TPassReader(std::unique_ptr<TConnection> remote, QString passSql, int64_t after,
                         const std::atomic<bool> &stop)
    : FRemote(std::move(remote)), FPassSql(std::move(passSql)), FAfter(after), FStop(stop) {}

TPassReader::~TPassReader() {
  FAbandon = true;
  {
    std::lock_guard g(FMutex);
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TPassReader::Start() { FThread = std::thread([this] { Run(); }); }

std::unique_ptr<TFetchedChunk> TPassReader::Take() {
  std::unique_lock g(FMutex);
  FChanged.wait(g, [&] { return !FReady.empty() || FEnded; });
  if (FReady.empty()) {
    if (FError) std::rethrow_exception(FError);
    throw EDatabaseError(QStringLiteral("The record host sent no further rows."));
  }
  auto chunk = std::move(FReady.front());
  FReady.pop_front();
  return chunk;
}

void TPassReader::Release(std::unique_ptr<TFetchedChunk> chunk) {
  {
    std::lock_guard g(FMutex);
    FFree.push_back(std::move(chunk));
  }
  FChanged.notify_all();
}

std::unique_ptr<TFetchedChunk> TPassReader::FreeChunk() {
  std::unique_lock g(FMutex);
  FChanged.wait(g, [&] { return !FFree.empty() || FAllocated < ChunkLimit || FAbandon; });
  if (FAbandon) return nullptr;
  std::unique_ptr<TFetchedChunk> chunk;
  if (!FFree.empty()) {
    chunk = std::move(FFree.back());
    FFree.pop_back();
  } else {
    chunk = std::make_unique<TFetchedChunk>();
    chunk->Rows.Reserve(BatchRows, 256);
    ++FAllocated;
  }
  chunk->Rows.Clear();
  chunk->PassEnd = chunk->Stopped = false;
  chunk->PassRows = 0;
  return chunk;
}

void TPassReader::Publish(std::unique_ptr<TFetchedChunk> chunk) {
  {
    std::lock_guard g(FMutex);
    FReady.push_back(std::move(chunk));
  }
  FChanged.notify_all();
}

void TPassReader::Run() {
  try {
    while (ReadPass()) {
    }
  } catch (...) {
    std::lock_guard g(FMutex);
    FError = std::current_exception();
  }
  {
    std::lock_guard g(FMutex);
    FEnded = true;
  }
  FChanged.notify_all();
}

bool TPassReader::ReadPass() {
  // A pass starts only when it can be read to its end without waiting: the
  // server drops a connection whose result is not read for a while.
  {
    std::unique_lock g(FMutex);
    FChanged.wait(g, [&] { return FAllocated - static_cast<int>(FFree.size()) <= ChunkLimit - ChunksPerPass || FAbandon; });
  }
  auto chunk = FreeChunk();
  if (!chunk) return false;
  auto q = FRemote->StreamQuery(FPassSql, {static_cast<qlonglong>(FAfter)});
  q->Open();
  if (!q->Eof() && q->FieldCount() < 9)
    throw EDatabaseError(QStringLiteral("The record table has %1 columns, 9 expected.").arg(q->FieldCount()));
  int rows = 0;
  int64_t lastFull = -1;  // gm_id of the last row of the pass's last full batch
  bool stopped = false;
  for (; !q->Eof(); q->Next()) {
    if (Stopping()) {
      stopped = true;
      break;
    }
    for (int c = 0; c < 9; ++c) chunk->Rows.Add(q->FieldBytes(c));
    if (++rows % BatchRows == 0) {
      lastFull = SqlInteger(chunk->Rows.Cell((BatchRows - 1) * 9));
      Publish(std::move(chunk));
      chunk = FreeChunk();
      if (!chunk) return false;
    }
  }
  stopped = stopped || Stopping();
  // The rest of the pass ends it; after a stop its rows are dropped.
  if (stopped) chunk->Rows.Clear();
  chunk->PassEnd = true;
  chunk->Stopped = stopped;
  chunk->PassRows = rows;
  Publish(std::move(chunk));
  // A pass of at most BatchRows rows ends the download; a longer one is
  // followed by a pass after its last full batch (the rows after it are read again).
  if (stopped || rows <= BatchRows) return false;
  FAfter = lastFull;
  return true;
}

}  // namespace vantrel
