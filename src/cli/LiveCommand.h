#pragma once
#include <QStringList>

namespace vantrel::cli {

// vantrel-cli live [--tracker ID]... [--once] [--format json|csv]: polls the
// live-data hosts as live tracking does and prints a line per answer.
int LiveCommand(const QStringList &args);

}  // namespace vantrel::cli
