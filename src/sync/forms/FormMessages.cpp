/*
 * Because the box deletes itself on closing, the returned pointer is good only while it is open;
 * keep it in a QPointer.
 */
#include "sync/forms/FormMessages.h"

#include "options/TAPPlanguages.h"

namespace vantrel {

QMessageBox *OpenMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text) {
  auto *box = new QMessageBox(icon, Lang.main.apptitle, text, QMessageBox::Ok, parent);
  box->setObjectName("SyncMessageBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleName(text);
  box->open();
  return box;
}

}  // namespace vantrel
