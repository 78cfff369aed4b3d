#pragma once
#include <QStringList>

namespace vantrel::cli {

// "update check" and "update download --to DIR".
int UpdateCommand(const QStringList &args);

}  // namespace vantrel::cli
