/*
 * Shows the trackers as a two-level tree, by user or by collection, and turns check marks and
 * buttons into calls on TLiveTracking, which holds what is tracked. Control also comes back: its
 * signals enable the buttons and clear the marks, and changed lists rebuild the tree from the
 * stored groups and the tracked ids. Because marks set by code emit the same signal as clicks,
 * FApplying tells the two apart. One tracker can stand under several groups, so its marks are kept
 * equal.
 */
#include "map/forms/TLiveTrackingForm.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "records/TrackerListRule.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TListsLoader.h"

namespace vantrel {

namespace {
constexpr int IdRole = Qt::UserRole;  // tracker id of a tracker item (level 1)
}

TLiveTrackingForm::TLiveTrackingForm(ITrackingMap &map, QWidget *parent)
    : QWidget(parent), FLive(std::make_unique<TLiveTracking>(map, CurrentLanguageTexts())) {
  setObjectName(QStringLiteral("LivePanel"));
  // A replaceable default; without a configuration database it answers false instead of reading
  // through a null pointer.
  HaveDataFolders = [] { return ConfigDatabase && !ConfigDatabase->Folders().empty(); };
  FOrderLabel = new QLabel(this);
  OrderByComboBox = new QComboBox(this);
  OrderByComboBox->setObjectName(QStringLiteral("OrderByComboBox"));
  TrackersTreeView = new QTreeWidget(this);
  TrackersTreeView->setObjectName(QStringLiteral("TrackersTreeView"));
  TrackersTreeView->setHeaderHidden(true);
  TrackersTreeView->setMinimumSize(260, 300);
  const auto button = [this](const char *name) {
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  ToolButtonPlayLive = button("ToolButtonPlayLive");
  ToolButtonPauseLive = button("ToolButtonPauseLive");
  ToolButtonStopLive = button("ToolButtonStopLive");
  ToolButtonClearLive = button("ToolButtonClearLive");

  auto *order = new QHBoxLayout;
  order->addWidget(FOrderLabel);
  order->addWidget(OrderByComboBox, 1);
  auto *buttons = new QHBoxLayout;
  for (QToolButton *b : {ToolButtonPlayLive, ToolButtonPauseLive, ToolButtonStopLive, ToolButtonClearLive})
    buttons->addWidget(b);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(order);
  layout->addWidget(TrackersTreeView, 1);
  layout->addLayout(buttons);

  connect(TrackersTreeView, &QTreeWidget::itemChanged, this, &TLiveTrackingForm::ItemChanged);
  connect(OrderByComboBox, &QComboBox::currentIndexChanged, this, [this] { draw_LiveTrackersList(); });
  connect(ToolButtonPlayLive, &QToolButton::clicked, this, &TLiveTrackingForm::PlayClick);
  connect(ToolButtonPauseLive, &QToolButton::clicked, this, [this] { FLive->Pause(); });
  connect(ToolButtonStopLive, &QToolButton::clicked, this, [this] { FLive->Stop(); });
  connect(ToolButtonClearLive, &QToolButton::clicked, this, [this] { FLive->Clear(); });
  connect(FLive.get(), &TLiveTracking::ButtonsChanged, this, &TLiveTrackingForm::ShowButtons);
  connect(FLive.get(), &TLiveTracking::TrackersDropped, this, &TLiveTrackingForm::UncheckAll);
  connect(&ListsNotifier(), &TListsNotifier::TrackerListsChanged, this, &TLiveTrackingForm::draw_LiveTrackersList);
  connect(&ListsNotifier(), &TListsNotifier::AccountListsEmptied, this, &TLiveTrackingForm::draw_LiveTrackersList);

  Translation();
  RegisterTranslation(TTranslationSlot::LiveTracking, this, [this] { Translation(); });
  // The signal reports only later changes, so the first button states are fetched here.
  ShowButtons();
}

void TLiveTrackingForm::Attach(TMainForm *main) {
  main->Panels.LivePanel = this;
  main->AttachDropDownPanels();
}

void TLiveTrackingForm::Translation() {
  setWindowTitle(Lang.tracking_block.live_button);
  FLive->SetLanguage(CurrentLanguageTexts());
  FOrderLabel->setText(Lang.common_labels._orderby);
  const int index = OrderByComboBox->currentIndex();
  // Clearing and refilling the box changes its index, which would rebuild the whole tree on a mere
  // change of texts.
  const QSignalBlocker quiet(OrderByComboBox);
  OrderByComboBox->clear();
  OrderByComboBox->addItems({Lang.users_labels.users, Lang.collections_labels.collections});
  // The first call finds an empty box with index -1 and so selects 0, users; later calls keep the
  // user's choice.
  OrderByComboBox->setCurrentIndex(std::max(0, index));
  const std::pair<QToolButton *, QString> captions[] = {{ToolButtonPlayLive, Lang.common_labels._play},
                                                        {ToolButtonPauseLive, Lang.common_labels._pause},
                                                        {ToolButtonStopLive, Lang.common_labels._stop},
                                                        {ToolButtonClearLive, Lang.common_labels._clear}};
  for (const auto &[b, text] : captions) {
    b->setText(text);
    b->setAccessibleName(text);
  }
  OrderByComboBox->setAccessibleName(Lang.common_labels._orderby);
  TrackersTreeView->setAccessibleName(Lang.tracking_block.live_button);
}

void TLiveTrackingForm::draw_LiveTrackersList() {
  // Marks are restored from the tracked ids, not from the old tree, so a tracker missing from one
  // listing is ticked again when a later one shows it.
  const QSet<QString> tracked(FLive->Batches().Ids().begin(), FLive->Batches().Ids().end());
  const bool collections = OrderByComboBox->currentIndex() == 1;
  const bool folders = HaveDataFolders();
  // Setting marks on the new items emits itemChanged; without this flag each would start or stop a
  // tracker.
  FApplying = true;
  TrackersTreeView->clear();
  // With sorting on, items would move while the tree is being filled.
  TrackersTreeView->setSortingEnabled(false);
  const auto query = collections ? CollectionsListQuery(AppSettings.ActiveUser, folders)
                                 : UsersListQuery(AppSettings.ActiveUser, folders);
  try {
    // Without a query or a connection the tree stays empty and no message appears.
    if (query && InfoConnection) {
      std::vector<TTrackerObj> trackers;
      for (const auto &t : TrackersDic.ToArray()) trackers.push_back(t.second);
      const auto groups = TrackerGroups(trackers, collections ? TListOrder::Collections : TListOrder::Users,
                                        InfoConnection->ReadAll(query->Sql, query->Params));
      for (const TTrackerGroup &g : groups) {
        auto *group = new QTreeWidgetItem(TrackersTreeView, {g.Name});
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable);
        group->setCheckState(0, Qt::Unchecked);
        for (const auto &[id, vehicle] : g.Trackers) {
          auto *item = new QTreeWidgetItem(group, {vehicle});
          item->setData(0, IdRole, id);
          item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
          item->setCheckState(0, tracked.contains(id) ? Qt::Checked : Qt::Unchecked);
        }
      }
    }
  } catch (const std::exception &) {
    QMessageBox::warning(this, windowTitle(), Lang.messages_labels.syncfaild);
  }
  TrackersTreeView->setSortingEnabled(true);
  TrackersTreeView->sortByColumn(0, Qt::AscendingOrder);
  FApplying = false;
  // Group marks can be worked out only after all children are in; SetChecked raises the flag again
  // for itself.
  ShowGroupChecks();
}

void TLiveTrackingForm::ShowGroupChecks() {
  for (int g = 0; g < TrackersTreeView->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = TrackersTreeView->topLevelItem(g);
    // An empty group stays unticked. With two of three trackers ticked the loop stops at the
    // unticked one and the group shows unticked.
    bool all = group->childCount() > 0;
    for (int t = 0; t < group->childCount() && all; ++t) all = group->child(t)->checkState(0) == Qt::Checked;
    SetChecked(group, all);
  }
}

void TLiveTrackingForm::SetChecked(QTreeWidgetItem *item, bool checked) {
  // The former value is put back rather than false, so a call made while the flag is already set
  // does not release it early.
  const bool was = std::exchange(FApplying, true);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  FApplying = was;
}

void TLiveTrackingForm::ItemChanged(QTreeWidgetItem *item) {
  // Marks set by the program end here; only the rest reach FLive.
  if (FApplying) return;
  const bool checked = item->checkState(0) == Qt::Checked;
  const QString id = item->data(0, IdRole).toString();
  if (item->parent()) {  // a tracker
    if (checked) FLive->Check(id);
    else FLive->Uncheck(id);
    // The same tracker under other users or collections follows.
    for (int g = 0; g < TrackersTreeView->topLevelItemCount(); ++g)
      for (int t = 0; t < TrackersTreeView->topLevelItem(g)->childCount(); ++t) {
        QTreeWidgetItem *other = TrackersTreeView->topLevelItem(g)->child(t);
        // Set silently, because FLive has already been told about this id once.
        if (other != item && other->data(0, IdRole).toString() == id) SetChecked(other, checked);
      }
    ShowGroupChecks();
    return;
  }
  // A user or collection: all its trackers.
  for (int t = 0; t < item->childCount(); ++t) {
    QTreeWidgetItem *child = item->child(t);
    // FApplying is off here on purpose: each changed child re-enters ItemChanged, which tells
    // FLive and updates its twins. That call also refreshes the group marks, so ticking a group of
    // three shows it unticked again until the third child is done. The loop is not misled, as
    // checked was read beforehand. Children already in the wanted state are skipped.
    if ((child->checkState(0) == Qt::Checked) != checked) child->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
  ShowGroupChecks();
}

void TLiveTrackingForm::PlayClick() {
  // MapMode 2 means a replay has been set up on the map; live tracking starts only after the user
  // agrees to give it up.
  if (AppSettings.MapMode == 2) {
    const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("You choose to stop tracking Replay."),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) return;
    // The replay is cleared before Play, so its Clear cannot wipe what live tracking draws.
    if (answer == QMessageBox::Yes && ClearReplay) ClearReplay();
  }
  FLive->Play();
}

void TLiveTrackingForm::ShowButtons() {
  const TLiveButtons &b = FLive->Buttons();
  ToolButtonPlayLive->setEnabled(b.Play);
  ToolButtonPauseLive->setEnabled(b.Pause);
  ToolButtonStopLive->setEnabled(b.Stop);
  ToolButtonClearLive->setEnabled(b.Clear);
}

// Runs when FLive has dropped its trackers itself, so the marks go silently instead of calling
// Uncheck for each.
void TLiveTrackingForm::UncheckAll() {
  for (int g = 0; g < TrackersTreeView->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = TrackersTreeView->topLevelItem(g);
    SetChecked(group, false);
    for (int t = 0; t < group->childCount(); ++t) SetChecked(group->child(t), false);
  }
}

}  // namespace vantrel
