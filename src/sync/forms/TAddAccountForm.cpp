/*
 * Collects three credentials, has them checked on another thread and reports the result by signal.
 * A non-null FCheck is the busy state: while it is set, StartCheck refuses a second run,
 * FieldsChanged leaves the buttons alone and showEvent keeps the fields. StartCheck creates the
 * thread object, and CheckDone drops it before it does anything else, so that the closing
 * FieldsChanged can enable the buttons again.
 */
#include "sync/forms/TAddAccountForm.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "storage/SharedModel.h"
#include "sync/TCheckThread.h"
#include "sync/forms/FormMessages.h"

namespace vantrel {

TAddAccountForm::TAddAccountForm(QWidget *parent) : QDialog(parent) {
  setObjectName("AddAccountForm");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(342, 220);

  auto *column = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  auto edit = [this](const char *name) {
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    // FieldsChanged uses Login_btn and UpdateAccountButton, so no field may be given text before
    // both buttons have been created further down.
    connect(e, &QLineEdit::textChanged, this, &TAddAccountForm::FieldsChanged);
    return e;
  };
  username_txt = edit("username_txt");
  password_txt = edit("password_txt");
  password_txt->setEchoMode(QLineEdit::Password);
  Company_txt = edit("Company_txt");
  UserNameLabel = new QLabel(this);
  PasswordLabel = new QLabel(this);
  CompanyLabel = new QLabel(this);
  form->addRow(UserNameLabel, username_txt);
  form->addRow(PasswordLabel, password_txt);
  form->addRow(CompanyLabel, Company_txt);
  UserNameLabel->setBuddy(username_txt);
  PasswordLabel->setBuddy(password_txt);
  CompanyLabel->setBuddy(Company_txt);
  column->addLayout(form);

  LoadingImage = new QProgressBar(this);  // a busy bar while the check runs
  LoadingImage->setObjectName("LoadingImage");
  // With minimum and maximum both 0 Qt draws a moving bar without a percentage, which suits a
  // check of unknown length.
  LoadingImage->setRange(0, 0);
  LoadingImage->setTextVisible(false);
  LoadingImage->setMaximumHeight(8);
  LoadingImage->hide();
  column->addWidget(LoadingImage);
  LoginError_lbl = new QLabel(this);
  LoginError_lbl->setObjectName("LoginError_lbl");
  LoginError_lbl->setWordWrap(true);
  column->addWidget(LoginError_lbl, 1);

  auto *buttons = new QHBoxLayout;
  Login_btn = new QPushButton(this);
  Login_btn->setObjectName("Login_btn");
  Login_btn->setDefault(true);
  UpdateAccountButton = new QPushButton(this);
  UpdateAccountButton->setObjectName("UpdateAccountButton");
  DeleteUserButton = new QPushButton(this);
  DeleteUserButton->setObjectName("DeleteUserButton");
  for (QPushButton *b : {Login_btn, UpdateAccountButton, DeleteUserButton}) {
    // FieldsChanged enables the first two once the fields are filled. DeleteUserButton is switched
    // from outside, by TImportDataForm::UpdateFolderControls, because it depends on the folder
    // list.
    b->setEnabled(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);

  connect(Login_btn, &QPushButton::clicked, this, [this] { StartCheck(false); });
  connect(UpdateAccountButton, &QPushButton::clicked, this, [this] { StartCheck(true); });
  connect(DeleteUserButton, &QPushButton::clicked, this, &TAddAccountForm::DeleteUserRequested);

  Translation();
  RegisterTranslation(TTranslationSlot::AccountDialog, this, [this] { Translation(); });
}

// Defined here and not in the header, because unique_ptr needs the complete TCheckThread to delete
// it and the header only declares that class.
TAddAccountForm::~TAddAccountForm() = default;

void TAddAccountForm::Translation() {
  const TAPPlanguages &L = Lang;
  setWindowTitle(L.common_labels._login);
  Login_btn->setText(L.common_labels._login);
  UpdateAccountButton->setText(L.common_labels._update);
  DeleteUserButton->setText(L.common_labels._delete);
  UserNameLabel->setText(L.users_labels.username);
  PasswordLabel->setText(L.users_labels.password);
  CompanyLabel->setText(L.users_labels.company);
  username_txt->setAccessibleName(L.users_labels.username);
  password_txt->setAccessibleName(L.users_labels.password);
  Company_txt->setAccessibleName(L.users_labels.company);
  for (QPushButton *b : {Login_btn, UpdateAccountButton, DeleteUserButton}) b->setAccessibleName(b->text());
  LoadingImage->setAccessibleName(L.common_labels._login);
  LoginError_lbl->setAccessibleName(L.common_labels._login);
  setLayoutDirection(LanguageDirection());
}

void TAddAccountForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (FCheck) return;  // shown again while a check runs: keep what it shows
  for (QLineEdit *e : {username_txt, password_txt, Company_txt}) e->clear();
  LoginError_lbl->clear();
  // Centres the fixed size in the area left free by task bars. With 1920 x 1040 available from the
  // origin, the centre is (959, 519); the 342 x 220 rectangle has its own centre at (170, 109), so
  // the top left corner goes to (789, 410).
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TAddAccountForm::FieldsChanged() {
  if (FCheck) return;
  const bool filled =
      !username_txt->text().isEmpty() && !password_txt->text().isEmpty() && !Company_txt->text().isEmpty();
  Login_btn->setEnabled(filled);
  // An update needs an account to replace, so filled fields are not enough while no active user id
  // is set.
  UpdateAccountButton->setEnabled(filled && !AppSettings.ActiveUser.id.isEmpty());
}

// Works unevenly on purpose: going idle gives the fields back but leaves both buttons disabled,
// since only FieldsChanged knows whether they may be used. CheckDone therefore calls it
// afterwards.
void TAddAccountForm::SetBusy(bool busy) {
  LoadingImage->setVisible(busy);
  for (QLineEdit *e : {username_txt, password_txt, Company_txt}) e->setEnabled(!busy);
  if (busy) {
    Login_btn->setEnabled(false);
    UpdateAccountButton->setEnabled(false);
  }
}

void TAddAccountForm::StartCheck(bool update) {
  LoginError_lbl->clear();
  if (FCheck || username_txt->text().isEmpty() || password_txt->text().isEmpty() || Company_txt->text().isEmpty())
    return;
  FUpdate = update;
  SetBusy(true);
  setFocus();  // off both buttons
  // The texts and the shown account are read here, on the UI thread, so the check needs no widget.
  // ShownAccount is tested first because calling an empty std::function throws; without it the
  // account is an empty string.
  FCheck = std::make_unique<TCheckThread>(username_txt->text(), password_txt->text(), Company_txt->text(), update,
                                          ShownAccount ? ShownAccount() : QString());
  // Queued, so CheckDone runs from the dialog's event loop and not inside the thread's emit; it
  // destroys the sender, which a direct call would still be executing. The connection has to exist
  // before Start.
  connect(FCheck.get(), &TCheckThread::CheckDone, this, &TAddAccountForm::CheckDone, Qt::QueuedConnection);
  FCheck->Start();
}

void TAddAccountForm::CheckDone(int verdict, const QString &message) {
  FCheck.reset();  // the thread has ended: its verdict is the last thing it sends
  SetBusy(false);
  switch (verdict) {
    case cvAccepted:
      LoginError_lbl->setText(Lang.messages_labels.logined);
      // The listener runs within this emit. After an add it hides the dialog itself through
      // ActiveUsersComboBoxChange; after an update it only reloads the configuration, so the next
      // line does the hiding.
      emit AccountAccepted(FUpdate);
      if (FUpdate) hide();
      break;
    case cvRefused:
      for (QLineEdit *e : {username_txt, password_txt, Company_txt}) e->clear();
      LoginError_lbl->setText(Lang.messages_labels.loginfailed);
      OpenMessage(this, QMessageBox::Critical, message.isEmpty() ? QStringLiteral("Wrong credentials") : message);
      break;
    default:
      // The check could not be made (server unreachable, directory not
      // configured ...): say why and leave the typed values for another try.
      LoginError_lbl->setText(message);
      OpenMessage(this, QMessageBox::Warning, message);
      break;
  }
  // Needed in every case: SetBusy disabled both buttons, and when the typed values are kept no
  // textChanged signal arrives to enable them again.
  FieldsChanged();
}

}  // namespace vantrel
