/*
 * Operates the main window by its ribbon, menus, tray items and keys, and checks what is then
 * shown, enabled, captioned or wiped. The panels in the drop-downs come from outside: a test puts
 * them into form.Panels, and the first show or a later AttachDropDownPanels hooks them up.
 * Language, settings, tracker dictionary and database connections are shared by the whole process,
 * so what one test leaves there the next one meets. Events are processed after showing a window or
 * changing its state, because the results may arrive later than the call.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/TFrmAbout.h"
#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "shell/ShellSteps.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"

using namespace vantrel;

namespace {

// Visibility is asked relative to the tabs' own panel, so the answer does not depend on whether
// the window itself is on the screen.
std::vector<QWidget *> ShownTabs(const TMainForm &form) {
  std::vector<QWidget *> shown;
  for (QWidget *tab : {form.OperationsReportTab, form.MapToolTab, form.SyncTab, form.AccountDetailsTab})
    if (tab->isVisibleTo(form.TabsPanel)) shown.push_back(tab);
  return shown;
}

// A panel another window would lend: it has state the user can set.
QWidget *MakePanel(const QString &name) {
  auto *panel = new QWidget;
  panel->setObjectName(name);
  auto *edit = new QLineEdit(panel);
  // The object name is how a test finds the edit again later, through the drop-down that holds the
  // panel.
  edit->setObjectName("Edit");
  panel->resize(220, 80);
  return panel;
}

// Returns each open drop-down and not just the first, so a comparison with a one-entry list also
// proves that the others are closed.
std::vector<TRibbonDropDown *> OpenDropDowns(const TMainForm &form) {
  std::vector<TRibbonDropDown *> open;
  for (TRibbonDropDown *d : form.MainToolBarPager->DropDowns())
    if (d->IsOpen()) open.push_back(d);
  return open;
}

}  // namespace

TEST(MainForm, EveryPageShowsExactlyItsOwnTabPanel) {
  TMainForm form;
  form.resize(1200, 700);
  form.show();
  EXPECT_EQ(form.MainToolBarPager->ActivePage(), TMainForm::SearchPage) << "the start page is Search";
  EXPECT_EQ(ShownTabs(form), std::vector<QWidget *>{form.OperationsReportTab});

  // The cases run in order on one window, and each starts from the page the last one left. The
  // final case relies on this: Search is open, and index 7 must leave it so.
  struct Case {
    const char *how;
    std::function<void()> go;
    QWidget *tab;
  } cases[] = {
      {"tab Map", [&] { form.MainToolBarPager->SetActivePage(TMainForm::MapPage); }, form.MapToolTab},
      {"tab Synchronization", [&] { form.MainToolBarPager->SetActivePage(TMainForm::SyncPage); }, form.SyncTab},
      {"tab Account Details", [&] { form.MainToolBarPager->SetActivePage(TMainForm::DetailsPage); },
       form.AccountDetailsTab},
      {"tab Search", [&] { form.MainToolBarPager->SetActivePage(TMainForm::SearchPage); }, form.OperationsReportTab},
      {"System menu MapTools", [&] { form.MapToolsMenuItem->trigger(); }, form.MapToolTab},
      {"System menu Account Details", [&] { form.AccountDetailsMenuItem->trigger(); }, form.AccountDetailsTab},
      {"System menu Sync", [&] { form.SyncMenuItem->trigger(); }, form.SyncTab},
      {"System menu Search", [&] { form.SearchMenuItem->trigger(); }, form.OperationsReportTab},
      {"an index beyond the pages changes nothing", [&] { form.MainToolBarPagerChange(7); }, form.OperationsReportTab},
  };
  for (const Case &c : cases) {
    c.go();
    // Comparing the whole list catches two faults at once: the right tab missing, and the previous
    // one still showing.
    EXPECT_EQ(ShownTabs(form), std::vector<QWidget *>{c.tab}) << c.how;
  }
}

TEST(MainForm, OneDropDownAtATimeAndPanelsKeepTheirState) {
  TMainForm form;
  form.resize(1200, 700);
  // The panels are lent before the window is shown, since the first show is what attaches them.
  form.Panels.TrackersPanel = MakePanel("TrackersPanel");
  form.Panels.GeoFencePanel = MakePanel("GeoFencePanel");
  form.Panels.SpeedPanel = MakePanel("SpeedPanel");
  auto *reports = new QComboBox;  // the search window's report list
  reports->addItems({"Historical", "Running"});
  form.Panels.ReportsComboBox = reports;
  form.show();  // the first show attaches the panels
  QApplication::processEvents();

  EXPECT_TRUE(form.TrackersMenuButton->isEnabled());
  EXPECT_TRUE(form.GeoFenceMenuButton->isEnabled());
  EXPECT_FALSE(form.ColumnsMenuButton->isEnabled()) << "no panel lent: nothing to show";
  EXPECT_TRUE(form.TrackersMenuButtonControl->FooterVisible());
  EXPECT_FALSE(form.SpeedMenuButtonControl->FooterVisible());
  EXPECT_FALSE(form.SpeedMenuButton->isEnabled()) << "speed search is off at start";
  // The speed button needs two things, a lent panel and the ticked box. The panel was there from
  // the start, so the tick alone makes the difference here.
  form.SpeedCheckBox->setChecked(true);
  EXPECT_TRUE(form.SpeedMenuButton->isEnabled());

  form.TrackersMenuButton->click();
  EXPECT_EQ(OpenDropDowns(form), std::vector<TRibbonDropDown *>{form.TrackersMenuButtonControl});
  // This text is the state that must survive while other drop-downs open and close; it is read
  // again further down.
  form.TrackersMenuButtonControl->Panel()->findChild<QLineEdit *>("Edit")->setText("Truck 4");

  // The report list belongs to the search window and is no ribbon drop-down, so its pop-up is
  // opened here to see that the ribbon closes it as well.
  reports->showPopup();
  form.GeoFenceMenuButton->click();
  EXPECT_EQ(OpenDropDowns(form), std::vector<TRibbonDropDown *>{form.GeoFenceMenuButtonControl});
  EXPECT_FALSE(reports->view()->isVisible()) << "the search window's lists close too";

  form.SpeedMenuButton->click();
  EXPECT_EQ(OpenDropDowns(form), std::vector<TRibbonDropDown *>{form.SpeedMenuButtonControl});

  // Back to the trackers: the same panel, as the user left it.
  form.TrackersMenuButton->click();
  EXPECT_EQ(OpenDropDowns(form), std::vector<TRibbonDropDown *>{form.TrackersMenuButtonControl});
  // The pointer is compared, not just the content: the panel must be the very one that was lent
  // and not a rebuilt copy.
  EXPECT_EQ(form.TrackersMenuButtonControl->Panel(), form.Panels.TrackersPanel.data());
  EXPECT_EQ(form.Panels.TrackersPanel->findChild<QLineEdit *>("Edit")->text(), "Truck 4");

  // Page change closes it.
  form.MainToolBarPager->SetActivePage(TMainForm::MapPage);
  EXPECT_TRUE(OpenDropDowns(form).empty());

  // The date-time switch enables its button.
  form.MainToolBarPager->SetActivePage(TMainForm::SearchPage);
  form.Panels.DateTimePanel = MakePanel("DateTimePanel");
  // This panel is lent after the first show, so it has to be attached by an explicit call.
  form.AttachDropDownPanels();
  EXPECT_TRUE(form.DateTimeMenuButton->isEnabled());
  form.DateTimeCheckBox->setChecked(false);
  EXPECT_FALSE(form.DateTimeMenuButton->isEnabled());
  // The combo box was made without a parent, so the test frees it.
  delete reports;
}

TEST(MainForm, ReplayMenuButtonFollowsTheResultsNotTheSearchSwitches) {
  TMainForm form;
  form.Panels.TrackingReplayPanel = MakePanel("TrackingReplayPanel");
  form.show();
  QApplication::processEvents();
  EXPECT_FALSE(form.TrackingReplayMenuButton->isEnabled()) << "nothing to replay at start, panel or not";

  form.TrackingReplayMenuButton->setEnabled(true);  // as a historical result enables it
  form.SpeedCheckBox->setChecked(true);
  form.DateTimeCheckBox->setChecked(false);
  // Attaching works out the enabled state of other ribbon buttons anew. This one must keep the
  // state it was given, as it must when the two switches above change.
  form.AttachDropDownPanels();
  EXPECT_TRUE(form.TrackingReplayMenuButton->isEnabled());
}

TEST(MainForm, TrayShowAndDoubleClickUndoOnlyTheMinimise) {
  TMainForm form;
  const std::function<void()> restore[] = {
      [&] { form.TrayShowItem->trigger(); },
      [&] { emit form.TrayIcon->activated(QSystemTrayIcon::DoubleClick); },
  };
  for (const auto &how : restore) {
    // Maximised and minimised are separate state flags, and both are set after these two calls.
    // Restoring may clear just the second; a plain showNormal would lose the first as well.
    form.showMaximized();
    form.showMinimized();
    QApplication::processEvents();
    how();
    QApplication::processEvents();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isMaximized()) << "a maximised window comes back maximised";
  }
}

TEST(MainForm, PointerEnteringAnyRibbonButtonClosesDropDowns) {
  TMainForm form;
  form.resize(1200, 700);
  form.Panels.TrackersPanel = MakePanel("TrackersPanel");
  form.show();
  QApplication::processEvents();

  // With no drop-down holding the pointer: the button's own enter event.
  form.TrackersMenuButton->click();
  ASSERT_TRUE(form.TrackersMenuButtonControl->IsOpen());
  // Sent straight to the button, without a pointer, so it tests the button's own reaction. The
  // second half of the test covers the other path, through the open drop-down.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(form.SearchToolBarButton, &enter);
  EXPECT_FALSE(form.TrackersMenuButtonControl->IsOpen()) << "a disabled ribbon button counts too";

  // While open the drop-down holds the pointer: moves over a button reach it.
  form.TrackersMenuButton->click();
  ASSERT_TRUE(form.TrackersMenuButtonControl->IsOpen());
  // An open pop-up receives the mouse moves for the whole program. The target's centre is
  // therefore given in the drop-down's own coordinates, which may lie outside it, and in global
  // ones.
  auto moveTo = [&](QWidget *target) {
    const QPoint global = target->mapToGlobal(target->rect().center());
    QMouseEvent move(QEvent::MouseMove, form.TrackersMenuButtonControl->mapFromGlobal(global), global, Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.TrackersMenuButtonControl, &move);
  };
  // The check box comes first: since the drop-down survives this move, the closing below is due to
  // the ribbon button and not to any move at all.
  moveTo(form.DateTimeCheckBox);
  EXPECT_TRUE(form.TrackersMenuButtonControl->IsOpen()) << "a check box is not a ribbon button";
  moveTo(form.ColumnsMenuButton);
  EXPECT_FALSE(form.TrackersMenuButtonControl->IsOpen());
}

// Gives each test a configuration folder of its own and no active user. The helpers write and
// count the stored rows through separate, short-lived database objects, next to the connections
// that the program opens.
class ExitSequence : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FHome.isValid());
    AppSettings.AppPath = FHome.path() + "/";
    AppSettings.ActiveUser = {};
  }
  void TearDown() override {
    // The connections go before the temporary folder does: FHome is a member and removes its files
    // when the fixture is destroyed, which is after TearDown.
    Release_Databases();
    AppSettings.ActiveUser = {};
  }
  // The configuration as a previous run left it.
  void Store(bool account, bool folder) {
    // The object lives only for this call, so it is gone before the test opens the same
    // configuration as the program does.
    TConfigDatabase db(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    if (account)
      db.Connection().InsertData("insert into Login_tbl values (null, ?, ?, ?, ?, ?, ?, 1)",
                              {"ivan", "0cc175b9c0f1b6a831c399e269772661", "Acme", "0", "1", "acme1"});
    if (folder) db.AddFolder(FHome.path() + "/data");
  }
  // Accounts and folders together: 0, 1 or 2 in these cases, and 0 after a wipe.
  int Rows() {
    TConfigDatabase db(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    return static_cast<int>(db.Accounts().size() + db.Folders().size());
  }
  QTemporaryDir FHome;
};

TEST_F(ExitSequence, WipesTheConfigurationOnlyWithoutAccountOrFolder) {
  // Account or folder alone stores one row, and exit must wipe it down to 0. With both, the two
  // rows stay. With neither there are 0 rows before and after, so kept holds there too.
  struct Case {
    bool account, folder, kept;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "account " << c.account << ", folder " << c.folder);
    { TConfigDatabase(TConfigDatabase::FileNameIn(AppSettings.AppPath)).ResetConfig(); }
    Store(c.account, c.folder);
    // Counted before the program opens the configuration, so that the last check compares with
    // what was stored and not with what the exit left.
    const int before = Rows();
    QString centralError, setupError;
    OpenConfiguration(centralError, setupError);
    EXPECT_EQ(HaveAccountAndFolder(), c.account && c.folder);
    // An entry is put into the shared dictionary so that a count of 0 after the exit proves it was
    // emptied.
    TrackersDic.AddOrSetValue("7", TTrackerObj{});
    {
      // The window gets a scope of its own, so the checks below run after it is destroyed as well
      // as after the exit.
      TMainForm form;
      form.ExitApplication();
    }
    EXPECT_FALSE(ConfigDatabase) << "the connections are released";
    EXPECT_FALSE(InfoConnection);
    EXPECT_EQ(TrackersDic.Count(), 0);
    EXPECT_EQ(Rows(), c.kept ? before : 0);
    // The active user is shared state, so it is cleared for the next case, which must begin
    // without one.
    AppSettings.ActiveUser = {};
  }
}

TEST(MainForm, ExitRunsOnceAndClosesTheOptionsWindow) {
  QTemporaryDir home;
  // Exit works on the configuration under AppPath, so the path is pointed at a fresh temporary
  // folder first.
  AppSettings.AppPath = home.path() + "/";
  TMainForm form;
  QWidget options;
  form.SetOptionsWindow(&options);
  EXPECT_TRUE(form.SettingsMenuItem->isEnabled());
  form.SettingsMenuItem->trigger();
  EXPECT_TRUE(options.isVisible());
  EXPECT_TRUE(options.windowFlags() & Qt::WindowStaysOnTopHint);
  int exits = 0;
  QObject::connect(&form, &TMainForm::Exited, [&] { ++exits; });
  form.close();  // closing the window is the exit path
  // The exit has already run when the tray and menu entries are triggered. They must do nothing
  // more, which is why the count below is 1 and not 3.
  form.TrayExitItem->trigger();
  form.ExitMenuItem->trigger();
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(options.isVisible());
}

TEST(MainForm, MapPanelFollowsHalfTheWindowHeight) {
  TMainForm form;
  QWidget mapPanel;
  form.Panels.MapPanel = &mapPanel;
  // The heights go up and then down, so the panel has to shrink as well as grow. Halves are whole
  // numbers: 901 gives 450. The check uses the height the window really got, which may differ from
  // the one asked for.
  for (int height : {700, 901, 560}) {
    form.resize(1100, height);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(mapPanel.height(), form.height() / 2) << height;
  }
}

TEST(MainForm, LanguageChangeRecaptionsAndMirrorsTheRibbon) {
  TMainForm form;
  form.show();
  // The texts are one shared object, so a full copy is kept to put back at the end.
  const TAPPlanguages saved = Lang;
  Lang.main_pages.map_page = QString::fromUtf8("أدوات الخريطة");
  Lang.trackers_block.trackers_button = QString::fromUtf8("أجهزة التتبع");
  Lang.trackers_block.trackers_header = QString::fromUtf8("اختر أجهزة التتبع");
  Lang.common_labels._exit = QString::fromUtf8("خروج");
  AppSettings.RightToLeft = true;
  // Changing the texts and the direction flag has no effect on an open window by itself; this call
  // hands both on to it. They must be set before the call.
  TranslationAll();
  EXPECT_EQ(form.MainToolBarPager->PageCaption(TMainForm::MapPage), Lang.main_pages.map_page);
  EXPECT_EQ(form.TrackersMenuButton->text(), Lang.trackers_block.trackers_button);
  EXPECT_EQ(form.TrackersMenuButtonControl->Caption(), Lang.trackers_block.trackers_header);
  EXPECT_EQ(form.ExitMenuItem->text(), Lang.common_labels._exit);
  EXPECT_EQ(form.TrayExitItem->text(), Lang.common_labels._exit);
  EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(form.MainToolBarPager->layoutDirection(), Qt::RightToLeft);

  Lang = saved;
  AppSettings.RightToLeft = false;
  // The second call matters as much as the first: the window has to return from the mirrored
  // layout and take its former captions again.
  TranslationAll();
  EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(form.MainToolBarPager->PageCaption(TMainForm::MapPage), "Map Tools");
}

TEST(MainForm, AboutWindowFromMenusHidesOnEscapeOrClick) {
  TMainForm form;
  TFrmAbout about;
  form.SetAboutWindow(&about);
  EXPECT_EQ(about.size(), QSize(640, 478));
  EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
  // The two ways of hiding are combined with the two ways of opening below, which makes four
  // rounds on the same window. Each round ends hidden, so the next one starts from a known state.
  const std::function<void()> hide[] = {
      [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&about, &escape);
      },
      [&] {
        // A press is enough to hide the window, so no release follows.
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(320, 240), QPointF(320, 240), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&about, &click);
      },
  };
  for (QAction *open : {form.AboutMenuItem, form.TrayAboutItem})
    for (const auto &close : hide) {
      open->trigger();
      EXPECT_TRUE(about.isVisible()) << open->text().toStdString();
      close();
      EXPECT_FALSE(about.isVisible());
    }

  // A click on the System menu's "About" entry itself (not its sub-items).
  form.MainPreviewMenu->popup(QPoint(0, 0));
  // "About" opens a submenu, so it is reached through the action that stands for that submenu in
  // the parent menu. The menu must be open first, or the entry has no place to click.
  const QPointF at = form.MainPreviewMenu->actionGeometry(form.AboutMenu->menuAction()).center();
  QMouseEvent release(QEvent::MouseButtonRelease, at, form.MainPreviewMenu->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form.MainPreviewMenu, &release);
  EXPECT_TRUE(about.isVisible());
  EXPECT_FALSE(form.MainPreviewMenu->isVisible());
  // Hides the window again with the Escape way, the first in the list.
  hide[0]();
}

TEST(MainForm, SystemButtonPressOpensTheMenuAndASecondPressClosesIt) {
  TMainForm form;
  form.Panels.TrackersPanel = MakePanel("TrackersPanel");
  form.resize(1200, 700);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QToolButton *system = form.MainToolBarPager->SystemButton();
  // Through the window, as the pointer does, so an open pop-up sees the press
  // first (a press that closes a pop-up reaches the widget under it as a posted event).
  const auto press = [&] {
    // The click goes to the native window handle, whose coordinates are those of the whole form,
    // so the button's centre is mapped to the form first.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, system->mapTo(&form, system->rect().center()));
    QApplication::processEvents();
  };
  press();
  EXPECT_TRUE(form.MainPreviewMenu->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), form.MainToolBarPager) << "the press moves the focus to the ribbon";
  EXPECT_EQ(form.MainPreviewMenu->activeAction(), nullptr) << "no entry is chosen for the pointer";
  QTest::keyClick(form.MainPreviewMenu, Qt::Key_Escape);
  EXPECT_FALSE(form.MainPreviewMenu->isVisible());
  EXPECT_FALSE(system->isDown()) << "the button does not stay pressed";
  press();
  ASSERT_TRUE(form.MainPreviewMenu->isVisible());
  // With the menu open, this press closes the pop-up and then also reaches the button beneath. The
  // button must not take it as a request to open the menu again.
  press();
  EXPECT_FALSE(form.MainPreviewMenu->isVisible());
}
