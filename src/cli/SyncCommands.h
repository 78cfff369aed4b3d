#pragma once
#include <QStringList>

namespace vantrel::cli {

// "sync [--tracker ID]... [--quiet]" and "trackers [--format csv|json]".
int SyncCommand(const QStringList &args);
int TrackersCommand(const QStringList &args);

}  // namespace vantrel::cli
