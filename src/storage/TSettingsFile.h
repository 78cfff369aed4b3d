#pragma once
// "settings.ini" in the program folder: every section and key the program
// uses, with its type and default. Each getter reads the file and each setter
// writes it at once (nothing is cached), so any number of instances agree.
#include <QString>
#include <QVector>

#include "Units/FunctionsUnit.h"
#include "storage/TIniFile.h"
#include "storage/TSecretStore.h"

namespace vantrel {

namespace SettingsKeys {
inline const QString FileName = QStringLiteral("settings.ini");
// section "settings"
inline const QString Settings = QStringLiteral("settings");
inline const QString TimeZone = QStringLiteral("timezone");
inline const QString Lkm = QStringLiteral("lkm");
inline const QString Cost = QStringLiteral("cost");
inline const QString SyncTimer = QStringLiteral("syncTimer");
inline const QString DbSizeLimit = QStringLiteral("dbSizeLimit");
inline const QString RunOnStartup = QStringLiteral("RunOnStartup");
inline const QString AutoUpdate = QStringLiteral("AutoUpdate");
inline const QString DefaultType = QStringLiteral("DefaultType");
inline const QString LastCheck = QStringLiteral("LastCheck");
inline const QString Language = QStringLiteral("Language");
inline const QString AutoSync = QStringLiteral("AutoSync");
// section "ProxyServer" (stored, not applied)
inline const QString ProxySection = QStringLiteral("ProxyServer");
inline const QString UseProxyServer = QStringLiteral("UseProxyServer");
inline const QString ProxyServer = QStringLiteral("ProxyServer");
inline const QString ProxyPort = QStringLiteral("ProxyPort");
inline const QString ProxyUsername = QStringLiteral("ProxyUsername");
inline const QString ProxyPassword = QStringLiteral("ProxyPassword");  // never written to the file
// column choice sections: key "col" + N
inline const QString LiveTrackingColumns = QStringLiteral("LiveTrackingColumns");
inline const QString OperationColumns = QStringLiteral("OperationColumns");
// central directory parameters
inline const QString Central = QStringLiteral("central");
inline const QString CentralKeyText = QStringLiteral("keytext");
inline const QString CentralParams = QStringLiteral("params");
// map services
inline const QString Map = QStringLiteral("map");
inline const QString TileUrl = QStringLiteral("TileUrl");
inline const QString GeocodeUrl = QStringLiteral("GeocodeUrl");
inline const QString MapCenter = QStringLiteral("Center");  // "lat,lng,zoom"
// updates
inline const QString Update = QStringLiteral("update");
inline const QString UpdateUrl = QStringLiteral("URL");
inline const QString InstallCommand = QStringLiteral("InstallCommand");
}  // namespace SettingsKeys

// The computer's current offset from UTC in whole hours, fraction dropped.
int SystemTimeZoneHours();

class TSettingsFile {
 public:
  // fileName: full path of the file. secrets: where the proxy password goes
  // (null = the system keyring, DefaultSecretStore()).
  explicit TSettingsFile(const QString &fileName, ISecretStore *secrets = nullptr);
  // programFolder + "settings.ini".
  static QString FileNameIn(const QString &programFolder);
  // The file of the running program: AppSettings.AppPath + "settings.ini".
  static TSettingsFile OfProgram(ISecretStore *secrets = nullptr);

  const QString &FileName() const { return FIni.FileName(); }
  TIniFile &Ini() { return FIni; }
  const TIniFile &Ini() const { return FIni; }

  // --- section "settings" ------------------------------------------------------
  // Hours; default the computer's offset.
  int TimeZoneHours() const;
  // What the options window does on every refresh: read "timezone"; when it is
  // missing, empty or not a whole number, replace it by the computer's offset
  // and write it back (not into a file that cannot be read). Returns the hours.
  int RefreshTimeZone();
  void SetTimeZoneHours(int hours);

  double Lkm() const;  // litres per km, default 0.7
  void SetLkm(double value);
  double Cost() const;  // price of a litre, default 1
  void SetCost(double value);
  int SyncTimer() const;  // minutes, default 30
  void SetSyncTimer(int minutes);
  double DbSizeLimit() const;  // megabytes, default 250
  void SetDbSizeLimit(double megabytes);
  bool RunOnStartup() const;  // default false
  void SetRunOnStartup(bool value);
  bool AutoUpdate() const;  // default false
  void SetAutoUpdate(bool value);
  int DefaultType() const;  // tracker model index, default 0
  void SetDefaultType(int index);
  // Default: now, so a missing key means "just checked".
  bool HasLastCheck() const;
  TDateTime LastCheck(TDateTime now) const;
  void SetLastCheck(TDateTime value);
  // Whole days from LastCheck to now (0 when the key is missing).
  int WholeDaysSinceLastCheck(TDateTime now) const;
  QString Language() const;  // default "English"
  void SetLanguage(const QString &name);
  bool AutoSync() const;  // default false
  void SetAutoSync(bool value);

  // --- section "ProxyServer" -----------------------------------------------------
  bool UseProxyServer() const;
  void SetUseProxyServer(bool value);
  QString ProxyServer() const;
  void SetProxyServer(const QString &value);
  QString ProxyPort() const;
  void SetProxyPort(const QString &value);
  QString ProxyUsername() const;
  void SetProxyUsername(const QString &value);
  // The password lives in the secret store only. Writing also removes any
  // password an older file held in clear. An empty password removes the
  // stored one. When the keyring is unavailable nothing is stored and the
  // result says so (Status Unavailable, Message for the user).
  TSecretResult SetProxyPassword(const QString &password);
  // NotFound (and an empty password) when none is stored.
  TSecretResult ReadProxyPassword(QString &password) const;

  // --- column choices ------------------------------------------------------------
  // "columns" + (modelIndex + 1), modelIndex 0..6.
  static QString HistoricalColumnsSection(int modelIndex);
  // Key "col" + N: true when column N is shown; a missing key means shown.
  bool ColumnShown(const QString &section, int column) const;
  QVector<bool> ReadColumns(const QString &section, int count) const;
  // One key per column; eraseFirst erases the section before writing.
  void WriteColumns(const QString &section, const QVector<bool> &shown, bool eraseFirst);

  // --- central directory, map and update addresses ------------------------------
  // Empty (the default) means "not configured".
  QString CentralKeyText() const;
  void SetCentralKeyText(const QString &value);
  QString CentralParams() const;  // enciphered text, hexadecimal
  void SetCentralParams(const QString &value);
  QString TileUrl() const;
  void SetTileUrl(const QString &value);
  QString GeocodeUrl() const;
  void SetGeocodeUrl(const QString &value);
  QString MapCenter() const;
  void SetMapCenter(const QString &value);
  QString UpdateUrl() const;
  void SetUpdateUrl(const QString &value);
  // How a verified package is handed to the system; "{file}" stands for its
  // path. Default "xdg-open {file}" (also for an empty value).
  QString InstallCommand() const;
  void SetInstallCommand(const QString &value);

 private:
  QString SecretKey() const;
  TIniFile FIni;
  ISecretStore *FSecrets;
};

}  // namespace vantrel
