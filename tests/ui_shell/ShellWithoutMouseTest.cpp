// The shell driven as a keyboard user and as a screen reader drive it: the
// System menu, the page tabs, the ribbon buttons and their drop-downs.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/TFrmAbout.h"
#include "app/TMainForm.h"

using namespace vantrel;

namespace {

// The panel is returned without a parent. The edit field belongs to it and carries the object name
// that PanelEdit looks up, so the two names must change together.
QWidget *MakePanel(const QString &name) {
  auto *panel = new QWidget;
  panel->setObjectName(name);
  auto *edit = new QLineEdit(panel);
  edit->setObjectName("Edit");
  return panel;
}

// Searches the panel's whole child tree by object name and gives null when no such field exists.
// The drop-down must already have its panel, because the result of Panel() is used unchecked.
QLineEdit *PanelEdit(const TRibbonDropDown *dropDown) { return dropDown->Panel()->findChild<QLineEdit *>("Edit"); }

// Each test gets a fresh, shown and active main window with two helper windows and three small
// panels attached. The tests act through accessible interfaces (Access, Do, MenuItem) or through
// key events (ArrowTo, QTest), then read the result from the widgets themselves. Do and ArrowTo
// assert inside a helper, so a failure there ends the helper but not the test that called it.
class ShellWithoutMouse : public testing::Test {
 protected:
  void SetUp() override {
    // Offscreen there is no desktop bridge to switch accessibility on; a screen
    // reader's presence is what this stands for (state changes get reported).
    QAccessible::setActive(true);
    // The windows and panels are handed over before the form is shown, so no test meets a menu
    // entry or drop-down without its target.
    FForm.SetAboutWindow(&FAbout);
    FForm.SetOptionsWindow(&FOptions);
    FForm.Panels.TrackersPanel = MakePanel("TrackersPanel");
    FForm.Panels.GeoFencePanel = MakePanel("GeoFencePanel");
    FForm.Panels.DateTimePanel = MakePanel("DateTimePanel");
    FForm.resize(1200, 700);
    FForm.show();
    FForm.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and many
    // checks below compare against it. A failure here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
  }
  void TearDown() override {
    // A test that stopped at a failed assertion may leave the menu open. Closing it here, and
    // switching accessibility off again, keeps that state from reaching the next test.
    FForm.MainPreviewMenu->close();
    QAccessible::setActive(false);
  }

  static QAccessibleInterface *Access(QObject *object) { return QAccessible::queryAccessibleInterface(object); }
  // Runs an accessible action the way a screen reader does: only if it is offered.
  static void Do(QAccessibleInterface *iface, const QString &action) {
    // The null checks come first because the later failure messages read the name through the same
    // pointer.
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr) << iface->text(QAccessible::Name).toStdString();
    // Without this check an action that is not offered would show up only later, as an effect that
    // did not happen. Here the failure names both the control and the action.
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action))
        << iface->text(QAccessible::Name).toStdString() << " offers no " << action.toStdString();
    iface->actionInterface()->doAction(action);
  }
  // The entry a screen reader finds in a menu, by the menu action it stands for.
  static QAccessibleInterface *MenuItem(QMenu *menu, const QAction *action) {
    // Matches on role and on the QAction behind the item, not on text, so two entries with the
    // same caption could not be confused. It gives null when nothing matches, which Do reports as
    // a failure.
    QAccessibleInterface *list = Access(menu);
    for (int i = 0; i < list->childCount(); ++i) {
      QAccessibleInterface *item = list->child(i);
      if (item->role() == QAccessible::MenuItem && item->object() == action) return item;
    }
    return nullptr;
  }
  // Arrow-key steps in an open menu until action is the active entry.
  static void ArrowTo(QMenu *menu, const QAction *action) {
    // The number of steps is capped at the number of actions, separators included, so an entry
    // that can't be reached ends in the failure below and not in an endless loop. If the entry is
    // already active, no key is sent.
    for (qsizetype i = 0; i < menu->actions().size() && menu->activeAction() != action; ++i)
      QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), action) << action->text().toStdString();
  }

  // Members are destroyed in reverse order, so the form goes first, while the about and options
  // windows it was given pointers to still exist.
  TFrmAbout FAbout;
  QWidget FOptions;
  TMainForm FForm;
};

TEST_F(ShellWithoutMouse, ScreenReaderReachesTheSystemMenuAndItsEntries) {
  QAccessibleInterface *system = Access(FForm.MainToolBarPager->SystemButton());
  EXPECT_EQ(system->role(), QAccessible::ButtonMenu);
  EXPECT_EQ(system->text(QAccessible::Name), FForm.MainToolBarPager->SystemButton()->text());
  EXPECT_TRUE(system->state().hasPopup);

  // Pressing and asking for the menu are separate actions to a screen reader, and both have to
  // lead to the same open menu.
  for (const QString &open :
       {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}) {
    SCOPED_TRACE(open.toStdString());
    Do(system, open);
    ASSERT_TRUE(FForm.MainPreviewMenu->isVisible());
    EXPECT_TRUE(system->state().expanded);
    EXPECT_EQ(FForm.MainPreviewMenu->activeAction(), FForm.SearchMenuItem) << "it starts on the first entry";
    // The menu must be closed before the second pass, or that pass would find it visible without
    // its own action having done anything.
    FForm.MainPreviewMenu->close();
  }

  // Every entry is a named menu item, enabled as its action is.
  for (QAction *action : FForm.MainPreviewMenu->actions()) {
    if (action->isSeparator()) continue;
    QAccessibleInterface *item = MenuItem(FForm.MainPreviewMenu, action);
    ASSERT_NE(item, nullptr) << action->text().toStdString();
    EXPECT_EQ(item->text(QAccessible::Name), action->text());
    EXPECT_EQ(item->state().disabled, !action->isEnabled()) << action->text().toStdString();
  }

  // Settings: the options window shows and the menu goes.
  Do(system, QAccessibleActionInterface::pressAction());
  Do(MenuItem(FForm.MainPreviewMenu, FForm.SettingsMenuItem), QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(FOptions.isVisible());
  EXPECT_FALSE(FForm.MainPreviewMenu->isVisible());
  FOptions.close();

  // About: its entry opens the sub-menu, whose About item shows the about window.
  Do(system, QAccessibleActionInterface::pressAction());
  // A sub-menu appears in its parent menu as the action returned by menuAction(), so that is what
  // the lookup compares with.
  Do(MenuItem(FForm.MainPreviewMenu, FForm.AboutMenu->menuAction()), QAccessibleActionInterface::showMenuAction());
  ASSERT_TRUE(FForm.AboutMenu->isVisible());
  Do(MenuItem(FForm.AboutMenu, FForm.AboutMenuItem), QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(FAbout.isVisible());
  // Choosing an entry in the sub-menu has to close the whole chain, not just the sub-menu it sits
  // in.
  EXPECT_FALSE(FForm.AboutMenu->isVisible());
  EXPECT_FALSE(FForm.MainPreviewMenu->isVisible());
  FAbout.hide();
}

TEST_F(ShellWithoutMouse, ScreenReaderPressesEveryRibbonButtonAsAClickWould) {
  // The search goes through all levels below the ribbon and takes no account of visibility, so
  // buttons on a page that is not in front are tested too.
  const QList<TRibbonButton *> buttons = FForm.MainToolBarPager->findChildren<TRibbonButton *>();
  ASSERT_FALSE(buttons.isEmpty());
  for (TRibbonButton *button : buttons) {
    SCOPED_TRACE(button->objectName().toStdString());
    QAccessibleInterface *iface = Access(button);
    // Captions may hold line breaks or repeated spaces for layout. The spoken name has them
    // folded, so a caption of "Two", a line break and "words" is expected as "Two words".
    EXPECT_EQ(iface->text(QAccessible::Name), button->text().simplified());
    EXPECT_EQ(iface->role(), button->DropDown() ? QAccessible::ButtonMenu : QAccessible::Button);
    const QStringList actions = iface->actionInterface()->actionNames();
    int clicks = 0;
    const auto counter = QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    if (!button->isEnabled()) {
      EXPECT_FALSE(actions.contains(QAccessibleActionInterface::pressAction())) << "a disabled button offers nothing";
      // The action is sent directly, not through Do, which would fail because it is not offered. A
      // reader that sends it anyway must still cause no click.
      iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      EXPECT_EQ(clicks, 0);
    } else {
      ASSERT_FALSE(actions.isEmpty());
      EXPECT_EQ(actions.first(), QAccessibleActionInterface::pressAction()) << "the default action";
      Do(iface, QAccessibleActionInterface::pressAction());
      EXPECT_EQ(clicks, 1);
      if (button->DropDown()) {
        EXPECT_TRUE(button->DropDown()->IsOpen());
        EXPECT_TRUE(iface->state().expanded);
      }
    }
    // The handler refers to the counter of this pass, so it has to be cut before the counter goes
    // out of scope.
    QObject::disconnect(counter);
    // Closes whatever the button opened, so the next button starts with no drop-down showing.
    FForm.MainToolBarPager->HideDropDowns();
  }

  // A check box toggles, and its menu button follows as after a click.
  QAccessibleInterface *check = Access(FForm.DateTimeCheckBox);
  // The menu button has to be enabled beforehand, otherwise finding it disabled after the toggle
  // would prove nothing.
  ASSERT_TRUE(FForm.DateTimeMenuButton->isEnabled());
  Do(check, QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(FForm.DateTimeCheckBox->isChecked());
  EXPECT_FALSE(FForm.DateTimeMenuButton->isEnabled());
}

TEST_F(ShellWithoutMouse, ScreenReaderOpensADropDownAndEscapeBringsTheFocusBack) {
  QAccessibleInterface *trackers = Access(FForm.TrackersMenuButton);
  EXPECT_TRUE(trackers->state().collapsed);
  Do(trackers, QAccessibleActionInterface::showMenuAction());
  ASSERT_TRUE(FForm.TrackersMenuButtonControl->IsOpen());
  EXPECT_EQ(Access(FForm.TrackersMenuButtonControl)->role(), QAccessible::Dialog);
  EXPECT_FALSE(Access(FForm.TrackersMenuButtonControl)->text(QAccessible::Name).isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), PanelEdit(FForm.TrackersMenuButtonControl)) << "the panel takes the keys";

  // The key goes to the field inside the panel, where the focus really is, so this also shows that
  // Escape is handled from within the drop-down.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(FForm.TrackersMenuButtonControl->IsOpen());
  EXPECT_EQ(QApplication::focusWidget(), FForm.TrackersMenuButton);
  EXPECT_TRUE(trackers->state().focused);
}

TEST_F(ShellWithoutMouse, KeyboardOpensTheSystemMenuAndChoosesItsEntries) {
  TRibbonSystemButton *system = FForm.MainToolBarPager->SystemButton();
  QMenu *menu = FForm.MainPreviewMenu;
  // Every way in: the window-wide keys and the focused button's keys.
  struct Way {
    const char *name;
    std::function<void()> press;
  } ways[] = {
      {"F10", [&] { QTest::keyClick(&FForm, Qt::Key_F10); }},
      {"Alt+S", [&] { QTest::keyClick(&FForm, Qt::Key_S, Qt::AltModifier); }},
      {"Enter", [&] { QTest::keyClick(system, Qt::Key_Return); }},
      {"Space", [&] { QTest::keyClick(system, Qt::Key_Space); }},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.name);
    // Each way starts from the same focus. The first two send their key to the form and the last
    // two to the button itself.
    system->setFocus(Qt::TabFocusReason);
    way.press();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeAction(), FForm.SearchMenuItem);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), FForm.MapToolsMenuItem) << "the arrow keys walk the entries";
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
  }

  // Settings.
  QTest::keyClick(&FForm, Qt::Key_F10);
  ArrowTo(menu, FForm.SettingsMenuItem);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_TRUE(FOptions.isVisible());
  EXPECT_FALSE(menu->isVisible());
  FOptions.close();
  // The options window had taken over activation. Window-wide keys are matched against the active
  // window, so the form must be active again before the next F10.
  FForm.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));

  // About, through the sub-menu.
  QTest::keyClick(&FForm, Qt::Key_F10);
  ArrowTo(menu, FForm.AboutMenu->menuAction());
  QTest::keyClick(menu, Qt::Key_Right);
  ASSERT_TRUE(FForm.AboutMenu->isVisible());
  ArrowTo(FForm.AboutMenu, FForm.AboutMenuItem);
  QTest::keyClick(FForm.AboutMenu, Qt::Key_Return);
  EXPECT_TRUE(FAbout.isVisible());
  EXPECT_FALSE(menu->isVisible());
  QTest::keyClick(&FAbout, Qt::Key_Escape);
  EXPECT_FALSE(FAbout.isVisible());
}

TEST_F(ShellWithoutMouse, KeyboardStepsThroughThePagesRoundTheEnds) {
  TRibbon *ribbon = FForm.MainToolBarPager;
  // One row is a key press and the page expected after it. Going forward the order is Search, Map,
  // Sync, Details and then Search again. The fourth row crosses the end forwards, the fifth
  // crosses it backwards, and Tab and Page keys are mixed to show they walk the same order.
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } steps[] = {
      {Qt::Key_Tab, Qt::ControlModifier, TMainForm::MapPage},
      {Qt::Key_PageDown, Qt::ControlModifier, TMainForm::SyncPage},
      {Qt::Key_Tab, Qt::ControlModifier, TMainForm::DetailsPage},
      {Qt::Key_PageDown, Qt::ControlModifier, TMainForm::SearchPage},
      {Qt::Key_PageUp, Qt::ControlModifier, TMainForm::DetailsPage},
      {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, TMainForm::SyncPage},
      {Qt::Key_PageDown, Qt::ControlModifier, TMainForm::DetailsPage},
      {Qt::Key_Tab, Qt::ControlModifier, TMainForm::SearchPage},
  };
  // Starting from inside a tab panel, as a user in a result list would.
  auto *inPanel = new QLineEdit(FForm.OperationsReportTab);
  // A child added to a parent that is already showing stays hidden until it is shown, and a hidden
  // widget can't hold the focus.
  inPanel->show();
  inPanel->setFocus();
  for (const Step &s : steps) {
    // The target is looked up again for each step, because changing the page moves the focus away
    // from the widget that received the last key.
    QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
    EXPECT_EQ(ribbon->ActivePage(), s.page) << QKeySequence(s.key | s.modifiers).toString().toStdString();
  }
  // The focus sits on the page tabs; Tab goes on into the page's buttons.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_STREQ(QApplication::focusWidget()->metaObject()->className(), "QTabBar");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // The last step ended on the Search page, so the next focus stop has to lie inside that page.
  EXPECT_TRUE(FForm.SearchRibbonPage->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(ShellWithoutMouse, KeyboardOpensADropDownIntoItsPanelAndEscapeReturns) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    FForm.TrackersMenuButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm.TrackersMenuButton, key);
    ASSERT_TRUE(FForm.TrackersMenuButtonControl->IsOpen());
    QLineEdit *edit = PanelEdit(FForm.TrackersMenuButtonControl);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, "T4");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(FForm.TrackersMenuButtonControl->IsOpen());
    EXPECT_EQ(QApplication::focusWidget(), FForm.TrackersMenuButton);
  }
  // The field keeps its text between openings, so the two passes of "T4" add up to "T4T4".
  EXPECT_EQ(PanelEdit(FForm.TrackersMenuButtonControl)->text(), "T4T4") << "typing reached the panel";

  // Another menu button's drop-down replaces the open one, focus moving with it.
  FForm.TrackersMenuButton->setFocus(Qt::TabFocusReason);
  QTest::keyClick(FForm.TrackersMenuButton, Qt::Key_Return);
  // click() does not move the focus by itself, so the focus found in the second panel was put
  // there by the drop-down opening.
  FForm.GeoFenceMenuButton->click();
  EXPECT_FALSE(FForm.TrackersMenuButtonControl->IsOpen());
  ASSERT_TRUE(FForm.GeoFenceMenuButtonControl->IsOpen());
  EXPECT_EQ(QApplication::focusWidget(), PanelEdit(FForm.GeoFenceMenuButtonControl));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The focus goes back to the button whose drop-down was closed, not to the one that was open
  // before it.
  EXPECT_EQ(QApplication::focusWidget(), FForm.GeoFenceMenuButton);
}

}  // namespace
