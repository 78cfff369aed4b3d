/*
 * Runs the options window against a settings file, language files and a secret store that belong
 * to one test. The window fills its controls from the settings file when shown, passes edits to
 * OptionsLive at once, and stores them on Apply, with the password and the log-in entry kept
 * outside that file. Lang, AppSettings, the layout direction, the hooks object and XDG_CONFIG_HOME
 * are process-wide, so the fixture sets them before a window is built. Language files and saved
 * settings must be in place by then too, since the constructor already acts on them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "options/LanguageFiles.h"
#include "options/TOptionsHooks.h"
#include "options/TTranslationRegistry.h"
#include "options/forms/TOptionsForm.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"

using namespace vantrel;

namespace {

const QString ShippedLang = QStringLiteral(VANTREL_SOURCE_DIR "/resources/lang");

// A file that cannot be opened gives a null string, so a search in it simply finds nothing.
QString ReadText(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts the emissions of a signal while it lives.
struct TSignalCount {
  int count = 0;
  QMetaObject::Connection connection;
  // FunctionPointer names the class that declares the signal, so the sender type follows from the
  // signal argument alone and a derived sender converts to it. The lambda holds this, so the
  // object must stay where it was built.
  template <typename Signal>
  TSignalCount(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal)
      : connection(QObject::connect(sender, signal, [this] { ++count; })) {}
  // The hooks object outlives the test; without this a later signal would write to a dead counter.
  ~TSignalCount() { QObject::disconnect(connection); }
};

// Every call reports the store as unavailable, and Read leaves its output untouched.
class TNoKeyring : public ISecretStore {
 public:
  TSecretResult Write(const QString &, const QString &) override {
    return {TSecretStatus::Unavailable, "No system keyring is available."};
  }
  TSecretResult Read(const QString &, QString &) override { return {TSecretStatus::Unavailable, "none"}; }
  TSecretResult Remove(const QString &) override { return {TSecretStatus::Unavailable, "none"}; }
};

// Stands in for another window that takes its captions from the language record.
struct TCaptionedWindow : QWidget {
  QLabel *caption = new QLabel(Lang.main_pages.search_page, this);
  // The callback runs again on TranslationAll and on a language switch, which is what the tests
  // look for; the caption set at construction shows the record as it was then.
  TCaptionedWindow() {
    RegisterTranslation(TTranslationSlot::MainWindow, this, [this] {
      caption->setText(Lang.main_pages.search_page);
      setLayoutDirection(LanguageDirection());
    });
  }
};

class OptionsForm : public ::testing::Test {
 protected:
  // home stands for the program folder with settings.ini and lang; config takes the autostart
  // entry in place of the user's own folder.
  QTemporaryDir home, config;
  // Shared by the windows of one test, so a password that one window writes can be read by the
  // next.
  TMemorySecretStore secrets;
  QByteArray savedConfigHome;

  void SetUp() override {
    AppSettings.AppPath = home.path() + "/";
    AppSettings.RightToLeft = false;
    AppSettings.Language.clear();
    Lang = TAPPlanguages{};
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // A null result means the variable was unset, an empty one that it was set to nothing;
    // TearDown needs the difference to restore either state.
    savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QDir().mkpath(home.filePath("lang"));
    // The language files are copied, not used in place, because tests add files to the folder or
    // delete it.
    for (const char *name : {"English.ini", "Arabic.ini"})
      ASSERT_TRUE(QFile::copy(ShippedLang + "/" + name, home.filePath(QStringLiteral("lang/") + name)));
    TOptionsHooks::Instance().AccountState = nullptr;
  }
  void TearDown() override {
    // The hook may hold a reference to a local of the test that set it, so it has to go before
    // another window asks.
    TOptionsHooks::Instance().AccountState = nullptr;
    Lang = TAPPlanguages{};
    AppSettings.RightToLeft = false;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    if (savedConfigHome.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfigHome);
  }

  QString SettingsPath() const { return home.filePath("settings.ini"); }
  TSettingsFile Settings() { return TSettingsFile(SettingsPath(), &secrets); }
  std::unique_ptr<TOptionsForm> NewForm(ISecretStore *store = nullptr) {
    return std::make_unique<TOptionsForm>(nullptr, store ? store : &secrets);
  }
  QString ArabicText(const QString &section, const QString &key) const {
    return TLanguageIni(home.filePath("lang/Arabic.ini")).Value(section, key);
  }
  static void SaveScreenshot(QWidget &w, const QString &name) {
    const QString folder = qEnvironmentVariable("VANTREL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) w.grab().save(QDir(folder).filePath(name));
  }
};

}  // namespace

TEST_F(OptionsForm, WithoutSettingsFileShowsDefaultsAndWritesTheTimeZone) {
  auto form = NewForm();
  form->show();
  // The edit holds -12 to 13, so a system at GMT+14 shows 13. Showing the window writes this value
  // to the file without Apply, and AppSettings keeps it in seconds: 3 hours become 10800.
  const int zone = std::clamp(SystemTimeZoneHours(), -12, 13);
  EXPECT_EQ(form->TimeZoneEdit->value(), zone);
  EXPECT_DOUBLE_EQ(form->UsedFuelLKM->value(), 0.7);
  EXPECT_DOUBLE_EQ(form->LiterPrice->value(), 1);
  EXPECT_EQ(form->edtSyncInterval->value(), 30);
  EXPECT_DOUBLE_EQ(form->edtLimitSize->value(), 250);
  EXPECT_FALSE(form->CheckBoxAutoUpdate->isChecked());
  EXPECT_FALSE(form->RunOnStartupCheckBox->isChecked());
  EXPECT_EQ(form->DefaultTypeComboBox->count(), 7);
  EXPECT_EQ(form->DefaultTypeComboBox->currentIndex(), 0);
  EXPECT_TRUE(form->edtLimitSize->isVisible());
  EXPECT_TRUE(form->edtSyncInterval->isVisible());
  EXPECT_EQ(AppSettings.TimeZone, zone * 3600);
  EXPECT_EQ(Settings().Ini().ReadString("settings", "timezone", "?"), QString::number(zone));
  // The language list and the saved default "English".
  ASSERT_EQ(form->LanguagesComboBox->count(), 2);
  // The list shows the name that a file declares, while AppSettings holds the file name.
  EXPECT_EQ(form->LanguagesComboBox->currentText(), "English");
  EXPECT_EQ(AppSettings.Language, "English.ini");
  // The proxy page is kept but its tab is not offered.
  EXPECT_FALSE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->ProxyTabSheet)));
}

TEST_F(OptionsForm, ControlsOfferTheirRangesAndSteps) {
  auto form = NewForm();
  // Integer and floating-point controls are converted to double so that one table and one
  // comparison serve both; the name only labels a failure.
  struct Case {
    const char *name;
    double min, max, step, actualMin, actualMax, actualStep;
  } cases[] = {
      {"TimeZoneEdit", -12, 13, 1, double(form->TimeZoneEdit->minimum()), double(form->TimeZoneEdit->maximum()),
       double(form->TimeZoneEdit->singleStep())},
      {"UsedFuelLKM", 0.01, 100, 0.01, form->UsedFuelLKM->minimum(), form->UsedFuelLKM->maximum(),
       form->UsedFuelLKM->singleStep()},
      {"LiterPrice", 0.01, 100, 0.01, form->LiterPrice->minimum(), form->LiterPrice->maximum(),
       form->LiterPrice->singleStep()},
      {"edtLimitSize", 250, 10000, 100, form->edtLimitSize->minimum(), form->edtLimitSize->maximum(),
       form->edtLimitSize->singleStep()},
      {"edtSyncInterval", 15, 600, 1, double(form->edtSyncInterval->minimum()),
       double(form->edtSyncInterval->maximum()), double(form->edtSyncInterval->singleStep())},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(c.actualMin, c.min) << c.name;
    EXPECT_DOUBLE_EQ(c.actualMax, c.max) << c.name;
    EXPECT_DOUBLE_EQ(c.actualStep, c.step) << c.name;
  }
}

TEST_F(OptionsForm, ApplyRoundTripThroughSettingsFile) {
  auto form = NewForm();
  form->show();
  form->TimeZoneEdit->setValue(-5);
  form->UsedFuelLKM->setValue(0.35);
  form->LiterPrice->setValue(2.75);
  form->edtSyncInterval->setValue(90);
  form->edtLimitSize->setValue(1500);
  form->CheckBoxAutoUpdate->setChecked(true);
  form->RunOnStartupCheckBox->setChecked(true);
  form->DefaultTypeComboBox->setCurrentIndex(4);
  form->LanguagesComboBox->setCurrentIndex(form->LanguagesComboBox->findText("Arabic"));
  form->UseProxyCheckBox->setChecked(true);
  form->ProxyServerEdit->setText("proxy.local");
  form->ProxyPortEdit->setText("8080");
  form->ProxyUserNameEdit->setText("driver");
  form->ProxyPasswordEdit->setText("pa ss=word");
  // Other windows see the controls' values before Apply.
  EXPECT_EQ(OptionsLive, (TOptionsLive{4, 0.35, 2.75, 1500, 90}));

  form->ApplyBtn->click();
  EXPECT_FALSE(form->isVisible());
  const QString text = ReadText(SettingsPath());
  for (const char *line : {"timezone=-5", "lkm=0.35", "cost=2.75", "syncTimer=90", "dbSizeLimit=1500",
                           "AutoUpdate=1", "RunOnStartup=1", "DefaultType=4", "Language=Arabic", "LastCheck=",
                           "UseProxyServer=1", "ProxyServer=proxy.local", "ProxyPort=8080", "ProxyUsername=driver"})
    EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
  // The password goes to the secret store; the second window finds it there through the shared
  // secrets.
  EXPECT_FALSE(text.contains("pa ss=word"));
  // Start at log-in: the entry runs this program.
  const QString entry = ReadText(config.filePath("autostart/VOD.desktop"));
  EXPECT_TRUE(entry.contains("Exec=" + QCoreApplication::applicationFilePath() + "\n")) << entry.toStdString();

  auto again = NewForm();
  again->show();
  EXPECT_EQ(again->TimeZoneEdit->value(), -5);
  EXPECT_DOUBLE_EQ(again->UsedFuelLKM->value(), 0.35);
  EXPECT_DOUBLE_EQ(again->LiterPrice->value(), 2.75);
  EXPECT_EQ(again->edtSyncInterval->value(), 90);
  EXPECT_DOUBLE_EQ(again->edtLimitSize->value(), 1500);
  EXPECT_TRUE(again->CheckBoxAutoUpdate->isChecked());
  EXPECT_TRUE(again->RunOnStartupCheckBox->isChecked());
  EXPECT_EQ(again->DefaultTypeComboBox->currentIndex(), 4);
  EXPECT_EQ(again->LanguagesComboBox->currentText(), "Arabic");
  EXPECT_TRUE(again->UseProxyCheckBox->isChecked());
  EXPECT_EQ(again->ProxyServerEdit->text(), "proxy.local");
  EXPECT_EQ(again->ProxyPortEdit->text(), "8080");
  EXPECT_EQ(again->ProxyUserNameEdit->text(), "driver");
  EXPECT_EQ(again->ProxyPasswordEdit->text(), "pa ss=word");
  EXPECT_EQ(AppSettings.TimeZone, -5 * 3600);
  EXPECT_EQ(AppSettings.Language, "Arabic.ini");

  // Unchecked: the entry goes away.
  again->RunOnStartupCheckBox->setChecked(false);
  again->ApplyBtn->click();
  EXPECT_FALSE(QFile::exists(config.filePath("autostart/VOD.desktop")));
}

TEST_F(OptionsForm, EveryShowDiscardsUnsavedEdits) {
  auto form = NewForm();
  form->show();
  // 9.5 goes to OptionsLive at once and nothing stores it, so the next show must bring both the
  // control and the live value back to 0.7.
  form->UsedFuelLKM->setValue(9.5);
  form->hide();
  form->show();
  EXPECT_DOUBLE_EQ(form->UsedFuelLKM->value(), 0.7);
  EXPECT_DOUBLE_EQ(OptionsLive.Lkm, 0.7);
}

TEST_F(OptionsForm, LanguageSwitchRecaptionsWindowsAndTurnsRightToLeftForArabic) {
  TCaptionedWindow other;
  auto form = NewForm();
  form->show();
  TranslationAll();
  EXPECT_EQ(other.caption->text(), "Search");
  SaveScreenshot(*form, "options-english.png");

  form->LanguagesComboBox->setCurrentIndex(form->LanguagesComboBox->findText("Arabic"));
  // Changing the layout direction posts layout requests; they must run before the x positions
  // below are compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(AppSettings.Language, "Arabic.ini");
  EXPECT_EQ(other.caption->text(), ArabicText("main_pages", "search_page"));
  EXPECT_EQ(form->ApplyBtn->text(), ArabicText("common_labels", "_apply"));
  EXPECT_EQ(form->TimeZoneLabel->text(), ArabicText("settings_labels", "timezone") + " GMT");
  EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(other.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
  // Mirrored: labels stand right of their controls.
  EXPECT_GT(form->LanguagesLabel->x(), form->LanguagesComboBox->x());
  SaveScreenshot(*form, "options-arabic.png");
  // The choice is saved only by Apply.
  EXPECT_EQ(Settings().Language(), "English");

  form->LanguagesComboBox->setCurrentIndex(form->LanguagesComboBox->findText("English"));
  QCoreApplication::processEvents();
  EXPECT_EQ(other.caption->text(), "Search");
  EXPECT_EQ(form->ApplyBtn->text(), "Apply");
  EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
  EXPECT_LT(form->LanguagesLabel->x(), form->LanguagesComboBox->x());
}

TEST_F(OptionsForm, APartialLanguageFileAndAnUnreadableSettingsFileAreToldOnceEach) {
  // The notices do not block show, so they are found among the top-level widgets by object name;
  // the visibility test leaves out closed ones.
  auto notices = [] {
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<QMessageBox *>(w); box && box->objectName() == "OptionsNotice" && box->isVisible())
        texts << box->text();
    return texts;
  };
  // ASSERT_TRUE leaves only the lambda, which must therefore return nothing; Truncate removes the
  // old content.
  auto write = [](const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  // The file declares its name and supplies one text. The languagefile entry is not counted as a
  // text, so total - 1 are lacking and the search_page caption alone comes from here.
  write(home.filePath("lang/Partial.ini"), "[main]\nlanguagefile=Partial\n[main_pages]\nsearch_page=Suche\n");
  write(SettingsPath(), "[settings]\nLanguage=Partial\n");
  TCaptionedWindow other;
  auto form = NewForm();
  form->show();
  TranslationAll();
  EXPECT_EQ(other.caption->text(), "Suche");
  EXPECT_EQ(form->ApplyBtn->text(), "Apply");  // from the English file
  const int total = int(LanguageKeys().size());
  EXPECT_EQ(notices(), QStringList{QStringLiteral("The language file %1 lacks %2 of its %3 texts; they are shown in "
                                                  "English.")
                                       .arg(home.filePath("lang/Partial.ini"))
                                       .arg(total - 1)
                                       .arg(total)});
  form->hide();
  form->show();
  EXPECT_EQ(notices().size(), 1);  // told once

  // The encoder writes no byte-order mark unless asked, so in this text each letter is followed by
  // a zero byte and nothing announces it as UTF-16. Showing the window can store a time zone; here
  // the file has to stay as it is, byte for byte.
  const QByteArray unmarked = QStringEncoder(QStringConverter::Utf16LE).encode("[settings]\ntimezone=3\n");
  write(SettingsPath(), unmarked);
  form->hide();
  form->show();
  EXPECT_TRUE(notices().contains(SettingsPath() + " cannot be read: it is neither UTF-8 text nor UTF-16 text with a "
                                                  "byte-order mark"))
      << notices().join('\n').toStdString();
  QFile settings(SettingsPath());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_EQ(settings.readAll(), unmarked);  // the refresh wrote nothing into it
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == "OptionsNotice") w->close();
}

TEST_F(OptionsForm, MissingLangFolderLeavesDesignCaptions) {
  // Without language files the list is empty and AppSettings names no file, so the captions come
  // from the built-in record and the window's design.
  ASSERT_TRUE(QDir(home.filePath("lang")).removeRecursively());
  TCaptionedWindow other;
  auto form = NewForm();
  form->show();
  TranslationAll();
  EXPECT_EQ(form->LanguagesComboBox->count(), 0);
  EXPECT_EQ(AppSettings.Language, "");
  EXPECT_EQ(other.caption->text(), "Search");
  EXPECT_EQ(form->PageControl->tabText(0), "General");
  EXPECT_EQ(form->TimeZoneLabel->text(), "Time Zone GMT");
  EXPECT_EQ(form->ApplyBtn->text(), "Apply");
  EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
  // Nothing chosen: Apply saves "English".
  form->ApplyBtn->click();
  EXPECT_EQ(Settings().Language(), "English");
}

TEST_F(OptionsForm, SavedLanguageThatNoFileDeclaresSelectsNothing) {
  Settings().SetLanguage("Klingon");
  // With no language selected the window must leave the direction alone, and a reset to false
  // would show here. The window is only created, not shown, so the choice is made by the
  // constructor.
  AppSettings.RightToLeft = true;
  auto form = NewForm();
  EXPECT_EQ(form->LanguagesComboBox->currentIndex(), -1);
  EXPECT_EQ(Lang, TAPPlanguages{});
  EXPECT_TRUE(AppSettings.RightToLeft);
}

TEST_F(OptionsForm, CreatingTheWindowAsksForTheUpdateCheckWhenDue) {
  // The check is due after more than 15 days: 16 asks, 15 does not, and 30 does not either when
  // automatic updates are off.
  struct Case {
    bool autoUpdate;
    int daysAgo;
    int checks;
  } cases[] = {{true, 16, 1}, {true, 15, 0}, {false, 30, 0}};
  for (const Case &c : cases) {
    QFile::remove(SettingsPath());
    TSettingsFile s = Settings();
    s.SetAutoUpdate(c.autoUpdate);
    // NowDateTime counts in days, so subtracting 16 gives the same time of day 16 days ago.
    s.SetLastCheck(NowDateTime() - c.daysAgo);
    // Connected before the window exists because the request is sent from its constructor.
    TSignalCount spy(&TOptionsHooks::Instance(), &TOptionsHooks::updateCheckRequested);
    auto form = NewForm();
    EXPECT_EQ(spy.count, c.checks) << c.autoUpdate << " " << c.daysAgo;
  }
}

TEST_F(OptionsForm, ApplyHandsOverToSynchronisationOnFirstUse) {
  // Apply hands over only when there is no account and no folder; either one alone is enough to
  // prevent it.
  struct Case {
    const char *account;
    int folders;
    bool handOff;
  } cases[] = {{"", 0, true}, {"fleet", 0, false}, {"", 2, false}};
  auto form = NewForm();
  for (const Case &c : cases) {
    TOptionsHooks::Instance().AccountState = [&c] { return TOptionsHooks::TAccountState{c.account, c.folders}; };
    TSignalCount spy(&TOptionsHooks::Instance(), &TOptionsHooks::firstUseRequested);
    form->show();
    form->ApplyBtn->click();
    EXPECT_EQ(spy.count, c.handOff ? 1 : 0) << c.account << " " << c.folders;
  }
}

TEST_F(OptionsForm, ProxyPasswordWithoutKeyringIsNotStoredAndTheUserIsTold) {
  // Declared before the form, which is given a pointer to it, so it is destroyed after the form.
  TNoKeyring none;
  auto form = NewForm(&none);
  form->show();
  form->ProxyPasswordEdit->setText("hunter2");
  QString told;
  // Must be armed before the click, because the message box blocks inside it; the timer fires in
  // the box's own event loop, keeps the text and closes the box.
  QTimer::singleShot(0, [&told] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    }
  });
  form->ApplyBtn->click();
  EXPECT_TRUE(told.contains("not saved")) << told.toStdString();
  EXPECT_FALSE(ReadText(SettingsPath()).contains("hunter2"));
}
