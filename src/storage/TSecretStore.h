#pragma once
// Where secrets (the proxy password) are kept: the desktop keyring, never a
// plain file. The interface lets tests and headless runs use another store.
#include <QHash>
#include <QString>
#include <mutex>

namespace vantrel {

enum class TSecretStatus {
  Ok,           // done
  NotFound,     // read/remove: nothing stored under that key
  Unavailable,  // no keyring on this system (headless, no Secret Service): nothing was stored
  Failed        // the keyring refused or failed
};

struct TSecretResult {
  TSecretStatus Status = TSecretStatus::Ok;
  QString Message;  // for the user when Status is not Ok
  bool Ok() const { return Status == TSecretStatus::Ok; }
};

class ISecretStore {
 public:
  virtual ~ISecretStore() = default;
  virtual TSecretResult Write(const QString &key, const QString &secret) = 0;
  virtual TSecretResult Read(const QString &key, QString &secret) = 0;
  virtual TSecretResult Remove(const QString &key) = 0;
};

// The system keyring through QtKeychain (Secret Service / KWallet). Needs a
// QCoreApplication; without one, or without a keyring, answers Unavailable.
// It never falls back to storing the secret in a file.
class TKeychainSecretStore : public ISecretStore {
 public:
  explicit TKeychainSecretStore(QString service = QStringLiteral("vantrel"));
  TSecretResult Write(const QString &key, const QString &secret) override;
  TSecretResult Read(const QString &key, QString &secret) override;
  TSecretResult Remove(const QString &key) override;

 private:
  QString FService;
};

// Secrets held in memory only, for the process lifetime (tests, runs without a keyring).
class TMemorySecretStore : public ISecretStore {
 public:
  TSecretResult Write(const QString &key, const QString &secret) override;
  TSecretResult Read(const QString &key, QString &secret) override;
  TSecretResult Remove(const QString &key) override;

 private:
  std::mutex FLock;
  QHash<QString, QString> FValues;
};

// The store used when none is given: the keyring.
ISecretStore &DefaultSecretStore();

}  // namespace vantrel
