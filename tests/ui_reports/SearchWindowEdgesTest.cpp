// The search window at its edges: a span typed into its own date fields, the
// chart command against the tabs shown, the preview's first page at page width,
// the words and names of its save and export, the default it shares with the
// command line, and its texts in English and Arabic.
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

#include "options/LanguageFiles.h"
#include "options/TTranslationRegistry.h"
#include "reports/DatePresets.h"
#include "reports/forms/TPrintPreviewForm.h"
#include "ui_reports/SearchWindowFixture.h"

namespace {

// Types a value into the field part by part, as a user does: each part (day,
// month, year, hour, minute, second, AM/PM) selected and typed over.
void TypeInto(QDateTimeEdit *field, const QString &text) {
  field->setFocus();
  const QStringList parts = text.split(QRegularExpression("[/ :]"));
  ASSERT_EQ(parts.size(), field->sectionCount());
  for (int i = 0; i < field->sectionCount(); ++i) {
    field->setCurrentSectionIndex(i);
    field->setSelectedSection(field->sectionAt(i));
    QTest::keyClicks(field, parts[i]);
  }
  QTest::keyClick(field, Qt::Key_Enter);
}

}  // namespace

TEST_F(SearchWindowTest, ADayEndTypedIntoTheToFieldCountsNoFurtherDay) {
  // The fields take the time of the day preset from the clock; at or past half a
  // second a kept fraction would round 11:59:59 PM into the next day.
  QThread::msleep(static_cast<unsigned long>((1700 - QTime::currentTime().msec()) % 1000));
  form->DateChooserComboBox->setCurrentIndex(static_cast<int>(TDatePreset::Today));
  TypeInto(form->DateTimePickerFrom, "01/03/2026 12:00:00 AM");
  TypeInto(form->DateTimePickerTo, "01/03/2026 11:59:59 PM");
  EXPECT_EQ(form->DateTimePickerFrom->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
  EXPECT_EQ(form->DateTimePickerTo->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));

  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);  // running and parking
  form->SplitDataComboBox->setCurrentIndex(1);  // daily
  Search();
  TReportTabPage *page = form->TabOf("t1");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Report().Summary.at(0), (QStringList{"", "01/03/2026"}));
}

TEST_F(SearchWindowTest, ChartIsOfferedOnlyForTabsItCanChart) {
  CheckAllTrackers();
  const QString historical = folder.filePath("historical.obak"), daily = folder.filePath("daily.obak");
  QString file;
  form->ChooseBackupFile = [&](bool, const QString &, const std::function<void(const QString &)> &done) { done(file); };
  QString message;
  form->ReportsComboBox->setCurrentIndex(0);
  Search();
  EXPECT_FALSE(form->ChartToolBarButton->isEnabled());
  file = historical;
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::SaveToolBarButtonClick, &message));

  form->ReportsComboBox->setCurrentIndex(1);
  Search();  // one segment: nothing to chart
  EXPECT_FALSE(form->ChartToolBarButton->isEnabled());
  form->SplitDataComboBox->setCurrentIndex(1);
  Search();
  EXPECT_TRUE(form->ChartToolBarButton->isEnabled());
  file = daily;
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::SaveToolBarButtonClick, &message));

  // Historical tabs loaded after the daily search: no chart to make of them.
  file = historical;
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::LoadToolBarButtonClick));
  EXPECT_FALSE(form->ChartToolBarButton->isEnabled());
  // Daily tabs loaded back: their chart again.
  file = daily;
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::LoadToolBarButtonClick));
  EXPECT_TRUE(form->ChartToolBarButton->isEnabled());
}

TEST_F(SearchWindowTest, PreviewAtPageWidthDrawsItsFirstPageAcrossTheWindow) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  Search();
  form->PrintPreviewToolBarButton->click();
  TPrintPreviewForm *preview = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (preview = main->findChild<TPrintPreviewForm *>("PrintPreviewForm")); }, 10000));
  ASSERT_EQ(preview->ZoomComboBox->currentData().toInt(), 0);  // page width
  ASSERT_EQ(preview->Page(), 0);
  const QScrollArea *scroll = preview->Scroll;
  const int room = scroll->width() - 2 * scroll->frameWidth() - 2 * scroll->verticalScrollBar()->sizeHint().width();
  EXPECT_NEAR(preview->PageView->pixmap().width(), room, 2);
  EXPECT_LE(preview->PageView->pixmap().width(), scroll->viewport()->width());
  preview->close();
}

TEST_F(SearchWindowTest, SaveAndExportSayWhatTheyDidAndProposeSortableNames) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);
  Search();
  QString message;
  form->ChooseBackupFile = [&](bool save, const QString &suggested, const std::function<void(const QString &)> &done) {
    EXPECT_TRUE(save);
    EXPECT_TRUE(QRegularExpression("^OperationData_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d$").match(suggested).hasMatch())
        << suggested.toStdString();
    done(folder.filePath("tabs"));
  };
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::SaveToolBarButtonClick, &message));
  EXPECT_EQ(message, Lang.messages_labels.backupsaved);

  form->ExportToExcelToolBarButton->click();
  QFileDialog *dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = main->findChild<QFileDialog *>("ExportSaveDialog")); }, 5000));
  EXPECT_EQ(dialog->windowTitle(), Lang.commands_block.exporttoexcel);
  const QString proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
  EXPECT_TRUE(QRegularExpression("^OperationData_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d").match(proposed).hasMatch())
      << proposed.toStdString();
  dialog->reject();
}

TEST_F(SearchWindowTest, TheCommandLineCountsWhatTheWindowCountsByDefault) {
  ASSERT_TRUE(QFileInfo::exists(Cli()));
  ShareProgramFolderWithTheCommandLine();
  // Five records without a position fix (not valid) after t1's 25.
  std::vector<test::TStoredRecord> invalid(5);
  for (size_t i = 0; i < invalid.size(); ++i) {
    invalid[i].time = At(1) + static_cast<int64_t>(i);
    invalid[i].lat = "0";
    invalid[i].data = "1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  }
  test::WriteRecords(folder.path() + "/acc1/trk_t1", invalid);

  form->TrackersStringGrid->SetChecked(0, true);
  form->ReportsComboBox->setCurrentIndex(0);
  Search();  // the window as it starts: the validity item ticked
  TReportTabPage *page = form->TabOf("t1");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Report().RecordsCount, 25);

  QProcess p;
  p.start(Cli(), {"--home", folder.path(), "report", "historical", "--tracker", "t1", "--from", "2026-03-01 00:00:00",
                  "--to", "2026-03-02 00:00:00", "--format", "json", "--out", "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonArray tabs = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["tabs"].toArray();
  ASSERT_EQ(tabs.size(), 1);
  EXPECT_EQ(tabs[0].toObject()["main"].toArray().size() - 1, page->Report().RecordsCount);  // after its title row
}

TEST_F(SearchWindowTest, SearchFieldsSpeakTheLoadedLanguage) {
  const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
  for (const char *file : {"Arabic.ini", "English.ini"}) {
    SCOPED_TRACE(file);
    ASSERT_GT(LoadLanguageFile(QStringLiteral(VANTREL_SOURCE_DIR "/resources/lang/") + file, Lang, AppSettings.RightToLeft),
              0);
    TranslationAll();
    for (QLineEdit *edit : {form->TrackersSearchEdit, form->GeoFenceSearchEdit}) {
      EXPECT_EQ(edit->placeholderText(), Lang.common_labels._searchhere);
      EXPECT_EQ(edit->accessibleName(), Lang.common_labels._searchhere);
      EXPECT_EQ(edit->placeholderText().contains(arabicScript), QByteArray(file) == "Arabic.ini");
    }
  }
  Lang = TAPPlanguages{};
  AppSettings.RightToLeft = false;
}

// A language change draws the trackers list again for its new titles: the
// vehicles the user ticked and the report kind chosen stay as they were.
TEST_F(SearchWindowTest, ALanguageChangeKeepsTheTickedTrackersAndTheReportKind) {
  form->draw_trackersList();
  ASSERT_GE(form->TrackersStringGrid->RowCount(), 2);
  form->TrackersStringGrid->Table().SetChecked(1, true);
  form->ReportsComboBox->setCurrentIndex(1);
  const QString kind = form->ReportsComboBox->currentText();
  ASSERT_GT(LoadLanguageFile(QStringLiteral(VANTREL_SOURCE_DIR "/resources/lang/Arabic.ini"), Lang, AppSettings.RightToLeft),
            0);
  TranslationAll();
  EXPECT_FALSE(form->TrackersStringGrid->Checked(0));
  EXPECT_TRUE(form->TrackersStringGrid->Checked(1));
  EXPECT_EQ(form->ReportsComboBox->currentIndex(), 1);
  EXPECT_NE(form->ReportsComboBox->currentText(), kind) << "the kinds are named in the new language";
  Lang = TAPPlanguages{};
  AppSettings.RightToLeft = false;
}
