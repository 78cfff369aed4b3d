/*
 * Shows the options in a fixed-size dialog, publishes some of them while they are edited and saves
 * them on Apply. Loading runs in the constructor and again whenever the program shows the window:
 * the file fills a TOptionsValues, the record fills the controls, and the controls fill
 * OptionsLive. Apply goes the other way, from the controls through ApplyOptions to the file, and
 * then updates the log-in entry and may ask for the first-use hand-off. A language change takes
 * effect at once through the translation registry, which calls back into this window as well.
 */
#include "options/forms/TOptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "options/LanguageFiles.h"
#include "options/TOptionsHooks.h"
#include "options/TStartupEntry.h"
#include "options/TTranslationRegistry.h"
#include "records/TrackerModels.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"

namespace vantrel {

namespace {

// The buddy lets a shortcut key marked in the label's caption move the focus to control.
QLabel *BuddyLabel(QWidget *control, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setBuddy(control);
  return label;
}

}  // namespace

// The order matters: ApplyCaptions and ShowingForm use the controls that BuildControls creates.
// ShowingForm runs here although the window is not visible yet, so OptionsLive and
// AppSettings.TimeZone are filled as soon as the object exists.
TOptionsForm::TOptionsForm(QWidget *parent, ISecretStore *secrets)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FSecrets(secrets) {
  setObjectName("OptionsForm");
  setWindowTitle(QStringLiteral("Options"));
  BuildControls();
  ApplyCaptions(TAPPlanguages{});  // the design captions
  RegisterTranslation(TTranslationSlot::OptionsWindow, this, [this] { Translation(); });
  ShowingForm();
}

void TOptionsForm::BuildControls() {
  PageControl = new QTabWidget(this);

  // --- general ---------------------------------------------------------------------
  GeneralTabSheet = new QWidget;
  GeneralTabSheet->setObjectName("GeneralTabSheet");
  LanguagesComboBox = new QComboBox(GeneralTabSheet);
  DefaultTypeComboBox = new QComboBox(GeneralTabSheet);
  TimeZoneEdit = new QSpinBox(GeneralTabSheet);
  TimeZoneEdit->setRange(OptionRanges::TimeZoneMin, OptionRanges::TimeZoneMax);
  UsedFuelLKM = new QDoubleSpinBox(GeneralTabSheet);
  LiterPrice = new QDoubleSpinBox(GeneralTabSheet);
  // Two decimals match the rounding in LoadOptions, so a loaded figure passes through these boxes
  // without being rounded again; the size limit below uses none for the same reason.
  for (QDoubleSpinBox *edit : {UsedFuelLKM, LiterPrice}) {
    edit->setDecimals(2);
    edit->setRange(OptionRanges::FuelMin, OptionRanges::FuelMax);
    edit->setSingleStep(OptionRanges::FuelStep);
  }
  edtLimitSize = new QDoubleSpinBox(GeneralTabSheet);
  edtLimitSize->setDecimals(0);
  edtLimitSize->setRange(OptionRanges::SizeLimitMin, OptionRanges::SizeLimitMax);
  edtLimitSize->setSingleStep(OptionRanges::SizeLimitStep);
  edtSyncInterval = new QSpinBox(GeneralTabSheet);
  edtSyncInterval->setRange(OptionRanges::SyncIntervalMin, OptionRanges::SyncIntervalMax);
  CheckBoxAutoUpdate = new QCheckBox(GeneralTabSheet);
  RunOnStartupCheckBox = new QCheckBox(GeneralTabSheet);

  LanguagesLabel = BuddyLabel(LanguagesComboBox, GeneralTabSheet);
  DefaultTypeLabel = BuddyLabel(DefaultTypeComboBox, GeneralTabSheet);
  TimeZoneLabel = BuddyLabel(TimeZoneEdit, GeneralTabSheet);
  UsedFuelLabel = BuddyLabel(UsedFuelLKM, GeneralTabSheet);
  LiterPriceLabel = BuddyLabel(LiterPrice, GeneralTabSheet);
  LimitSizeLabel = BuddyLabel(edtLimitSize, GeneralTabSheet);
  SyncIntervalLabel = BuddyLabel(edtSyncInterval, GeneralTabSheet);

  auto *grid = new QGridLayout(GeneralTabSheet);
  grid->setHorizontalSpacing(16);
  int row = 0;
  for (auto [label, control] : std::initializer_list<std::pair<QLabel *, QWidget *>>{
           {LanguagesLabel, LanguagesComboBox},
           {DefaultTypeLabel, DefaultTypeComboBox},
           {TimeZoneLabel, TimeZoneEdit},
           {UsedFuelLabel, UsedFuelLKM},
           {LiterPriceLabel, LiterPrice},
           {LimitSizeLabel, edtLimitSize},
           {SyncIntervalLabel, edtSyncInterval}}) {
    control->setMinimumWidth(180);
    // Both calls use the same row; only the second one advances it.
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row++, 1);
  }
  grid->addWidget(CheckBoxAutoUpdate, row++, 0, 1, 2);
  grid->addWidget(RunOnStartupCheckBox, row++, 0, 1, 2);
  // The row is now one past the last control, and this empty row takes up the spare height.
  grid->setRowStretch(row, 1);
  // Shown by the loading routine.
  for (QWidget *w : std::initializer_list<QWidget *>{edtLimitSize, LimitSizeLabel, edtSyncInterval, SyncIntervalLabel})
    w->setVisible(false);

  // --- proxy (kept and shown here only; its tab is not offered) -------------------
  ProxyTabSheet = new QWidget;
  ProxyTabSheet->setObjectName("ProxyTabSheet");
  UseProxyCheckBox = new QCheckBox(ProxyTabSheet);
  ProxyServerEdit = new QLineEdit(ProxyTabSheet);
  ProxyPortEdit = new QLineEdit(ProxyTabSheet);
  ProxyUserNameEdit = new QLineEdit(ProxyTabSheet);
  ProxyPasswordEdit = new QLineEdit(ProxyTabSheet);
  ProxyPasswordEdit->setEchoMode(QLineEdit::Password);
  ProxyServerLabel = BuddyLabel(ProxyServerEdit, ProxyTabSheet);
  ProxyPortLabel = BuddyLabel(ProxyPortEdit, ProxyTabSheet);
  ProxyUserNameLabel = BuddyLabel(ProxyUserNameEdit, ProxyTabSheet);
  ProxyPasswordLabel = BuddyLabel(ProxyPasswordEdit, ProxyTabSheet);
  auto *proxyGrid = new QGridLayout(ProxyTabSheet);
  proxyGrid->addWidget(UseProxyCheckBox, 0, 0, 1, 2);
  row = 1;
  for (auto [label, edit] : std::initializer_list<std::pair<QLabel *, QLineEdit *>>{
           {ProxyServerLabel, ProxyServerEdit},
           {ProxyPortLabel, ProxyPortEdit},
           {ProxyUserNameLabel, ProxyUserNameEdit},
           {ProxyPasswordLabel, ProxyPasswordEdit}}) {
    proxyGrid->addWidget(label, row, 0);
    proxyGrid->addWidget(edit, row++, 1);
  }
  proxyGrid->setRowStretch(row, 1);

  // The tabs start without text; ApplyCaptions names them.
  PageControl->addTab(GeneralTabSheet, QString());
  PageControl->addTab(ProxyTabSheet, QString());
  // Hidden, not left out: the proxy controls still receive the loaded values and hand them back on
  // Apply, which keeps those settings in the file.
  PageControl->setTabVisible(PageControl->indexOf(ProxyTabSheet), false);

  ApplyBtn = new QPushButton(this);
  ApplyBtn->setDefault(true);
  ApplyBtn->setMinimumWidth(100);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ApplyBtn);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog, sized to its captions

  // Connected last, because setRange above already moves values: the interval goes from 0 to 15.
  // With the connections in place, that would reach OptionsLive before the settings are loaded.
  connect(ApplyBtn, &QPushButton::clicked, this, &TOptionsForm::ApplyBtnClick);
  connect(LanguagesComboBox, &QComboBox::currentIndexChanged, this, &TOptionsForm::LanguagesComboBoxChange);
  // Other windows read these while the program runs, before any Apply.
  connect(DefaultTypeComboBox, &QComboBox::currentIndexChanged, this, &TOptionsForm::PublishLiveValues);
  for (QDoubleSpinBox *edit : {UsedFuelLKM, LiterPrice, edtLimitSize})
    connect(edit, &QDoubleSpinBox::valueChanged, this, &TOptionsForm::PublishLiveValues);
  connect(edtSyncInterval, &QSpinBox::valueChanged, this, &TOptionsForm::PublishLiveValues);
}

// Takes the record as a parameter so that the constructor can pass a default one and Translation
// the loaded Lang. The units after the time zone and fuel captions are added here and do not come
// from the language record.
void TOptionsForm::ApplyCaptions(const TAPPlanguages &lang) {
  const auto &s = lang.settings_labels;
  PageControl->setTabText(PageControl->indexOf(GeneralTabSheet), s.general);
  LanguagesLabel->setText(s.languages);
  DefaultTypeLabel->setText(s.defaulttype);
  TimeZoneLabel->setText(s.timezone + QStringLiteral(" GMT"));
  UsedFuelLabel->setText(s.fuelconsumption + QStringLiteral(" L\\KM"));
  LiterPriceLabel->setText(s.literprice);
  CheckBoxAutoUpdate->setText(s.autoupdate);
  RunOnStartupCheckBox->setText(s.runonstartup);
  LimitSizeLabel->setText(s.databasealarm);
  SyncIntervalLabel->setText(s.syncevery);
  ApplyBtn->setText(lang.common_labels._apply);

  // The proxy page has no language keys: its design captions stay.
  PageControl->setTabText(PageControl->indexOf(ProxyTabSheet), QStringLiteral("Proxy Server"));
  UseProxyCheckBox->setText(QStringLiteral("Use a Proxy Server"));
  ProxyServerLabel->setText(QStringLiteral("Proxy Server"));
  ProxyPortLabel->setText(QStringLiteral("Proxy Port"));
  ProxyUserNameLabel->setText(QStringLiteral("Proxy Username"));
  ProxyPasswordLabel->setText(QStringLiteral("Proxy Password"));
}

void TOptionsForm::Translation() {
  ApplyCaptions(Lang);
  // A window with a direction of its own no longer follows the application's, so it must be set
  // again at each language change.
  setLayoutDirection(LanguageDirection());
}

// Reloads everything from the settings file, which discards edits that were not applied. The
// tracker types are listed before LoadOptions, which needs their count, and the languages after
// it, because the saved name decides the selection.
void TOptionsForm::ShowingForm() {
  {
    // Clearing the list sets the index to -1, which would otherwise be published to OptionsLive as
    // the tracker type. The block ends here so that later changes are published again.
    const QSignalBlocker blockTypes(DefaultTypeComboBox);
    DefaultTypeComboBox->clear();
    DefaultTypeComboBox->addItems(TrackerTypes());
  }
  for (QWidget *w : std::initializer_list<QWidget *>{edtLimitSize, LimitSizeLabel, edtSyncInterval, SyncIntervalLabel})
    w->setVisible(true);
  // Holds until the function returns. Filling the list and selecting an entry would otherwise run
  // LanguagesComboBoxChange, and with it TranslationAll, in the middle of loading.
  const QSignalBlocker blockLanguages(LanguagesComboBox);
  LanguagesComboBox->clear();

  TSettingsFile file = TSettingsFile::OfProgram(FSecrets);
  // A file problem is reported, but loading goes on with whatever can be read.
  Notice(file.Ini().Problem());
  // Writes the time zone back and sets AppSettings.TimeZone.
  const TOptionsValues values = LoadOptions(file, DefaultTypeComboBox->count());
  // Remembers what the password field is about to show; ApplyOptions compares against it to tell
  // whether the user changed the password.
  FLoadedPassword = values.ProxyPassword;
  ShowValues(values);

  // The rule reads the file, not the controls, so ticking the box has no effect here until it is
  // applied. The signal goes out at each loading for as long as the check is due.
  if (UpdateCheckDue(file, NowDateTime())) emit TOptionsHooks::Instance().updateCheckRequested();

  const TLanguageChoice choice = ReadLanguageChoice(AppSettings.AppPath, values.Language);
  LanguagesComboBox->addItems(choice.DisplayNames());
  // With -1 the box stays blank. If the user then applies without choosing a language,
  // ValuesFromControls returns an empty name and ApplyOptions writes "English".
  LanguagesComboBox->setCurrentIndex(choice.selected);
  // No entry selected: the language record keeps what it holds.
  QString warning;
  if (choice.selected >= 0) SelectLanguage(choice.files, LanguagesComboBox->currentText(), &warning);
  Notice(warning);
}

// Shows each distinct text once for this window, since loading repeats with every showing and
// would repeat the same warning. The box belongs to the parent because this window may not be
// visible yet.
void TOptionsForm::Notice(const QString &text) {
  if (text.isEmpty() || FNoticed.contains(text)) return;
  FNoticed << text;
  auto *box = new QMessageBox(QMessageBox::Warning, Lang.main.apptitle, text, QMessageBox::Ok, parentWidget());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("OptionsNotice"));
  // open() returns at once, so loading is not held up until the user answers; WA_DeleteOnClose
  // then frees the box.
  box->open();
}

void TOptionsForm::ShowValues(const TOptionsValues &v) {
  TimeZoneEdit->setValue(v.TimeZone);
  UsedFuelLKM->setValue(v.Lkm);
  LiterPrice->setValue(v.Cost);
  edtSyncInterval->setValue(v.SyncTimer);
  edtLimitSize->setValue(v.DbSizeLimit);
  RunOnStartupCheckBox->setChecked(v.RunOnStartup);
  CheckBoxAutoUpdate->setChecked(v.AutoUpdate);
  DefaultTypeComboBox->setCurrentIndex(v.DefaultType);
  UseProxyCheckBox->setChecked(v.UseProxyServer);
  ProxyServerEdit->setText(v.ProxyServer);
  ProxyPortEdit->setText(v.ProxyPort);
  ProxyUserNameEdit->setText(v.ProxyUsername);
  ProxyPasswordEdit->setText(v.ProxyPassword);
  // The setters above publish only when a value changes, and partway through they mix new values
  // with old ones. This last call publishes the complete set, even when nothing changed: a default
  // type of 0 is already selected after the list is filled, so it emits no signal.
  PublishLiveValues();
}

// An empty tracker list gives DefaultType -1, which LoadOptions turns back into 0 at the next
// loading.
TOptionsValues TOptionsForm::ValuesFromControls() const {
  TOptionsValues v;
  v.TimeZone = TimeZoneEdit->value();
  v.Lkm = UsedFuelLKM->value();
  v.Cost = LiterPrice->value();
  v.SyncTimer = edtSyncInterval->value();
  v.DbSizeLimit = edtLimitSize->value();
  v.RunOnStartup = RunOnStartupCheckBox->isChecked();
  v.AutoUpdate = CheckBoxAutoUpdate->isChecked();
  v.DefaultType = DefaultTypeComboBox->currentIndex();
  v.Language = LanguagesComboBox->currentText();
  v.UseProxyServer = UseProxyCheckBox->isChecked();
  v.ProxyServer = ProxyServerEdit->text();
  v.ProxyPort = ProxyPortEdit->text();
  v.ProxyUsername = ProxyUserNameEdit->text();
  v.ProxyPassword = ProxyPasswordEdit->text();
  return v;
}

// Copies all five values whichever control changed, so one slot serves every connection. The time
// zone is not among them: LoadOptions sets it in AppSettings.
void TOptionsForm::PublishLiveValues() {
  OptionsLive.DefaultType = DefaultTypeComboBox->currentIndex();
  OptionsLive.Lkm = UsedFuelLKM->value();
  OptionsLive.Cost = LiterPrice->value();
  OptionsLive.DbSizeLimit = edtLimitSize->value();
  OptionsLive.SyncTimer = edtSyncInterval->value();
}

// Saves the settings first, because a failure there must leave the window open and skip everything
// after it. Once they are written the window hides, and later problems are only reported; they do
// not undo the saved options.
void TOptionsForm::ApplyBtnClick() {
  const TOptionsValues values = ValuesFromControls();
  TSettingsFile file = TSettingsFile::OfProgram(FSecrets);
  TSecretResult password;
  try {
    password = ApplyOptions(file, values, NowDateTime(), FLoadedPassword);
  } catch (const EIniFileError &e) {
    // The window stays open with the user's values; the file is left as it was.
    QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    return;
  }
  // A password that was kept becomes the new reference, so applying it again does not write it
  // again. After a failure the old reference stays, and the new text still counts as a change.
  if (password.Ok()) FLoadedPassword = values.ProxyPassword;
  hide();

  // This window is hidden by now, so the messages below belong to its parent.
  QWidget *owner = parentWidget();
  if (!password.Ok()) QMessageBox::information(owner, windowTitle(), password.Message);
  if (!ApplyStartupEntry(values.RunOnStartup, QCoreApplication::applicationFilePath()))
    QMessageBox::warning(owner, windowTitle(),
                         QStringLiteral("The start-at-log-in entry could not be changed:\n%1").arg(StartupEntryPath()));

  const TOptionsHooks &hooks = TOptionsHooks::Instance();
  // Calling an empty std::function would throw, so the hand-off is skipped when no window has
  // installed one.
  if (hooks.AccountState) {
    const TOptionsHooks::TAccountState state = hooks.AccountState();
    // hooks is a const reference and the signal is not a const member, hence the second call to
    // Instance().
    if (FirstUseHandOffDue(state.activeAccount, state.dataFolders)) emit TOptionsHooks::Instance().firstUseRequested();
  }
}

// The language must be selected before TranslationAll, which makes the registered windows, this
// one included, copy their texts from Lang. The chosen name reaches ApplyOptions only when the
// user applies.
void TOptionsForm::LanguagesComboBoxChange() {
  QString warning;
  SelectLanguage(LanguagesComboBox->currentText(), &warning);
  Notice(warning);
  TranslationAll();
}

// Loading comes before centring, since new captions can change the size of the window. Centring
// follows every show event, including those from the window manager.
void TOptionsForm::showEvent(QShowEvent *event) {
  // A window brought back by the window manager (un-minimised) keeps its edits.
  if (!event->spontaneous()) ShowingForm();
  QDialog::showEvent(event);
  CentreOnScreen();
}

// Uses the frame rather than the client area, because move() places the top-left corner of the
// frame. A 400 by 300 frame in an available area of 1920 by 1040 starting at 0,0 goes to 760,370.
// Without a screen the window stays where it is.
void TOptionsForm::CentreOnScreen() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

}  // namespace vantrel
