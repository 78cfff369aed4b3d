#include "sync/TPassReader.h"

#include "storage/TConnection.h"
#include "sync/TSyncOneThread.h"

namespace vantrel {

int64_t NextPassStart(const TRows &rows, int rowCount, int batchRows) {
  if (rowCount <= batchRows) return -1;
  const int lastWritten = rowCount / batchRows * batchRows - 1;
  return SqlInteger(rows.Cell(lastWritten * 9));
}

TPassReader::TPassReader(std::unique_ptr<TConnection> remote, QString passSql, int64_t after,
                         const std::atomic<bool> &stop)
    : FRemote(std::move(remote)), FPassSql(std::move(passSql)), FAfter(after), FStop(stop) {
  FFree.push_back(std::make_unique<TFetchedPass>());
  FFree.push_back(std::make_unique<TFetchedPass>());
}

TPassReader::~TPassReader() {
  FAbandon = true;
  {
    std::lock_guard g(FMutex);
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TPassReader::Start() { FThread = std::thread([this] { Run(); }); }

std::unique_ptr<TFetchedPass> TPassReader::Take() {
  std::unique_lock g(FMutex);
  FChanged.wait(g, [&] { return !FReady.empty() || FEnded; });
  if (FReady.empty()) {
    if (FError) std::rethrow_exception(FError);
    throw EDatabaseError(QStringLiteral("The record host sent no further pass."));
  }
  auto pass = std::move(FReady.front());
  FReady.pop_front();
  return pass;
}

void TPassReader::Release(std::unique_ptr<TFetchedPass> pass) {
  {
    std::lock_guard g(FMutex);
    FFree.push_back(std::move(pass));
  }
  FChanged.notify_all();
}

void TPassReader::Run() {
  try {
    for (;;) {
      std::unique_ptr<TFetchedPass> pass;
      {
        std::unique_lock g(FMutex);
        FChanged.wait(g, [&] { return !FFree.empty() || FAbandon; });
        if (FAbandon) break;
        pass = std::move(FFree.back());
        FFree.pop_back();
      }
      ReadPass(*pass);
      const int64_t next = pass->Stopped ? -1 : NextPassStart(pass->Rows, pass->RowCount(), BatchRows);
      {
        std::lock_guard g(FMutex);
        FReady.push_back(std::move(pass));
      }
      FChanged.notify_all();
      if (next < 0) break;
      FAfter = next;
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

void TPassReader::ReadPass(TFetchedPass &pass) {
  pass.Rows.Clear();
  pass.Rows.Reserve(PassRowLimit, 256);
  pass.Stopped = false;
  auto q = FRemote->StreamQuery(FPassSql, {static_cast<qlonglong>(FAfter)});
  q->Open();
  if (!q->Eof() && q->FieldCount() < 9)
    throw EDatabaseError(QStringLiteral("The record table has %1 columns, 9 expected.").arg(q->FieldCount()));
  for (; !q->Eof(); q->Next()) {
    if (Stopping()) {
      // A stop during the read drops the pass's rows.
      pass.Rows.Clear();
      pass.Stopped = true;
      return;
    }
    for (int c = 0; c < 9; ++c) pass.Rows.Add(q->FieldBytes(c));
  }
  pass.Stopped = Stopping();
  if (pass.Stopped) pass.Rows.Clear();
}

}  // namespace vantrel
