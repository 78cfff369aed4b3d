#pragma once
// The search window of the window benchmarks, reading the account folder
// "acc" of a data folder, attached to its main window.
#include <QString>

#include "app/TMainForm.h"
#include "reports/Reports.h"
#include "reports/forms/TSearchPanelsForm.h"

namespace vantrel::bench {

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
