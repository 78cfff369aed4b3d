/*
 * Turns the text entries of one ini file into typed settings. A typical getter names its section,
 * key and fallback in a single FIni call, and the matching setter uses the same section and key,
 * so the fallback lives in the code and not in the file. The proxy password takes another path: it
 * goes through FSecrets, under an entry name derived from the absolute path of the ini file.
 * RefreshTimeZone is the one read that may also write.
 */
#include "storage/TSettingsFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <cmath>

#include "storage/SharedModel.h"

namespace vantrel {

namespace K = SettingsKeys;

int SystemTimeZoneHours() {
  // Whole hours, truncated toward zero like the system bias division.
  const QDateTime now = QDateTime::currentDateTime();
  // The offset is the one in force now, daylight saving included, so the result can change with
  // the season. An offset of 19800 seconds (+5:30) gives 5, and -12600 (-3:30) gives -3.
  return QTimeZone::systemTimeZone().offsetFromUtc(now) / 3600;
}

// The store is borrowed, not owned: a store passed in must outlive this object and its copies, and
// nothing here deletes it.
TSettingsFile::TSettingsFile(const QString &fileName, ISecretStore *secrets)
    : FIni(fileName), FSecrets(secrets ? secrets : &DefaultSecretStore()) {}

QString TSettingsFile::FileNameIn(const QString &programFolder) {
  QString folder = programFolder;
  // The slash is added only when it is missing, so "/opt/app" and "/opt/app/" give the same name.
  // An empty folder stays empty, which yields a name relative to the current directory instead of
  // one in the root.
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  return folder + K::FileName;
}

TSettingsFile TSettingsFile::OfProgram(ISecretStore *secrets) {
  // AppPath is read at the moment of the call, so it must be set before this runs; a later change
  // does not move an existing object to another file.
  return TSettingsFile(FileNameIn(AppSettings.AppPath), secrets);
}

// --- section "settings" -----------------------------------------------------------

int TSettingsFile::TimeZoneHours() const {
  bool ok = false;
  // The flag decides, not the number, because 0 is a valid offset. Text such as "5.5" or an empty
  // value fails to parse and falls back to the computer's offset, without a write.
  const int hours = FIni.ReadString(K::Settings, K::TimeZone, QString()).toInt(&ok);
  return ok ? hours : SystemTimeZoneHours();
}

int TSettingsFile::RefreshTimeZone() {
  bool ok = false;
  int hours = FIni.ReadString(K::Settings, K::TimeZone, QString()).toInt(&ok);
  if (!ok && FIni.Problem().isEmpty()) {
    hours = SystemTimeZoneHours();
    // Once written, the offset is an ordinary stored value: later reads return it even if the
    // computer moves to another zone.
    SetTimeZoneHours(hours);
  }
  return hours;
}

// Written as plain decimal text, the form that toInt accepts in both readers. The range is not
// checked here.
void TSettingsFile::SetTimeZoneHours(int hours) { FIni.WriteString(K::Settings, K::TimeZone, QString::number(hours)); }

double TSettingsFile::Lkm() const { return FIni.ReadFloat(K::Settings, K::Lkm, 0.7); }
void TSettingsFile::SetLkm(double value) { FIni.WriteFloat(K::Settings, K::Lkm, value); }
double TSettingsFile::Cost() const { return FIni.ReadFloat(K::Settings, K::Cost, 1.0); }
void TSettingsFile::SetCost(double value) { FIni.WriteFloat(K::Settings, K::Cost, value); }
// The stored number is returned as it stands, zero and negative values included, so limits are up
// to the caller.
int TSettingsFile::SyncTimer() const { return FIni.ReadInteger(K::Settings, K::SyncTimer, 30); }
void TSettingsFile::SetSyncTimer(int minutes) { FIni.WriteInteger(K::Settings, K::SyncTimer, minutes); }
double TSettingsFile::DbSizeLimit() const { return FIni.ReadFloat(K::Settings, K::DbSizeLimit, 250.0); }
void TSettingsFile::SetDbSizeLimit(double megabytes) { FIni.WriteFloat(K::Settings, K::DbSizeLimit, megabytes); }
bool TSettingsFile::RunOnStartup() const { return FIni.ReadBool(K::Settings, K::RunOnStartup, false); }
void TSettingsFile::SetRunOnStartup(bool value) { FIni.WriteBool(K::Settings, K::RunOnStartup, value); }
bool TSettingsFile::AutoUpdate() const { return FIni.ReadBool(K::Settings, K::AutoUpdate, false); }
void TSettingsFile::SetAutoUpdate(bool value) { FIni.WriteBool(K::Settings, K::AutoUpdate, value); }
int TSettingsFile::DefaultType() const { return FIni.ReadInteger(K::Settings, K::DefaultType, 0); }
void TSettingsFile::SetDefaultType(int index) { FIni.WriteInteger(K::Settings, K::DefaultType, index); }

bool TSettingsFile::HasLastCheck() const { return FIni.ValueExists(K::Settings, K::LastCheck); }
// The caller's own moment serves as the fallback, so a difference taken against that same moment
// is exactly zero when the key is missing.
TDateTime TSettingsFile::LastCheck(TDateTime now) const { return FIni.ReadDateTime(K::Settings, K::LastCheck, now); }
void TSettingsFile::SetLastCheck(TDateTime value) { FIni.WriteDateTime(K::Settings, K::LastCheck, value); }

// The difference of two moments is in days. The small addend, under a tenth of a millisecond,
// keeps a difference that floating point left just below a whole number from losing a day:
// 2.9999999999 counts as 3, while 2.9 stays 2. A last check later than now, as after the clock was
// set back, counts as a positive distance too.
int TSettingsFile::WholeDaysSinceLastCheck(TDateTime now) const {
  // Whole days between the two moments, whichever comes first.
  return static_cast<int>(std::trunc(std::fabs(now - LastCheck(now)) + 1e-9));
}

QString TSettingsFile::Language() const { return FIni.ReadString(K::Settings, K::Language, QStringLiteral("English")); }
void TSettingsFile::SetLanguage(const QString &name) { FIni.WriteString(K::Settings, K::Language, name); }
bool TSettingsFile::AutoSync() const { return FIni.ReadBool(K::Settings, K::AutoSync, false); }
void TSettingsFile::SetAutoSync(bool value) { FIni.WriteBool(K::Settings, K::AutoSync, value); }

// --- section "ProxyServer" ----------------------------------------------------------

bool TSettingsFile::UseProxyServer() const { return FIni.ReadBool(K::ProxySection, K::UseProxyServer, false); }
void TSettingsFile::SetUseProxyServer(bool value) { FIni.WriteBool(K::ProxySection, K::UseProxyServer, value); }
QString TSettingsFile::ProxyServer() const { return FIni.ReadString(K::ProxySection, K::ProxyServer, QString()); }
void TSettingsFile::SetProxyServer(const QString &value) { FIni.WriteString(K::ProxySection, K::ProxyServer, value); }
QString TSettingsFile::ProxyPort() const { return FIni.ReadString(K::ProxySection, K::ProxyPort, QString()); }
void TSettingsFile::SetProxyPort(const QString &value) { FIni.WriteString(K::ProxySection, K::ProxyPort, value); }
QString TSettingsFile::ProxyUsername() const { return FIni.ReadString(K::ProxySection, K::ProxyUsername, QString()); }
void TSettingsFile::SetProxyUsername(const QString &value) {
  FIni.WriteString(K::ProxySection, K::ProxyUsername, value);
}

// For "/opt/app/settings.ini" the entry is "ProxyServer/ProxyPassword@/opt/app/settings.ini". The
// absolute path makes a relative and a full file name lead to the same entry; after the folder is
// moved or renamed, the old entry is no longer found.
QString TSettingsFile::SecretKey() const {
  // One entry per settings file, so separate program folders keep separate passwords.
  return K::ProxySection + '/' + K::ProxyPassword + '@' + QFileInfo(FileName()).absoluteFilePath();
}

TSecretResult TSettingsFile::SetProxyPassword(const QString &password) {
  // A password an older file kept in clear goes away whatever the keyring says.
  FIni.DeleteKey(K::ProxySection, K::ProxyPassword);
  if (password.isEmpty()) {
    TSecretResult r = FSecrets->Remove(SecretKey());
    // Nothing to remove is already the wanted state, so NotFound is reported as Ok. Other failures
    // pass through with the store's own message.
    return r.Status == TSecretStatus::NotFound ? TSecretResult{} : r;
  }
  TSecretResult r = FSecrets->Write(SecretKey(), password);
  // Only the message is extended; Status stays, so the caller can still tell Unavailable from
  // Failed. Trimming drops the trailing space left when the store gave no text.
  if (!r.Ok())
    r.Message = QStringLiteral("The proxy password was not saved. %1").arg(r.Message).trimmed();
  return r;
}

TSecretResult TSettingsFile::ReadProxyPassword(QString &password) const {
  // Cleared first, so a password left in the variable by an earlier call is not taken for the
  // stored one when the read fails.
  password.clear();
  return FSecrets->Read(SecretKey(), password);
}

// --- column choices -------------------------------------------------------------------

QString TSettingsFile::HistoricalColumnsSection(int modelIndex) {
  // Section names count from 1 while column keys count from 0: model 0 uses "columns1", and its
  // first column is "col0".
  return QStringLiteral("columns") + QString::number(modelIndex + 1);
}

bool TSettingsFile::ColumnShown(const QString &section, int column) const {
  return FIni.ReadBool(section, QStringLiteral("col") + QString::number(column), true);
}

QVector<bool> TSettingsFile::ReadColumns(const QString &section, int count) const {
  // The count must not be negative. Keys stored for columns at or beyond it are ignored.
  QVector<bool> shown(count, true);
  for (int i = 0; i < count; ++i) shown[i] = ColumnShown(section, i);
  return shown;
}

void TSettingsFile::WriteColumns(const QString &section, const QVector<bool> &shown, bool eraseFirst) {
  // Without the erase, keys past the new length survive: writing 6 columns over 10 leaves "col6"
  // to "col9" with their old values. The erase takes everything else in the section too.
  if (eraseFirst) FIni.EraseSection(section);
  for (int i = 0; i < shown.size(); ++i) FIni.WriteBool(section, QStringLiteral("col") + QString::number(i), shown[i]);
}

// --- central directory, map and update addresses ------------------------------------

QString TSettingsFile::CentralKeyText() const { return FIni.ReadString(K::Central, K::CentralKeyText, QString()); }
void TSettingsFile::SetCentralKeyText(const QString &value) { FIni.WriteString(K::Central, K::CentralKeyText, value); }
QString TSettingsFile::CentralParams() const { return FIni.ReadString(K::Central, K::CentralParams, QString()); }
void TSettingsFile::SetCentralParams(const QString &value) { FIni.WriteString(K::Central, K::CentralParams, value); }
QString TSettingsFile::TileUrl() const { return FIni.ReadString(K::Map, K::TileUrl, QString()); }
void TSettingsFile::SetTileUrl(const QString &value) { FIni.WriteString(K::Map, K::TileUrl, value); }
QString TSettingsFile::GeocodeUrl() const { return FIni.ReadString(K::Map, K::GeocodeUrl, QString()); }
void TSettingsFile::SetGeocodeUrl(const QString &value) { FIni.WriteString(K::Map, K::GeocodeUrl, value); }
QString TSettingsFile::MapCenter() const { return FIni.ReadString(K::Map, K::MapCenter, QString()); }
void TSettingsFile::SetMapCenter(const QString &value) { FIni.WriteString(K::Map, K::MapCenter, value); }
QString TSettingsFile::UpdateUrl() const { return FIni.ReadString(K::Update, K::UpdateUrl, QString()); }
void TSettingsFile::SetUpdateUrl(const QString &value) { FIni.WriteString(K::Update, K::UpdateUrl, value); }
QString TSettingsFile::InstallCommand() const {
  // Trimming comes before the test, so a value of blanks also selects the default. The placeholder
  // is returned unfilled; the caller puts the path in.
  const QString command = FIni.ReadString(K::Update, K::InstallCommand, QString()).trimmed();
  return command.isEmpty() ? QStringLiteral("xdg-open {file}") : command;
}
// The text is stored as given, since trimming happens on reading. Storing an empty value brings
// the default command back.
void TSettingsFile::SetInstallCommand(const QString &value) {
  FIni.WriteString(K::Update, K::InstallCommand, value);
}

}  // namespace vantrel
