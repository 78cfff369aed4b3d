#pragma once
#include <QStringList>

namespace vantrel::cli {

// "account add|update|list|use|remove" and "folder add|edit|remove|list".
int AccountCommand(const QStringList &args);
int FolderCommand(const QStringList &args);

}  // namespace vantrel::cli
