/*
 * Moves the options between the settings file and a plain TOptionsValues record, without touching
 * a control. LoadOptions brings what it reads into the ranges of the controls, and ApplyOptions
 * writes a record back as it stands. Loading also has side effects: it sets AppSettings.TimeZone
 * and may correct the stored time zone. The remaining functions are small rules that the options
 * window combines with these two.
 */
#include "options/TOptionsValues.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "storage/SharedModel.h"

namespace vantrel {

TOptionsLive OptionsLive;

namespace {

// Rounds before clamping, so a value that rounds below the range is still lifted into it: with two
// decimals 0.004 becomes 0 and then 0.01.
double InRange(double value, double low, double high, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::clamp(std::round(value * scale) / scale, low, high);
}

}  // namespace

TOptionsValues LoadOptions(TSettingsFile &file, int typeCount) {
  namespace R = OptionRanges;
  TOptionsValues v;
  // A stored 14 is shown as 13, written back as 13, and gives AppSettings.TimeZone 46800.
  const int stored = file.RefreshTimeZone();
  v.TimeZone = std::clamp(stored, R::TimeZoneMin, R::TimeZoneMax);
  // What the time-zone edit shows is what the file keeps and the reports use
  // (a file that cannot be read keeps what it holds).
  if (v.TimeZone != stored && file.Ini().Problem().isEmpty()) file.SetTimeZoneHours(v.TimeZone);
  AppSettings.TimeZone = v.TimeZone * 3600;

  v.Lkm = InRange(file.Lkm(), R::FuelMin, R::FuelMax, 2);
  v.Cost = InRange(file.Cost(), R::FuelMin, R::FuelMax, 2);
  v.SyncTimer = std::clamp(file.SyncTimer(), R::SyncIntervalMin, R::SyncIntervalMax);
  v.DbSizeLimit = InRange(file.DbSizeLimit(), R::SizeLimitMin, R::SizeLimitMax, 0);
  v.RunOnStartup = file.RunOnStartup();
  v.AutoUpdate = file.AutoUpdate();
  v.DefaultType = file.DefaultType();
  if (v.DefaultType < 0 || v.DefaultType >= typeCount) v.DefaultType = 0;
  v.Language = file.Language();

  v.UseProxyServer = file.UseProxyServer();
  v.ProxyServer = file.ProxyServer();
  v.ProxyPort = file.ProxyPort();
  v.ProxyUsername = file.ProxyUsername();
  QString password;
  // A failed read leaves ProxyPassword empty, just as the record starts.
  if (file.ReadProxyPassword(password).Ok()) v.ProxyPassword = password;
  return v;
}

bool UpdateCheckDue(bool autoUpdate, int wholeDaysSinceLastCheck) {
  // Strictly more: 15 whole days is not yet due, 16 is.
  return autoUpdate && wholeDaysSinceLastCheck > OptionRanges::UpdateCheckDays;
}

bool UpdateCheckDue(const TSettingsFile &file, TDateTime now) {
  return UpdateCheckDue(file.AutoUpdate(), file.WholeDaysSinceLastCheck(now));
}

TSecretResult ApplyOptions(TSettingsFile &file, const TOptionsValues &v, TDateTime now,
                           const QString &loadedPassword) {
  file.SetRunOnStartup(v.RunOnStartup);
  file.SetAutoUpdate(v.AutoUpdate);
  file.SetSyncTimer(v.SyncTimer);
  file.SetDbSizeLimit(v.DbSizeLimit);
  if (!file.HasLastCheck()) file.SetLastCheck(now);
  file.SetLanguage(v.Language.isEmpty() ? QStringLiteral("English") : v.Language);
  file.SetTimeZoneHours(v.TimeZone);
  file.SetLkm(v.Lkm);
  file.SetCost(v.Cost);
  file.SetDefaultType(v.DefaultType);

  file.SetUseProxyServer(v.UseProxyServer);
  file.SetProxyServer(v.ProxyServer);
  file.SetProxyPort(v.ProxyPort);
  file.SetProxyUsername(v.ProxyUsername);
  // The password comes last, so it is not reached when a setter above throws. Clearing a loaded
  // password counts as a change and passes on an empty one.
  if (v.ProxyPassword == loadedPassword) return {};
  return file.SetProxyPassword(v.ProxyPassword);
}

QStringList TLanguageChoice::DisplayNames() const {
  QStringList names;
  for (const auto &f : files) names.append(f.displayName);
  return names;
}

TLanguageChoice ReadLanguageChoice(const QString &appPath, const QString &savedDisplayName) {
  TLanguageChoice choice;
  choice.files = ListLanguageFiles(appPath);
  // The first match wins when two files share a display name.
  for (int i = 0; i < choice.files.size(); ++i)
    if (choice.files[i].displayName == savedDisplayName) {
      choice.selected = i;
      break;
    }
  return choice;
}

bool FirstUseHandOffDue(const QString &activeAccount, int dataFolderCount) {
  return activeAccount.isEmpty() && dataFolderCount == 0;
}

TDateTime NowDateTime() { return ToDateTime(QDateTime::currentDateTime()); }

}  // namespace vantrel
