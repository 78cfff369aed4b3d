#pragma once
// The search window of the window benchmarks, reading the account folder
// "acc" of a data folder, attached to its main window.
#include <QString>

#include "app/TMainForm.h"
#include "reports/Reports.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/SharedModel.h"

namespace vantrel::bench {

// The master user "uid1" signed in, owner of tracker t1 (unit u1, vehicle V1,
// driver D1, PX740) of MakeOneTrackerAccount.
inline void SignInOwnerOfT1() {
  AppSettings.ActiveUser.id = "uid1";
  AppSettings.ActiveUser.priv = "1";
  TTrackerObj t;
  t.id = "t1";
  t.UnitID = "u1";
  t.VehicleReg = "V1";
  t.drivername = "D1";
  t.ttype = "5";
  t.users = "uid1";
  TrackersDic.Assign({{"t1", t}});
}

inline TSearchPanelsForm *AttachSearchWindow(TMainForm &main, const QString &dataFolder) {
  auto *form = new TSearchPanelsForm(&main);
  form->HaveDataFolders = [] { return true; };
  form->SourceProvider = [dataFolder] {
    TReportSource s;
    s.AccountDb = "acc";
    s.DataFolders = {dataFolder};
    s.InfoPath = dataFolder + "/acc/info";
    return s;
  };
  form->Attach(&main);
  return form;
}

}  // namespace vantrel::bench
