#pragma once
// Writing a list of report tabs in one of the command line's formats: the one
// place "report" and "backup show" hand their tabs to.
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/Reports.h"

namespace vantrel::cli {

// Throws TCliError(ecUsage) unless format is one of allowed and can be written
// to target (workbooks and printed reports need a file, not standard output).
void CheckTabFormat(const QString &format, const QStringList &allowed, const QString &target);

// Writes the tabs to target: "-" is standard output; a file is written through
// a temporary file that replaces it only when complete. Throws TCliError(ecFailed).
void WriteTabs(const std::vector<const TReportTab *> &tabs, const QString &format, bool display, const TLangText &lang,
               const QString &target);

}  // namespace vantrel::cli
