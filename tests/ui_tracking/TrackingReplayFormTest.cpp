// The replay window driven through its controls, joined to the search window
// as the program joins them: replay from the historical tabs, a new search
// while vehicles play, an on/off period replayed while another plays, a
// historical record's place and address, the question before live tracking
// stops, and strips deleted through their buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/TMainForm.h"
#include "map/forms/TTrackingReplayForm.h"
#include "options/TAPPlanguages.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "support/RecordFiles.h"
#include "support/RecordingMap.h"
#include "widgets/TRibbon.h"
#include "widgets/TStringGrid.h"

namespace vantrel {
namespace {

// Times count from midnight on 1 March 2026. At(0) is the time of the first record and the base
// from which the on/off test works out record numbers.
int64_t At(int hour) {
  return DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, hour));
}
// 300 records 2 seconds apart cover ten minutes, so the last one, record 299, falls 598 seconds
// after midnight.
constexpr int RecordsPerTracker = 300;  // one every 2 seconds from midnight

// The tests drive a real main window with the search and replay windows on it, while the map only
// records what it is asked. SetUp stores the records, joins the windows and ticks both trackers,
// so a test only has to call Search before it replays. search and replay are raw pointers to
// windows built on main and must not be used once main is reset.
class TrackingReplayForm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    test::SignInOwner(folder.path());
    AppSettings.MapMode = 0;
    const QString account = test::WriteAccountFolder(folder.path(), "acc1",
                                                     {{"t1", "u1", "V1", "D1", "5", "trk_t1", "100", "0", "", ""},
                                                      {"t2", "u2", "V2", "D2", "5", "trk_t2", "100", "0", "", ""}});
    QHash<QString, TTrackerObj> trackers;
    for (int k = 1; k <= 2; ++k) {
      std::vector<test::TStoredRecord> records;
      for (int i = 0; i < RecordsPerTracker; ++i) {
        test::TStoredRecord r;
        r.time = At(0) + i * 2;
        // Runs of 20 records alternate: records 0 to 19 stand still, 20 to 39 move at 40, and so
        // on, fifteen runs in all.
        r.speed = (i / 20) % 2 ? "40" : "0";  // moving and standing by turns: on/off periods
        // The latitude rises by 0.001 a record and so tells which record was picked: record 3 lies
        // at 24.503, record 5 at 24.505.
        r.lat = QString::number(24.5 + i / 1000.0);
        // The tenth value is the same 0 or 1 that chooses the speed, so the two agree on when the
        // vehicle moves.
        r.data = QStringLiteral("1,35,9,20,0,1,0,0,0,%1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").arg((i / 20) % 2);
        records.push_back(r);
      }
      TTrackerObj t = test::OwnerTracker(k);
      t.SpeedLimit = "100";
      test::WriteRecords(account + "/trk_" + t.id, records);
      trackers.insert(t.id, t);
    }
    TrackersDic.Assign(std::move(trackers));
    test::OpenOwnerInfo(account);

    main = std::make_unique<TMainForm>();
    search = new TSearchPanelsForm(main.get());
    search->HaveDataFolders = [] { return true; };
    // The provider is called after SetUp has returned, so it holds copies of the folder path and
    // the account, not references to locals.
    search->SourceProvider = [dataFolder = folder.path(), account] {
      TReportSource s;
      s.AccountDb = "acc1";
      s.DataFolders = {dataFolder};
      s.InfoPath = account + "/info";
      return s;
    };
    search->Attach(main.get());
    replay = new TTrackingReplayForm(map, main.get());
    replay->Attach(main.get());
    // Joined as at program start.
    replay->SourcesProvider = [this] { return search->ReplaySources(); };
    // The hook only counts its calls; the test of the live tracking question compares the count.
    replay->ClearLive = [this] { ++liveClears; };
    // The replay plays records held by the search window's tabs, so a new search needs a way to
    // release them before those tabs go.
    search->ClearReplay = [this] { replay->Replay().Release(); };
    // One period is handed over as a list with a single source, which gives it strip number 1.
    search->ReplayPeriod = [this](TReplaySource s) { replay->ReplayAll({std::move(s)}); };
    // Answers in place of a colour dialog. The three values make the #123456 that the strip test
    // expects in the call to the map.
    replay->ChooseColour = [](const QColor &) { return QColor(0x12, 0x34, 0x56); };
    search->TrackersTypeComboBox->setCurrentIndex(1);  // PX740
    search->draw_usersList();
    QCoreApplication::processEvents();
    search->draw_trackersList();
    // Midnight to midnight takes in the full ten minutes of records.
    search->DateTimePickerFrom->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    search->DateTimePickerTo->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    ASSERT_EQ(search->TrackersStringGrid->RowCount(), 2);
    search->TrackersStringGrid->SetAllChecked(true);
  }
  void TearDown() override {
    // The windows go first, while the map that the replay window was given still exists and the
    // account is still signed in.
    main.reset();
    test::SignOutOwner();
    // MapMode is shared by the whole program, so a mode left by one test must not reach the next.
    AppSettings.MapMode = 0;
  }
  // Runs one whole search: kind 0 gives the historical tabs, kind 1 the on/off periods. It
  // connects before the click so that an early finish is not missed, then keeps the event loop
  // running for up to a minute. The slot writes to the local done, hence the disconnect
  // afterwards.
  void Search(int reportKind) {
    search->ReportsComboBox->setCurrentIndex(reportKind);
    bool done = false;
    const auto c = QObject::connect(search, &TSearchPanelsForm::SearchFinished, [&](bool) { done = true; });
    search->SearchToolBarButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    QObject::disconnect(c);
  }
  // Every listed vehicle ticked, OK, the speed at 100 ms and Play.
  void PlayAllListed() {
    for (int i = 0; i < replay->TrackingReplayCheckListBox->topLevelItemCount(); ++i)
      replay->TrackingReplayCheckListBox->topLevelItem(i)->setCheckState(0, Qt::Checked);
    replay->OKButton->click();
    replay->SpeedTrackBar->setValue(0);
    ASSERT_TRUE(replay->ToolButtonPlay->isEnabled());
    replay->ToolButtonPlay->click();
  }
  // The map logs its calls in order, so an equal count at two moments means that no vehicle marker
  // was sent in between.
  size_t MarkerCalls() const {
    return size_t(std::count_if(map.calls.begin(), map.calls.end(),
                                [](const auto &c) { return c.first == "addMarkerTrackingReplay"; }));
  }

  QTemporaryDir folder;
  test::TRecordingMap map;
  std::unique_ptr<TMainForm> main;
  TSearchPanelsForm *search = nullptr;
  TTrackingReplayForm *replay = nullptr;
  int liveClears = 0;
};

// Answers the next question box with button.
void AnswerNextQuestion(QMessageBox::StandardButton button, QString *text) {
  // A modal question holds its caller in an event loop of its own, so the answer has to be queued
  // before the question is asked. The zero timer fires inside that loop, and queues itself again
  // if no message box is up yet. The text pointer must stay valid until then.
  QTimer::singleShot(0, [button, text] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) return AnswerNextQuestion(button, text);
    *text = box->text();
    // The click closes the box and lets the blocked caller go on, so the text is taken before it.
    box->button(button)->click();
  });
}

TEST_F(TrackingReplayForm, ANewSearchDuringPlayClearsTheReplayBeforeTheTabsGo) {
  Search(0);
  ASSERT_TRUE(main->TrackingReplayShowButton->isEnabled());
  main->TrackingReplayShowButton->click();  // the map page, its drop-down, the list
  EXPECT_EQ(main->MainToolBarPager->ActivePage(), TMainForm::MapPage);
  ASSERT_EQ(replay->TrackingReplayCheckListBox->topLevelItemCount(), 2);
  EXPECT_EQ(replay->TrackingReplayCheckListBox->topLevelItem(1)->text(0), "V2");
  PlayAllListed();
  // Strips are looked up by number, starting at 1, so two vehicles give strips 1 and 2.
  ASSERT_EQ(replay->Strips().size(), 2u);
  // Slider positions are record indexes counted from 0, so 300 records end at 299.
  EXPECT_EQ(replay->Strips().at(2).trackbar->maximum(), RecordsPerTracker - 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return replay->Strips().at(2).trackbar->value() >= 2; }, 30000))
      << "the slider follows the vehicle";
  main->TrackingReplayShowButton->click();  // the list again while the vehicles play
  EXPECT_EQ(replay->Replay().IntervalMs(1), 100) << "their pace stays";
  EXPECT_EQ(replay->PageControlTrackingReplay->currentWidget(), replay->TabSheetControls);

  // The new search frees the tabs whose records the vehicles were playing.
  bool done = false;
  // Search() would return only after the finish, and the state between the click and the finish is
  // what matters here.
  const auto c = QObject::connect(search, &TSearchPanelsForm::SearchFinished, [&](bool) { done = true; });
  search->SearchToolBarButtonClick();
  // No event loop has run since the click, so these checks hold only if the replay is released
  // within the click itself.
  EXPECT_TRUE(replay->Replay().StripNumbers().empty());
  EXPECT_TRUE(replay->Replay().Sources().empty());
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_FALSE(replay->ToolButtonClear->isEnabled());
  const size_t markers = MarkerCalls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
  QObject::disconnect(c);
  // This is three intervals of 100 ms, enough for a timer that was still running to add markers.
  QTest::qWait(300);
  EXPECT_EQ(MarkerCalls(), markers) << "no vehicle moved after the search began";
  // A widget given to deleteLater can still be found until its deferred delete event is handled,
  // so those events are forced through before the search for sliders.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(replay->findChildren<QSlider *>(QRegularExpression("^trackbar")).isEmpty());
  // The new results replay again.
  main->TrackingReplayShowButton->click();
  EXPECT_EQ(replay->TrackingReplayCheckListBox->topLevelItemCount(), 2);
  EXPECT_EQ(replay->PageControlTrackingReplay->currentWidget(), replay->TabSheetVehicles);
}

TEST_F(TrackingReplayForm, AnOnOffPeriodReplaysItsOwnRecordsWhileAnotherPlays) {
  Search(1);
  auto *tab = qobject_cast<TReportTabPage *>(search->OPageControl->currentWidget());
  ASSERT_TRUE(tab);
  ASSERT_GE(tab->agrid->RowCount(), 3);
  QAction *item = tab->agrid->findChild<QAction *>("GetLocationItem" + tab->Id());
  ASSERT_TRUE(item);
  // Rows count from 0, so these are the second and third periods, which is why at least three rows
  // are required. The second pass starts while the first period is still playing.
  for (const int row : {1, 2}) {
    SCOPED_TRACE(row);
    tab->agrid->SelectRow(row);
    bool done = false;
    // Storing ok instead of true makes a backup that fails end in the timeout below.
    const auto c = QObject::connect(search, &TSearchPanelsForm::BackupFinished, [&](bool ok) { done = ok; });
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    QObject::disconnect(c);
    // The period's records: one every 2 seconds from midnight, both ends included.
    const int64_t from = tab->agrid->Cell(2, row).toLongLong(), to = tab->agrid->Cell(3, row).toLongLong();
    // The start is rounded up and the end down to whole records. A period from 40 to 78 seconds
    // after midnight gives records 20 to 39, so 20 of them; a start at 41 gives record 21, at 42
    // seconds. An end beyond the data is cut to record 299.
    const int64_t first = (from - At(0) + 1) / 2, last = std::min<int64_t>((to - At(0)) / 2, RecordsPerTracker - 1);
    ASSERT_EQ(replay->Replay().StripNumbers(), std::vector<int>{1}) << "the earlier period was cleared first";
    EXPECT_EQ(replay->Replay().RecordCount(1), last - first + 1);
    EXPECT_EQ(replay->Replay().SourceOf(1)->id, tab->Report().Unit);
    EXPECT_EQ(AppSettings.MapMode, 2);
    EXPECT_TRUE(replay->ToolButtonPlay->isEnabled());
    replay->SpeedTrackBar->setValue(0);
    replay->ToolButtonPlay->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replay->Replay().Position(1) >= 1; }, 30000));
  }
  replay->ToolButtonClear->click();
  EXPECT_TRUE(replay->Replay().StripNumbers().empty());
}

TEST_F(TrackingReplayForm, AHistoricalRecordShowsItsPlaceOnTheMapAndADoubleClickItsAddress) {
  Search(0);
  auto *tab = qobject_cast<TReportTabPage *>(search->OPageControl->currentWidget());
  ASSERT_TRUE(tab && tab->Historical());
  QAction *item = tab->agrid->findChild<QAction *>("GetLocationItem" + tab->Id());
  ASSERT_TRUE(item) << "offered on historical tabs too";
  std::vector<std::pair<double, double>> shown;
  search->ShowLocation = [&](double lat, double lng) { shown.emplace_back(lat, lng); };
  // Row 3 is the record with index 3, so its latitude is 24.5 + 3 / 1000 = 24.503.
  tab->agrid->SelectRow(3);
  item->trigger();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0].first, 24.503, 1e-9) << "the selected record's latitude";
  // Cell takes the column first and then the row, so this is the longitude column of row 3.
  EXPECT_NEAR(shown[0].second, tab->agrid->Cell(3, 3).toDouble(), 1e-9);
  EXPECT_EQ(main->MainToolBarPager->ActivePage(), TMainForm::MapPage);

  std::function<void(const QString &)> answer;
  // The callback is kept instead of being called, so that the test can deliver the address later,
  // as a slow lookup would.
  search->LookUpAddress = [&](double lat, double, std::function<void(const QString &)> done) {
    EXPECT_NEAR(lat, 24.505, 1e-9);
    answer = std::move(done);
  };
  // Showing the location switched to the map page, so the test goes back to the page that holds
  // the grid.
  main->MainToolBarPager->SetActivePage(TMainForm::SearchPage);
  emit tab->agrid->CellDoubleClicked(2, 5);  // what the grid says of a double-click on record 6
  ASSERT_TRUE(answer) << "the double-click asked for the record's address";
  answer("Street 9, Block 4");  // the answer comes later, the window usable meanwhile
  auto *box = search->findChild<QMessageBox *>("AddressMessage");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), "Street 9, Block 4");
  EXPECT_TRUE(box->isVisible());
  box->accept();
}

TEST_F(TrackingReplayForm, OkAsksBeforeLiveTrackingStops) {
  Search(0);
  main->TrackingReplayShowButton->click();
  replay->TrackingReplayCheckListBox->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // The No case comes first because liveClears adds up over both: it stays 0 after No, with live
  // mode 1 kept, and reaches 1 after Yes, when the one ticked vehicle gets a strip and the mode
  // becomes 2.
  const struct {
    QMessageBox::StandardButton answer;
    int strips, liveClears, mapMode;
  } cases[] = {{QMessageBox::No, 0, 0, 1}, {QMessageBox::Yes, 1, 1, 2}};
  for (const auto &c : cases) {
    AppSettings.MapMode = 1;
    QString question;
    AnswerNextQuestion(c.answer, &question);
    replay->OKButton->click();
    EXPECT_EQ(question, "You choose to stop Live tracking.");
    EXPECT_EQ(int(replay->Strips().size()), c.strips);
    EXPECT_EQ(liveClears, c.liveClears);
    EXPECT_EQ(AppSettings.MapMode, c.mapMode);
  }
}

TEST_F(TrackingReplayForm, StripButtonsAndDeletingTheLastStripClears) {
  Search(0);
  main->TrackingReplayShowButton->click();
  PlayAllListed();
  ASSERT_EQ(replay->Strips().size(), 2u);
  // This is a copy, so its widget pointers do not depend on the entry that Delete later removes
  // from Strips().
  const auto strip = replay->Strips().at(1);
  EXPECT_EQ(strip.VehiclePanel->objectName(), "VehiclePanelu1");
  EXPECT_EQ(strip.infoLabel->text(), Lang.trackers_labels.vehicle + ": V1\n" + Lang.trackers_labels.driver + ": D1");
  for (QWidget *w : {static_cast<QWidget *>(strip.ColorPanel), static_cast<QWidget *>(strip.Play),
                     static_cast<QWidget *>(strip.HideShow), static_cast<QWidget *>(strip.Delete)})
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  strip.ColorPanel->click();
  // The map counts vehicles from 0, so strip 1 is sent as 0.
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"ColoringTrackingReplay", {0, "#123456"}}));
  strip.HideShow->click();
  EXPECT_FALSE(replay->Replay().Playing(1));
  EXPECT_EQ(strip.HideShow->toolTip(), Lang.common_labels._show);
  // Deleting a strip through its own button; the last one runs Clear.
  strip.Delete->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(replay->Strips().size(), 1u);
  ASSERT_EQ(map.rows.size(), 1u);
  EXPECT_EQ(map.rows[0][4], "u2") << "the remaining vehicle keeps its row";
  // Strips are not renumbered: with strip 1 gone, the other vehicle is still found under 2.
  replay->Strips().at(2).Delete->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(replay->Strips().empty());
  for (QToolButton *b :
       {replay->ToolButtonPlay, replay->ToolButtonPause, replay->ToolButtonStop, replay->ToolButtonClear})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(AppSettings.MapMode, 0);
}

TEST_F(TrackingReplayForm, SpeedCaptionAndALongVehicleNameKeepingTheDriverLine) {
  const QString vehicle = "Refrigerated articulated lorry 40 t with tail lift and side doors";
  // The name is written to the account's database before the search, so the strip is built with
  // the long name from the start. Only t1 is changed.
  InfoConnection->InsertData("update trks set vehicle=? where tid=?", {vehicle, "t1"});
  Search(0);
  main->TrackingReplayShowButton->click();
  PlayAllListed();  // the speed slider at 0, the fastest
  EXPECT_EQ(replay->SpeedLabel->text(), Lang.gprs_labels.speed + ": " + Lang.common_labels._highest);
  const QLabel *info = replay->Strips().at(1).infoLabel;
  // The vehicle and the driver take one line each, so shortening a long name must not cost the
  // driver line.
  const QStringList lines = info->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(Lang.trackers_labels.vehicle + ": Refrigerated")) << lines[0].toStdString();
  EXPECT_EQ(lines[1], Lang.trackers_labels.driver + ": D1");
  // Each line fits the label as it is drawn; the whole name stays in its hint.
  for (const QString &line : lines) EXPECT_LE(info->fontMetrics().horizontalAdvance(line), info->width());
  EXPECT_TRUE(info->toolTip().contains(vehicle));
}

}  // namespace
}  // namespace vantrel
