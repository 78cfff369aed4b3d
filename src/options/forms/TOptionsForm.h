#pragma once
// The options window: general options and proxy details from "settings.ini",
// the language choice, Apply. Created once at program start (creating it loads
// the saved language and time zone) and kept for the whole run; every show
// reloads the controls from the file.
//
// The main window opens it with show(); Apply hides it again.
#include <QDialog>

#include "options/TAPPlanguages.h"
#include "options/TOptionsValues.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vantrel {

class ISecretStore;

class TOptionsForm : public QDialog {
  Q_OBJECT
 public:
  // secrets: where the proxy password is kept (null = the system keyring).
  explicit TOptionsForm(QWidget *parent = nullptr, ISecretStore *secrets = nullptr);

  // The loading routine, run on creation and on every show.
  void ShowingForm();
  // This window's captions from Lang, and the reading direction.
  void Translation();

  // Controls (the window lives for the whole run; others read the live values
  // through OptionsLive).
  QTabWidget *PageControl;
  QWidget *GeneralTabSheet, *ProxyTabSheet;
  QLabel *LanguagesLabel, *DefaultTypeLabel, *TimeZoneLabel, *UsedFuelLabel, *LiterPriceLabel, *LimitSizeLabel,
      *SyncIntervalLabel;
  QComboBox *LanguagesComboBox, *DefaultTypeComboBox;
  QSpinBox *TimeZoneEdit, *edtSyncInterval;
  QDoubleSpinBox *UsedFuelLKM, *LiterPrice, *edtLimitSize;
  QCheckBox *CheckBoxAutoUpdate, *RunOnStartupCheckBox;
  QCheckBox *UseProxyCheckBox;
  QLabel *ProxyServerLabel, *ProxyPortLabel, *ProxyUserNameLabel, *ProxyPasswordLabel;
  QLineEdit *ProxyServerEdit, *ProxyPortEdit, *ProxyUserNameEdit, *ProxyPasswordEdit;
  QPushButton *ApplyBtn;

 public slots:
  // Saves everything, hides the window, updates the log-in start entry and
  // hands over to the synchronisation window on first use.
  void ApplyBtnClick();
  // Loads the chosen language at once and re-captions every window.
  void LanguagesComboBoxChange();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void BuildControls();
  void ApplyCaptions(const TAPPlanguages &lang);
  TOptionsValues ValuesFromControls() const;
  void ShowValues(const TOptionsValues &values);
  void PublishLiveValues();
  void CentreOnScreen();
  // A file the program reads at start (settings, language) that it could not
  // read in full: told once in a message box that does not hold up the start.
  void Notice(const QString &text);

  ISecretStore *FSecrets;
  QString FLoadedPassword;  // what the password edit was loaded with
  QStringList FNoticed;     // the notices already shown
};

}  // namespace vantrel
