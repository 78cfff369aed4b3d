#pragma once
// The account dialog: user name, password and company, checked against the
// tracking service by TCheckThread before the account is stored (add) or
// replaces the shown one (update). The check runs on its own thread; the
// dialog stays responsive and shows a busy bar until the verdict arrives.
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantrel {

class TCheckThread;

class TAddAccountForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddAccountForm(QWidget *parent = nullptr);
  ~TAddAccountForm() override;

  // The account shown in the synchronisation window's account list ("" = none).
  std::function<QString()> ShownAccount;

  QLineEdit *username_txt, *password_txt, *Company_txt;
  QLabel *UserNameLabel, *PasswordLabel, *CompanyLabel;
  QPushButton *Login_btn, *UpdateAccountButton, *DeleteUserButton;
  QProgressBar *LoadingImage;
  QLabel *LoginError_lbl;

  void Translation();
  // True while a check runs.
  bool Checking() const { return FCheck != nullptr; }

 signals:
  // An accepted check stored the account (update: replaced the shown one).
  void AccountAccepted(bool update);
  void DeleteUserRequested();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void FieldsChanged();
  void StartCheck(bool update);
  void CheckDone(int verdict, const QString &message);
  void SetBusy(bool busy);

  std::unique_ptr<TCheckThread> FCheck;
  bool FUpdate = false;
};

}  // namespace vantrel
