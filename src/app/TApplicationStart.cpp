#include "app/TApplicationStart.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <cstdio>
#include <unistd.h>

#include "app/TFrmAbout.h"
#include "app/TMainForm.h"
#include "app/TSingleInstance.h"
#include "details/forms/TDetailsFrm.h"
#include "map/forms/TGeoFenceForm.h"
#include "map/forms/TLiveTrackingForm.h"
#include "map/forms/TMapToolsForm.h"
#include "map/forms/TPOIForm.h"
#include "map/forms/TTrackingReplayForm.h"
#include "options/TOptionsHooks.h"
#include "options/forms/TOptionsForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "shell/ProgramInfo.h"
#include "sync/forms/TAddAccountForm.h"
#include "sync/forms/TImportDataForm.h"
#include "storage/SharedModel.h"
#include "update/forms/TDownloaderForm.h"
#include "update/forms/TUpdaterForm.h"
#include "Units/ProgramFolder.h"
#include "widgets/TAccessibility.h"

namespace vantrel {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    return false;
  }
}

QString ApplicationTitle() { return QStringLiteral("Vantrel Fleet Management System"); }

void CreateWindows() {
  // Splash: the about window, on top, painted at once.
  auto *about = new TFrmAbout;
  about->VersionLabel->setText("V" VANTREL_VERSION);
  about->PlatformLabel->setText(QSysInfo::WordSize == 64 ? "64 Bit" : "32 Bit");
  about->ShowAsSplash();
  QCoreApplication::processEvents();

  auto *main = new TMainForm;
  QObject::connect(main, &TMainForm::Exited, qApp, [] { QCoreApplication::exit(0); });
  main->SetAboutWindow(about);
  QObject::connect(main, &QObject::destroyed, about, &QObject::deleteLater);

  // The shared dictionaries are process-wide objects (SharedModel). The
  // account dialog, then the synchronisation window, which opens the
  // configuration and runs the first-run hand-off.
  auto *account = new TAddAccountForm(main);
  auto *sync = new TImportDataForm(main, account);
  // The details panel reads the information database the synchronisation window opened.
  new TDetailsFrm(main);

  // What the options window's first-use rule asks: the synchronisation
  // window's lists (read back from the configuration).
  TOptionsHooks::Instance().AccountState = [] {
    return TOptionsHooks::TAccountState{AppSettings.ActiveUser.name,
                                        ConfigDatabase ? static_cast<int>(ConfigDatabase->Folders().size()) : 0};
  };
  // The update windows, before the options window: creating it may run the
  // automatic check. A package handed to the system ends the program.
  auto *downloader = new TDownloaderForm(main);
  auto *updater = new TUpdaterForm(downloader, main);
  QObject::connect(&TOptionsHooks::Instance(), &TOptionsHooks::updateCheckRequested, updater,
                   &TUpdaterForm::CheckAutomatically);
  QObject::connect(downloader, &TDownloaderForm::PackageHandedOver, main, &TMainForm::ExitApplication);
  QObject::connect(main->CheckUpdateMenuItem, &QAction::triggered, updater, [updater] {
    if (updater->isVisible()) updater->Checking(true);
    else updater->show();
    updater->raise();
  });
  main->CheckUpdateMenuItem->setEnabled(true);

  auto *options = new TOptionsForm(main);
  main->SetOptionsWindow(options);
  // First use after Apply: the data-folder window and the account dialog.
  QObject::connect(&TOptionsHooks::Instance(), &TOptionsHooks::firstUseRequested, sync, [sync, account] {
    sync->show();
    account->show();
    account->raise();
  });
  auto *search = new TSearchPanelsForm(main);
  search->Attach(main);
  auto *mapTools = new TMapToolsForm(main);
  mapTools->Attach(main);
  auto *live = new TLiveTrackingForm(*mapTools, main);
  live->Attach(main);
  main->StopLiveTrackingForExit = [live] { live->Live().Pause(); };
  // Replay: the search's historical tabs and on/off periods are its sources;
  // replay and live tracking exclude each other.
  auto *replay = new TTrackingReplayForm(*mapTools, main);
  replay->Attach(main);
  replay->SourcesProvider = [search] { return search->ReplaySources(); };
  replay->ClearLive = [live] { live->Live().Clear(); };
  live->ClearReplay = [replay] { replay->Replay().Clear(); };
  search->ClearReplay = [replay] { replay->Replay().Release(); };
  search->ClearLive = [live] {
    if (live->ToolButtonClearLive->isEnabled()) live->Live().Clear();
  };
  search->ShowLocation = [mapTools](double lat, double lng) { mapTools->ShowLocation(lat, lng); };
  search->LookUpAddress = [mapTools](double lat, double lng, std::function<void(const QString &)> done) {
    mapTools->AddressOf(lat, lng, std::move(done));
  };
  search->ReplayPeriod = [main, replay](TReplaySource source) {
    main->MainToolBarPager->SetActivePage(TMainForm::MapPage);
    main->TrackingReplayMenuButton->setEnabled(true);
    main->TrackingReplayMenuButtonControl->Open();
    replay->ReplayAll({std::move(source)});
  };
  main->FreeReplayForExit = [replay, search] {
    replay->Replay().Release();
    search->FreeTabs();
  };
  // The editors of the map window's POI and geofence lists.
  auto *poiEditor = new TPOIForm(*mapTools, main);
  auto *geofenceEditor = new TGeoFenceForm(*mapTools, main);
  QObject::connect(mapTools, &TMapToolsForm::PoiEditorRequested, poiEditor, [poiEditor](TOperationType mode, const QString &key) {
    if (mode == TOperationType::otEdit && !key.isEmpty()) poiEditor->ShowEdit(key);
    else poiEditor->ShowNew();
  });
  QObject::connect(mapTools, &TMapToolsForm::GeoFenceEditorRequested, geofenceEditor,
                   [geofenceEditor](TOperationType mode, const QString &key) {
                     if (mode == TOperationType::otEdit && !key.isEmpty()) geofenceEditor->ShowEdit(key);
                     else geofenceEditor->ShowNew();
                   });

  main->showMaximized();
}

int RunApplication(int argc, char **argv) {
  // Answered before the application exists: no display, no single-instance guard, no program folder.
  QStringList given;
  for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  if (const QString info = InfoRequest(given); !info.isEmpty()) {
    const QString text = info == QLatin1String("--version") ? VersionText(QStringLiteral("vantrel")) : WindowProgramHelp();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  // The map's web view shares OpenGL contexts with the windows; set before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The web engine refuses to start its sandbox for root and would end the
  // program: as root the map's page runs without it.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The map page is read to screen readers only with this set before the web engine starts.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
  TApplication app(argc, argv);
  InstallAccessibility();
  if (!GuardSingleInstance()) return 0;
  QStringList args = QCoreApplication::arguments();
  AppSettings.AppPath = ResolveProgramFolder(args, QCoreApplication::applicationDirPath());
  QApplication::setQuitOnLastWindowClosed(false);  // the exit sequence ends the run
  CreateWindows();
  return app.exec();
}

}  // namespace vantrel
