#pragma once
// Message boxes of the synchronisation windows. They are opened, not run:
// the caller's handler returns at once and the event loop goes on (progress
// keeps arriving, timers can be paused while one shows).
#include <QMessageBox>
#include <QString>

namespace vantrel {

// A window-modal box with one OK button, deleted when closed.
QMessageBox *OpenMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);

}  // namespace vantrel
