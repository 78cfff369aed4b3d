#pragma once
#include <QStringList>

namespace vantrel::cli {

// "details users|trackers --format json|csv --out FILE|-": the account details
// reports of the active account, with the texts the details window shows.
int DetailsCommand(const QStringList &args);

}  // namespace vantrel::cli
