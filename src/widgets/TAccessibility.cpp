#include "widgets/TAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "widgets/TItemViewAccessible.h"

namespace vantrel {

namespace {

// A label's text as read: plain, without the mnemonic's ampersand.
QString ShownText(const QLabel *label) {
  QString text = label->text();
  if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
  if (label->buddy()) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  }
  return text.simplified();
}

class TLabelAccessible : public QAccessibleWidget {
 public:
  explicit TLabelAccessible(QLabel *label)
      : QAccessibleWidget(label, label->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString caption = widget()->accessibleName();
    const QString shown = ShownText(static_cast<QLabel *>(widget()));
    // A caption given to a label that shows a value (a count, a page, a zoom) says both.
    if (caption.isEmpty()) return shown;
    if (shown.isEmpty() || shown.startsWith(caption)) return shown.isEmpty() ? caption : shown;
    return caption + QStringLiteral(": ") + shown;
  }

  QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
    auto list = QAccessibleWidget::relations(match);
    if (QWidget *buddy = static_cast<QLabel *>(widget())->buddy(); buddy && (match & QAccessible::Labelled))
      list.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
    return list;
  }
};

// A plain widget: a window when shown as one of its own (asked each time: a
// widget is often made without a parent and placed later).
class TPlainWidgetAccessible : public QAccessibleWidget {
 public:
  explicit TPlainWidgetAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Client) {}
  QAccessible::Role role() const override {
    const QWidget *w = widget();
    const bool window = w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
    return window ? QAccessible::Window : QAccessible::Client;
  }
};

// A choice made through the accessibility interface selects an entry of the
// closed list (its "Toggle"); the combo box takes it as the user's choice.
// Arrows in the open list only move the highlight and are left alone.
void MakeChoosable(QComboBox *combo) {
  static const char *const Marked = "vantrelChoosable";
  if (combo->property(Marked).toBool()) return;
  combo->setProperty(Marked, true);
  QAbstractItemView *list = combo->view();
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, combo,
                   [combo, list](const QItemSelection &selected) {
                     if (list->isVisible() || selected.isEmpty() || !combo->isEnabled()) return;
                     const int row = selected.indexes().first().row();
                     if (row == combo->currentIndex()) return;
                     combo->setCurrentIndex(row);
                     emit combo->activated(row);
                     emit combo->textActivated(combo->itemText(row));
                   });
}

QAccessibleInterface *WidgetFactory(const QString &className, QObject *object) {
  if (QAccessibleInterface *view = ItemViewAccessible(className, object)) return view;
  if (className == QLatin1String("QLabel")) return new TLabelAccessible(static_cast<QLabel *>(object));
  if (className == QLatin1String("QComboBoxListView")) {
    // A combo box's list, read when a reader looks into the combo box (made
    // then, not before: the list's window is made on first use).
    for (QObject *up = object->parent(); up; up = up->parent())
      if (auto *combo = qobject_cast<QComboBox *>(up)) {
        MakeChoosable(combo);
        break;
      }
    return nullptr;  // Qt's own reading of the list
  }
  // Reached only when nothing more particular matched.
  if (className == QLatin1String("QWidget") && object->isWidgetType())
    return new TPlainWidgetAccessible(static_cast<QWidget *>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(WidgetFactory), true);
  (void)installed;
}

}  // namespace vantrel
