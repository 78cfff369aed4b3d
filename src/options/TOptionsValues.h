#pragma once
// The general options as the options window shows them, and the routines
// that move them between "settings.ini" and the window: loading (with the
// time-zone default written back at once), applying, the update-check rule
// and the language list with the saved choice.
#include <QList>
#include <QString>
#include <QStringList>

#include "Units/FunctionsUnit.h"
#include "options/LanguageFiles.h"
#include "storage/TSecretStore.h"
#include "storage/TSettingsFile.h"

namespace vantrel {

// Ranges and steps of the options window's controls; loaded values are kept inside them.
namespace OptionRanges {
inline constexpr int TimeZoneMin = -12, TimeZoneMax = 13;
inline constexpr double FuelMin = 0.01, FuelMax = 100, FuelStep = 0.01;  // litres per km and price per litre
inline constexpr double SizeLimitMin = 250, SizeLimitMax = 10000, SizeLimitStep = 100;  // megabytes
inline constexpr int SyncIntervalMin = 15, SyncIntervalMax = 600;                     // minutes
inline constexpr int UpdateCheckDays = 15;  // automatic update check after more whole days than this
}  // namespace OptionRanges

struct TOptionsValues {
  int TimeZone = 0;  // hours
  double Lkm = 0.7;
  double Cost = 1;
  int SyncTimer = 30;
  double DbSizeLimit = 250;
  bool RunOnStartup = false;
  bool AutoUpdate = false;
  int DefaultType = 0;  // index into the tracker model list
  QString Language;     // display name of the chosen language file; empty = none chosen
  bool UseProxyServer = false;
  QString ProxyServer, ProxyPort, ProxyUsername, ProxyPassword;
  bool operator==(const TOptionsValues &) const = default;
};

// The values other windows read while the program runs, as the options
// window's controls show them now (also before Apply): the search window's
// initial tracker type, the on/off report's fuel figures, the synchronisation
// window's size limit and period. Changed only on the user-interface thread.
struct TOptionsLive {
  int DefaultType = 0;
  double Lkm = 0.7;
  double Cost = 1;
  double DbSizeLimit = 250;
  int SyncTimer = 30;
  bool operator==(const TOptionsLive &) const = default;
};
extern TOptionsLive OptionsLive;

// Reads the general and proxy options (defaults where absent, values kept in
// the controls' ranges, a tracker type outside 0..typeCount-1 becomes 0). The
// time zone falls back to the computer's whole-hour offset and is written back
// at once; AppSettings.TimeZone becomes hours * 3600. Language is the saved
// display name. The proxy password comes from the secret store (empty when
// none is stored or no keyring is available).
TOptionsValues LoadOptions(TSettingsFile &file, int typeCount);

// True when the automatic update check is due: AutoUpdate on and more than 15
// whole days since the last check.
bool UpdateCheckDue(bool autoUpdate, int wholeDaysSinceLastCheck);
bool UpdateCheckDue(const TSettingsFile &file, TDateTime now);

// Writes the options: LastCheck = now only when it is missing; an empty
// Language is written as "English". The proxy password goes to the secret
// store only when it differs from loadedPassword (what the window was shown),
// so a keyring that could not be read is never overwritten with nothing; the
// result tells whether a new password could be kept.
TSecretResult ApplyOptions(TSettingsFile &file, const TOptionsValues &values, TDateTime now,
                           const QString &loadedPassword);

// The language list of the program folder and the entry that matches the saved
// display name (-1 when none does).
struct TLanguageChoice {
  QList<TLanguageFileInfo> files;
  int selected = -1;
  QStringList DisplayNames() const;
};
TLanguageChoice ReadLanguageChoice(const QString &appPath, const QString &savedDisplayName);

// The first-use hand-off after Apply: no account is active and no data folder is listed.
bool FirstUseHandOffDue(const QString &activeAccount, int dataFolderCount);

// The current local time as the program counts it.
TDateTime NowDateTime();

}  // namespace vantrel
