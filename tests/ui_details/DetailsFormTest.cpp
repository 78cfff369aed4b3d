// The account details panel offscreen: the ribbon's users and trackers buttons
// fill its grid with the rows the active user may see, the days are coloured
// against the thresholds as they change, and nothing is listed without a data
// folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/TMainForm.h"
#include "details/forms/TDetailsFrm.h"
#include "options/TAPPlanguages.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "storage/TListsLoader.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Red marks a day count at or below its report's threshold, which takes in every negative count,
// and Green marks one above it. With a threshold of 30, 30 is red and 45 is green.
const QColor Green(0, 128, 0), Red(255, 0, 0);

// Each test gets its own database file, tracker dictionary and window, but AppSettings,
// InfoConnection and TrackersDic are globals, so TearDown has to put them back for the next test.
class DetailsFormTest : public testing::Test {
 protected:
  // The user, the tables and the trackers are in place before the window exists, and the date and
  // folder hooks are replaced before any button is clicked, so no report is built from the real
  // clock or disk.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    AppSettings.ActiveUser.id = "2";
    AppSettings.ActiveUser.priv = "2";
    InfoConnection = TConnection::Sqlite(dir.path() + "/info");
    InfoConnection->Connect(true);
    InfoConnection->InsertData(Schemas::CreateUsrs);
    // The main column links a user to the one above: 3 and 5 belong to 2, and 4 belongs to 3, so
    // all of them are visible to user 2. User 9 hangs under 8 and must stay out. User 5 has
    // neither expiry nor active flag, to cover empty cells.
    InfoConnection->InsertData(
        "insert into usrs (uid,username,email,main,priv,expiry,active) values "
        "('2','manager','m@x','1','2','24/04/2026','1'), ('3','dispatch','d@x','2','3','09/04/2026','0'), "
        "('4','driver','r@x','3','4','28/02/2026','1'), ('5','temp','t@x','2','4','',''), "
        "('9','stranger','s@x','8','3','01/01/2027','1')");
    TMDDic<QString, TTrackerObj>::TDictionary trackers;
    // The users argument is a comma-separated list of user ids. "4,9" is listed because one
    // visible id is enough, while an empty list and "9" alone are not.
    auto tracker = [&](const QString &id, const QString &vehicle, const QString &users, const QString &expiry,
                       const QString &reg) {
      TTrackerObj t;
      t.id = id;
      t.VehicleReg = vehicle;
      t.ttype = "6";
      t.users = users;
      t.trkexpiry = expiry;
      t.regexpiry = reg;
      trackers.insert(id, t);
    };
    tracker("t1", "Truck 2", "3", "09/03/2026", "24/04/2026");
    tracker("t2", "Truck 1", "4,9", "11/04/2026", "bad date");
    tracker("t3", "Van", "", "11/04/2026", "11/04/2026");
    tracker("t4", "Bus", "9", "11/04/2026", "11/04/2026");
    TrackersDic.Assign(trackers);

    main = std::make_unique<TMainForm>();
    main->resize(1200, 700);
    form = new TDetailsFrm(main.get());
    // All day counts are taken from this fixed date: 24/04/2026 is 21 days left in March plus 24,
    // so 45, and 28/02/2026 is -10.
    form->Today = [] { return QDate(2026, 3, 10); };
    // The lambda reads the fixture's flag at call time, so a test can switch the folders off and
    // on after the form is built.
    form->HaveDataFolders = [this] { return folders; };
    grid = form->DetailsStringGrid;
  }
  // The window goes first, while the connection and the dictionary its form works with still
  // exist. The connection is dropped before the temporary folder, a member, removes the database
  // file.
  void TearDown() override {
    main.reset();
    InfoConnection.reset();
    TrackersDic.Clear();
    AppSettings.ActiveUser = {};
  }
  // Reads one column from top to bottom. ShownCell gives the text as displayed and Cell the stored
  // value, for example "PX580" against "6" for a tracker type.
  QStringList Column(int col, bool shown = true) const {
    QStringList out;
    for (int r = 0; r < grid->RowCount(); ++r) out << (shown ? grid->ShownCell(col, r) : grid->Cell(col, r));
    return out;
  }
  // A cell without a foreground gives an empty variant, which converts to an invalid QColor. The
  // tests therefore use isValid() to ask whether a cell is coloured at all.
  QColor Colour(int col, int row) const {
    return grid->Model()->data(grid->Model()->index(row, col), Qt::ForegroundRole).value<QColor>();
  }

  QTemporaryDir dir;
  bool folders = true;
  std::unique_ptr<TMainForm> main;
  TDetailsFrm *form = nullptr;
  TStringGrid *grid = nullptr;
};

TEST_F(DetailsFormTest, UsersReportShownTextsSignedDaysAndColours) {
  ASSERT_TRUE(main->UsersDetailsButton->isEnabled());
  main->UsersDetailsButton->click();
  EXPECT_EQ(form->Mode(), TDetailsMode::Users);
  ASSERT_EQ(grid->ColCount(), UsersCol::Count);
  EXPECT_EQ(grid->ColumnTitle(UsersCol::Days), Lang.users_labels.expirydays);
  // The admin sees own users, their users and self; not the stranger.
  EXPECT_EQ(Column(UsersCol::UserName), (QStringList{"dispatch", "driver", "manager", "temp"}));
  // Column 0 numbers the rows from 1 in the order shown, here by user name and not by id.
  EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
  EXPECT_TRUE(form->PrintPreviewToolBarButton->isEnabled() && form->ExportToExcelToolBarButton->isEnabled());
  EXPECT_EQ(Column(UsersCol::Privilege), (QStringList{"Standard", "Limited", "Administrator", "Limited"}));
  EXPECT_EQ(Column(UsersCol::Active), (QStringList{"No", "Yes", "Yes", ""}));
  EXPECT_EQ(Column(UsersCol::Days), (QStringList{"30", "-10", "45", ""}));
  // An expired user is a warning, not a healthy account; an empty count has no colour.
  EXPECT_EQ(Colour(UsersCol::Days, 0), Red);
  EXPECT_EQ(Colour(UsersCol::Days, 1), Red);
  EXPECT_EQ(Colour(UsersCol::Days, 2), Green);
  EXPECT_FALSE(Colour(UsersCol::Days, 3).isValid());
  EXPECT_FALSE(Colour(UsersCol::Expiry, 2).isValid());

  // The threshold recolours at once; one that is not a whole number takes the colours away.
  form->UserExpiryAlarmTxt->setText("29");
  // Row 0 has 30 days left, so lowering the threshold to 29 is just enough to turn it green, while
  // the expired row stays red.
  EXPECT_EQ(Colour(UsersCol::Days, 0), Green);
  EXPECT_EQ(Colour(UsersCol::Days, 1), Red);
  form->UserExpiryAlarmTxt->setText("soon");
  EXPECT_FALSE(Colour(UsersCol::Days, 0).isValid());
  form->TrackerExpiryAlarmTxt->setText("100");  // another report's threshold changes nothing here
  form->UserExpiryAlarmTxt->setText("30");
  EXPECT_EQ(Colour(UsersCol::Days, 2), Green);
}

TEST_F(DetailsFormTest, TrackersReportByVisibleUsersWithBothThresholds) {
  main->TrackersDetailsButton->click();
  EXPECT_EQ(form->Mode(), TDetailsMode::Trackers);
  ASSERT_EQ(grid->ColCount(), TrackersCol::Count);
  EXPECT_EQ(grid->ColumnTitle(TrackersCol::RegExpiryDays), Lang.trackers_labels.regexpirydays);
  // Rows are sorted by vehicle, so t2 ("Truck 1") comes before t1, although it was added later.
  EXPECT_EQ(Column(TrackersCol::Vehicle), (QStringList{"Truck 1", "Truck 2"}));
  EXPECT_EQ(Column(TrackersCol::TrackerType), (QStringList{"PX580", "PX580"}));
  EXPECT_EQ(Column(TrackersCol::TrackerType, false), (QStringList{"6", "6"}));
  EXPECT_EQ(Column(TrackersCol::ExpiryDays), (QStringList{"32", "-1"}));
  // A registration date that can't be parsed leaves the count empty, and therefore without colour,
  // instead of dropping the tracker.
  EXPECT_EQ(Column(TrackersCol::RegExpiryDays), (QStringList{"", "45"}));
  EXPECT_EQ(Colour(TrackersCol::ExpiryDays, 0), Green);
  EXPECT_EQ(Colour(TrackersCol::ExpiryDays, 1), Red);
  EXPECT_EQ(Colour(TrackersCol::RegExpiryDays, 1), Green);
  EXPECT_FALSE(Colour(TrackersCol::RegExpiryDays, 0).isValid());
  // The two thresholds work on separate columns: 45 days against 45 turns red here, while the 32
  // days of the other column stay green until its own threshold reaches 32.
  form->RegExpiryAlarmTxt->setText("45");
  EXPECT_EQ(Colour(TrackersCol::RegExpiryDays, 1), Red);
  EXPECT_EQ(Colour(TrackersCol::ExpiryDays, 0), Green);
  form->TrackerExpiryAlarmTxt->setText("32");
  EXPECT_EQ(Colour(TrackersCol::ExpiryDays, 0), Red);

  // A synchronisation that brings new trackers redraws the report shown.
  TTrackerObj bus = TrackersDic.Value("t4");
  // User 5 is visible to the active user, so this moves the bus from hidden to listed. The
  // dictionary must be updated before the signal, because the report is rebuilt from it.
  bus.users = "5";
  TrackersDic.AddOrSetValue("t4", bus);
  emit ListsNotifier().TrackerListsChanged();
  // Runs pending events, so a redraw that was queued is finished before the grid is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(TrackersCol::Vehicle), (QStringList{"Bus", "Truck 1", "Truck 2"}));
}

TEST_F(DetailsFormTest, NothingListedWithoutADataFolderOrAnAccount) {
  folders = false;
  main->UsersDetailsButton->click();
  EXPECT_EQ(grid->RowCount(), 0);
  main->TrackersDetailsButton->click();
  EXPECT_EQ(grid->RowCount(), 0);
  // The columns are still set up for the report chosen, even with no rows to fill them.
  EXPECT_EQ(grid->ColCount(), TrackersCol::Count);
  // The folders are back before the account id is cleared, so the empty grid that follows can only
  // come from the missing account.
  folders = true;
  AppSettings.ActiveUser.id.clear();
  main->TrackersDetailsButton->click();
  EXPECT_EQ(grid->RowCount(), 0);
  // Nothing to print or export.
  EXPECT_FALSE(form->PrintPreviewToolBarButton->isEnabled());
  EXPECT_FALSE(form->ExportToExcelToolBarButton->isEnabled());
}

TEST_F(DetailsFormTest, AFailedReadIsToldAndTheGridStaysEmpty) {
  // With its table gone, the users query fails on a connection that is still open.
  InfoConnection->InsertData("drop table usrs");
  main->UsersDetailsButton->click();
  EXPECT_EQ(grid->RowCount(), 0);
  // The box is looked up after click() has returned, so it must be shown without blocking and be a
  // child of the window. Closing it with done() keeps it from staying open into TearDown.
  QMessageBox *box = main->findChild<QMessageBox *>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().startsWith(Lang.messages_labels.syncfaild));
  box->done(QMessageBox::Ok);
}

TEST_F(DetailsFormTest, PanelsInTheRibbonAndEveryControlNamed) {
  EXPECT_EQ(main->Panels.highlightPanel, form->highlightPanel);
  EXPECT_EQ(main->Panels.DetailsToolsPanel, form->ToolsPanel);
  EXPECT_TRUE(main->DetailsSettingsMenuButton->isEnabled());
  EXPECT_TRUE(main->DetailsToolsMenuButton->isEnabled());
  EXPECT_EQ(grid->parentWidget(), main->AccountDetailsTab);
  int named = 0;
  for (QWidget *root : {form->highlightPanel, form->ToolsPanel})
    for (QWidget *w : root->findChildren<QWidget *>()) {
      // Labels and plain containers are skipped; only buttons and line edits need a name of their
      // own.
      if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w)) continue;
      ++named;
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
  // The exact count keeps the loop from passing on an empty panel, and makes a newly added control
  // show up here.
  EXPECT_EQ(named, 5);
  EXPECT_FALSE(grid->accessibleName().isEmpty());
  EXPECT_EQ(form->PrintPreviewToolBarButton->text(), Lang.commands_block.printpreview);
  const QSet<QString> names{form->TrackerExpiryAlarmTxt->accessibleName(), form->RegExpiryAlarmTxt->accessibleName(),
                            form->UserExpiryAlarmTxt->accessibleName()};
  // A set drops duplicates, so a size of 3 means the three threshold fields have different names.
  EXPECT_EQ(names.size(), 3);
}

}  // namespace
