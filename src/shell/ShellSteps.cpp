/*
 * Opens the configuration and its connections at start, tells whether an account and folders are
 * there to work with, and at exit releases the databases before emptying the shared dictionaries.
 */
#include "shell/ShellSteps.h"

#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"

namespace vantrel {

TConfigLists OpenConfiguration(QString &centralError, QString &setupError) {
  Setup_Config(AppSettings.AppPath);
  const TSettingsFile settings = TSettingsFile::OfProgram();
  TConfigLists lists = LoadConfig(settings, centralError);
  try {
    // Needs the account that LoadConfig chose; a failure becomes text in setupError, and the lists
    // are still returned.
    setup_connections(lists.ShownAccount);
  } catch (const std::exception &e) {
    setupError = QString::fromUtf8(e.what());
  }
  return lists;
}

bool HaveAccountAndFolder() {
  return !AppSettings.ActiveUser.id.isEmpty() && ConfigDatabase && !ConfigDatabase->Folders().empty();
}

bool RunExitSteps() {
  bool wiped = false;
  try {
    wiped = ResetConfigIfUnused();
  } catch (const std::exception &) {
    // A locked or damaged configuration file must not keep the program from ending.
  }
  Release_Databases();
  TrackersDic.Clear();
  GeoFencesDic.Clear();
  PoisDic.Clear();
  HostsDic.Clear();
  LastUpdatesDic.Clear();
  return wiped;
}

}  // namespace vantrel
