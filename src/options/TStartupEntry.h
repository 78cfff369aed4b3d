#pragma once
// Start with the user's log-in: an XDG autostart entry named "VOD"
// ($XDG_CONFIG_HOME/autostart/VOD.desktop) that runs the program file.
#include <QString>

namespace vantrel {

// Full path of the entry; $XDG_CONFIG_HOME defaults to ~/.config.
QString StartupEntryPath();

// The Exec value that runs executablePath with no arguments, quoted and
// escaped as desktop entries require when the path holds special characters.
QString DesktopExecValue(const QString &executablePath);

// Writes (or rewrites) the entry for executablePath; false when it cannot be written.
bool WriteStartupEntry(const QString &executablePath);
// Removes the entry; true when it is gone (also when there was none).
bool RemoveStartupEntry();

// Checked: write the entry for executablePath; unchecked: remove it.
bool ApplyStartupEntry(bool runOnStartup, const QString &executablePath);

}  // namespace vantrel
