#pragma once
#include <QStringList>

namespace vantrel::cli {

// "account add|update|list|use|remove", "folder add|edit|remove|list" and "config set-aside".
int AccountCommand(const QStringList &args);
int FolderCommand(const QStringList &args);
int ConfigCommand(const QStringList &args);

}  // namespace vantrel::cli
