/*
 * Stores secrets by key, either in the system keyring through QtKeychain or in a map guarded by a
 * mutex. Each keyring operation builds one job and passes it to RunJob, which waits for the
 * asynchronous answer and turns it into a TSecretResult. The wait runs a nested event loop, so
 * other events of the calling thread can be handled before the call returns.
 */
#include "storage/TSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vantrel {

namespace {

// A keyring is only reachable over the session bus; without one the keychain
// library may try to start a bus and stall, so say "unavailable" at once.
bool SessionBusPresent() {
  // Either the address variable or a "bus" entry in the runtime directory is enough; whether the
  // bus answers is not tested here.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

TSecretResult Unavailable(const QString &why) {
  return {TSecretStatus::Unavailable, QStringLiteral("No system keyring is available (%1).").arg(why)};
}

// Held by shared_ptr in both RunJob and the finished handler, because the job may have deleted
// itself by the time the result is read.
struct TJobOutcome {
  bool Done = false;
  QKeychain::Error Error = QKeychain::NoError;
  QString ErrorText;
  QString Data;
};

// Runs a keychain job to its end, processing events meanwhile. The job
// deletes itself, also when it outlives the wait.
template <typename Job, typename Prepare>
TSecretResult RunJob(const QString &service, const QString &key, Prepare prepare, QString *data) {
  if (!QCoreApplication::instance()) return Unavailable(QStringLiteral("no application object"));
  if (!SessionBusPresent()) return Unavailable(QStringLiteral("no session bus"));
  auto outcome = std::make_shared<TJobOutcome>();
  auto *job = new Job(service);
  job->setAutoDelete(true);
  // With no keyring the job must fail rather than fall back to storing the secret unencrypted.
  job->setInsecureFallback(false);
  job->setKey(key);
  prepare(*job);
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job *finished) {
    outcome->Done = true;
    outcome->Error = finished->error();
    outcome->ErrorText = finished->errorString();
    // Only a read job carries text; for write and delete jobs the cast gives null and Data stays
    // empty.
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished)) outcome->Data = read->textData();
    loop.quit();
  });
  // A keyring that never answers (locked prompt nobody sees) must not hang the program.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  job->start();
  // If the job finished inside start(), its quit() came before exec() and had no effect, so
  // entering the loop would wait out the full 20 seconds.
  if (!outcome->Done) loop.exec();
  if (!outcome->Done) {
    // The unfinished job still exists and runs on without a listener, so a write reported as
    // failed may yet take effect.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    return {TSecretStatus::Failed, QStringLiteral("The system keyring did not answer.")};
  }
  switch (outcome->Error) {
    case QKeychain::NoError:
      // Filled on success only; Read clears the secret beforehand, so every other result leaves it
      // empty.
      if (data) *data = outcome->Data;
      return {};
    case QKeychain::EntryNotFound:
      return {TSecretStatus::NotFound, {}};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      return Unavailable(outcome->ErrorText);
    default:
      return {TSecretStatus::Failed, QStringLiteral("The system keyring failed: %1").arg(outcome->ErrorText)};
  }
}

}  // namespace

TKeychainSecretStore::TKeychainSecretStore(QString service) : FService(std::move(service)) {}

TSecretResult TKeychainSecretStore::Write(const QString &key, const QString &secret) {
  return RunJob<QKeychain::WritePasswordJob>(
      FService, key, [&secret](QKeychain::WritePasswordJob &job) { job.setTextData(secret); }, nullptr);
}

TSecretResult TKeychainSecretStore::Read(const QString &key, QString &secret) {
  secret.clear();
  return RunJob<QKeychain::ReadPasswordJob>(FService, key, [](QKeychain::ReadPasswordJob &) {}, &secret);
}

TSecretResult TKeychainSecretStore::Remove(const QString &key) {
  return RunJob<QKeychain::DeletePasswordJob>(FService, key, [](QKeychain::DeletePasswordJob &) {}, nullptr);
}

TSecretResult TMemorySecretStore::Write(const QString &key, const QString &secret) {
  std::lock_guard g(FLock);
  // Replaces the value already stored under the key, if there is one.
  FValues.insert(key, secret);
  return {};
}

TSecretResult TMemorySecretStore::Read(const QString &key, QString &secret) {
  std::lock_guard g(FLock);
  const auto it = FValues.constFind(key);
  if (it == FValues.constEnd()) {
    secret.clear();
    return {TSecretStatus::NotFound, {}};
  }
  secret = it.value();
  return {};
}

TSecretResult TMemorySecretStore::Remove(const QString &key) {
  std::lock_guard g(FLock);
  return FValues.remove(key) ? TSecretResult{} : TSecretResult{TSecretStatus::NotFound, {}};
}

// Created on the first call and shared by all callers afterwards.
ISecretStore &DefaultSecretStore() {
  static TKeychainSecretStore store;
  return store;
}

}  // namespace vantrel
