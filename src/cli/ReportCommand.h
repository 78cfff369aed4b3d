#pragma once
#include <QStringList>

namespace vantrel::cli {

// vantrel-cli report KIND ... (reports as the search window builds them).
int ReportCommand(const QStringList &args);

}  // namespace vantrel::cli
