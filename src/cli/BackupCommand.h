#pragma once
#include <QStringList>

namespace vantrel::cli {

// vantrel-cli backup show FILE ... (a backup's tabs written as "report" writes them).
int BackupCommand(const QStringList &args);

}  // namespace vantrel::cli
