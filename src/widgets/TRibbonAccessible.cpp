/*
 * Describes ribbon buttons, the System button and drop-downs to assistive tools through one
 * factory. A single interface class serves both kinds of button: it reads its state live from the
 * widget at each query, and turns actions into the calls that a click or key would lead to.
 */
#include "widgets/TRibbonAccessible.h"

#include <QAccessibleWidget>
#include <QMenu>

#include "widgets/TRibbon.h"

namespace vantrel {

namespace {

class TRibbonButtonAccessible : public QAccessibleWidget {
 public:
  explicit TRibbonButtonAccessible(QToolButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::Role role() const override { return HasPopup() ? QAccessible::ButtonMenu : QAccessible::Button; }

  QString text(QAccessible::Text t) const override {
    // The caption may be broken onto two lines.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Button()->text().simplified();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = Button()->isDown();
    if (HasPopup()) {
      s.hasPopup = true;
      s.expanded = PopupOpen();
      // With a pop-up, exactly one of expanded and collapsed is set; a plain button reports
      // neither.
      s.collapsed = !s.expanded;
    }
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) {
      // Press comes first, ahead of what the base class adds; a disabled button offers neither of
      // these two.
      names << pressAction();
      if (HasPopup()) names << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString &name) override {
    if (name != pressAction() && name != showMenuAction()) return QAccessibleWidget::doAction(name);
    if (!widget()->isEnabled()) return;
    // The System button opens its menu from its press and key handlers, not from clicked, so
    // click() would not show it.
    if (auto *system = qobject_cast<TRibbonSystemButton *>(widget()))
      system->ShowSystemMenu(true);
    else
      Button()->click();
  }

  QStringList keyBindingsForAction(const QString &name) const override {
    if (qobject_cast<TRibbonSystemButton *>(widget()) && (name == pressAction() || name == showMenuAction()))
      return {QStringLiteral("Alt+S"), QStringLiteral("F10")};
    return QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  QToolButton *Button() const { return static_cast<QToolButton *>(widget()); }
  bool HasPopup() const {
    if (auto *button = qobject_cast<TRibbonButton *>(widget())) return button->DropDown() != nullptr;
    return true;  // the System button
  }
  // Call only when HasPopup() is true: a plain button has no drop-down to ask.
  bool PopupOpen() const {
    if (auto *button = qobject_cast<TRibbonButton *>(widget())) return button->DropDown()->IsOpen();
    const QMenu *menu = static_cast<TRibbonSystemButton *>(widget())->SystemMenu();
    return menu && menu->isVisible();
  }
};

QAccessibleInterface *RibbonFactory(const QString &, QObject *object) {
  if (qobject_cast<TRibbonButton *>(object) || qobject_cast<TRibbonSystemButton *>(object))
    return new TRibbonButtonAccessible(static_cast<QToolButton *>(object));
  if (auto *dropDown = qobject_cast<TRibbonDropDown *>(object))
    return new QAccessibleWidget(dropDown, QAccessible::Dialog);
  // Null leaves the object to the other factories.
  return nullptr;
}

}  // namespace

void InstallRibbonAccessibility() {
  // The static's initializer runs on the first call only, so each further ribbon adds no second
  // factory.
  static const bool installed = (QAccessible::installFactory(RibbonFactory), true);
  (void)installed;
}

}  // namespace vantrel
