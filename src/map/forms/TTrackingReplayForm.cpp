/*
 * The panel is the face of a TTrackingReplay, which holds the sources, positions and states. Load
 * lists the sources, OK hands the ticked rows to Build, and the replay's StripsBuilt signal makes
 * one strip of controls per vehicle. Clicks and slider moves call the replay; its signals come
 * back to update the strips and the common buttons, so what is shown follows the replay and not
 * the click. FStrips maps the replay's strip number to the widgets, and lambdas carry that number,
 * not a widget pointer.
 */
#include "map/forms/TTrackingReplayForm.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"

namespace vantrel {

namespace {

// The strip buttons' pictures: 0 play, 1 pause, 2 stop, 3 show, 4 hide,
// 5 delete, 6 show arrows, 7 hide arrows.
QIcon StripIcon(int image) {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined contents, so it is cleared before drawing on it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  p.setBrush(QColor(40, 40, 40));
  switch (image) {
    case 0:
      p.drawPolygon(QPolygonF{QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)});
      break;
    case 1:
      p.drawRect(3, 2, 3, 12), p.drawRect(10, 2, 3, 12);
      break;
    case 2:
      p.drawRect(3, 3, 10, 10);
      break;
    case 3:
    case 4: {
      QPainterPath eye;
      eye.moveTo(1, 8);
      eye.quadTo(8, 1, 15, 8);
      eye.quadTo(8, 15, 1, 8);
      // The outline is drawn without a fill, or the eye would be a solid shape that hides the
      // pupil; the brush is put back for the pupil.
      p.setBrush(Qt::NoBrush);
      p.drawPath(eye);
      p.setBrush(QColor(40, 40, 40));
      p.drawEllipse(QPointF(8, 8), 2, 2);
      if (image == 4) p.drawLine(2, 14, 14, 2);  // hide: the eye struck through
      break;
    }
    case 5:
      p.drawLine(3, 3, 13, 13), p.drawLine(13, 3, 3, 13);
      break;
    // Both arrow pictures share this branch, and 7 adds the stroke that means hide.
    default: {
      p.drawLine(2, 8, 12, 8);
      p.drawPolygon(QPolygonF{QPointF(15, 8), QPointF(10, 4), QPointF(10, 12)});
      if (image == 7) p.drawLine(3, 14, 13, 2);
      break;
    }
  }
  return QIcon(pixmap);
}

QString Speed(int position) {
  // The table holds the addresses of the language texts, not copies, so it can be static and still
  // give the new words after a language change. Position 0 is the highest speed and 3 the low one;
  // a value outside, such as 5, is clamped to 3.
  static const std::array<const QString *, 4> names = {&Lang.common_labels._highest, &Lang.common_labels._high,
                                                       &Lang.common_labels._medium, &Lang.common_labels._low};
  return *names[size_t(std::clamp(position, 0, 3))];
}

}  // namespace

TTrackingReplayForm::TTrackingReplayForm(ITrackingMap &map, QWidget *parent)
    : QWidget(parent), FReplay(std::make_unique<TTrackingReplay>(map, CurrentLanguageTexts())) {
  setObjectName(QStringLiteral("TrackingReplayPanel"));
  // Colour choice and new colours are held as replaceable functions, so that they can be swapped
  // without touching the code that uses them.
  ChooseColour = [this](const QColor &current) { return QColorDialog::getColor(current, this); };
  // The bound is exclusive, so the result runs from 0 to 0xFFFFFF: red, green and blue are random
  // and the alpha byte is zero.
  NewColour = [] { return QRgb(QRandomGenerator::global()->bounded(0x1000000u)); };

  PageControlTrackingReplay = new QTabWidget(this);
  PageControlTrackingReplay->setObjectName(QStringLiteral("PageControlTrackingReplay"));
  TabSheetVehicles = new QWidget;
  TabSheetControls = new QWidget;
  PageControlTrackingReplay->addTab(TabSheetVehicles, QString());
  PageControlTrackingReplay->addTab(TabSheetControls, QString());

  TrackingReplayCheckListBox = new QTreeWidget(TabSheetVehicles);
  TrackingReplayCheckListBox->setObjectName(QStringLiteral("TrackingReplayCheckListBox"));
  TrackingReplayCheckListBox->setHeaderHidden(true);
  TrackingReplayCheckListBox->setColumnCount(2);
  TrackingReplayCheckListBox->setRootIsDecorated(false);
  TrackingReplayCheckListBox->setColumnWidth(0, 130);
  OKButton = new QPushButton(TabSheetVehicles);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  auto *vehicles = new QVBoxLayout(TabSheetVehicles);
  vehicles->addWidget(TrackingReplayCheckListBox, 1);
  vehicles->addWidget(OKButton, 0, Qt::AlignRight);

  const auto tool = [this](const char *name, int image) {
    auto *b = new QToolButton(TabSheetControls);
    b->setObjectName(QLatin1String(name));
    b->setIcon(StripIcon(image));
    // Each tool starts disabled; ShowButtons at the end of the constructor sets the state the
    // replay reports.
    b->setEnabled(false);
    return b;
  };
  ToolButtonPlay = tool("ToolButtonPlay", 0);
  ToolButtonPause = tool("ToolButtonPause", 1);
  ToolButtonStop = tool("ToolButtonStop", 2);
  ToolButtonClear = tool("ToolButtonClear", 5);
  SpeedTrackBar = new QSlider(Qt::Horizontal, TabSheetControls);
  SpeedTrackBar->setObjectName(QStringLiteral("SpeedTrackBar"));
  SpeedTrackBar->setRange(0, 3);
  SpeedTrackBar->setValue(3);
  SpeedTrackBar->setPageStep(1);
  SpeedTrackBar->setMaximumWidth(90);
  SpeedLabel = new QLabel(TabSheetControls);
  SpeedLabel->setObjectName(QStringLiteral("SpeedLabel"));
  ControlsScrollBox = new QScrollArea(TabSheetControls);
  ControlsScrollBox->setObjectName(QStringLiteral("ControlsScrollBox"));
  ControlsScrollBox->setWidgetResizable(true);
  FStripsBox = new QWidget;
  auto *stripsLayout = new QVBoxLayout(FStripsBox);
  stripsLayout->setContentsMargins(0, 0, 0, 0);
  stripsLayout->setSpacing(2);
  // The stretch stays the last item and pushes the strips to the top; BuildStrip inserts in front
  // of it.
  stripsLayout->addStretch(1);
  ControlsScrollBox->setWidget(FStripsBox);
  auto *top = new QHBoxLayout;
  for (QToolButton *b : {ToolButtonPlay, ToolButtonPause, ToolButtonStop, ToolButtonClear}) top->addWidget(b);
  top->addSpacing(12);
  top->addWidget(SpeedTrackBar);
  top->addWidget(SpeedLabel, 1);
  auto *controls = new QVBoxLayout(TabSheetControls);
  controls->addLayout(top);
  controls->addWidget(ControlsScrollBox, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(PageControlTrackingReplay);
  setMinimumSize(470, 360);

  connect(OKButton, &QPushButton::clicked, this, &TTrackingReplayForm::OKButtonClick);
  connect(ToolButtonPlay, &QToolButton::clicked, this, [this] { FReplay->PlayAll(); });
  connect(ToolButtonPause, &QToolButton::clicked, this, [this] { FReplay->PauseAll(); });
  connect(ToolButtonStop, &QToolButton::clicked, this, [this] { FReplay->StopAll(); });
  connect(ToolButtonClear, &QToolButton::clicked, this, [this] { FReplay->Clear(); });
  connect(SpeedTrackBar, &QSlider::valueChanged, this, &TTrackingReplayForm::SpeedTrackBarChange);
  connect(FReplay.get(), &TTrackingReplay::ButtonsChanged, this, &TTrackingReplayForm::ShowButtons);
  connect(FReplay.get(), &TTrackingReplay::StripsBuilt, this, [this] {
    // Strips that are already on show are skipped, so a repeated signal does not build a second
    // set of widgets for the same number.
    for (const int k : FReplay->StripNumbers())
      if (!FStrips.count(k)) BuildStrip(k);
  });
  connect(FReplay.get(), &TTrackingReplay::StripRemoved, this, &TTrackingReplayForm::RemoveStrip);
  connect(FReplay.get(), &TTrackingReplay::StripChanged, this, &TTrackingReplayForm::ShowStrip);
  connect(FReplay.get(), &TTrackingReplay::PositionChanged, this, [this](int k, int position) {
    if (const auto it = FStrips.find(k); it != FStrips.end()) {
      // Without the blocker, setting the slider would raise valueChanged and send the replay's own
      // position back to it through MoveTo. A position for a strip that is gone is ignored.
      const QSignalBlocker quiet(it->second.trackbar);
      it->second.trackbar->setValue(position);
    }
  });

  // Besides the captions this sets the speed label and gives the replay its first speed, through
  // SpeedTrackBarChange.
  Translation();
  RegisterTranslation(TTranslationSlot::TrackingReplay, this, [this] { Translation(); });
  ShowButtons();
}

void TTrackingReplayForm::Attach(TMainForm *main) {
  FMain = main;
  main->Panels.TrackingReplayPanel = this;
  main->AttachDropDownPanels();
  // Both replay buttons list the search's sources; the one on the search page
  // goes to the map page and opens the replay drop-down first.
  connect(main->TrackingReplayMenuButtonControl, &TRibbonDropDown::AboutToOpen, this, [this] {
    // The list is filled again each time the drop-down is about to open, so it follows the current
    // search; without a provider it keeps what it has.
    if (SourcesProvider) Load(SourcesProvider());
  });
  connect(main->TrackingReplayShowButton, &QToolButton::clicked, this, [main] {
    main->MainToolBarPager->SetActivePage(TMainForm::MapPage);
    main->TrackingReplayMenuButtonControl->Open();
  });
}

void TTrackingReplayForm::Translation() {
  setWindowTitle(Lang.tracking_block.trackingreplay_button);
  OKButton->setText(Lang.common_labels._ok);
  OKButton->setAccessibleName(Lang.common_labels._ok);
  PageControlTrackingReplay->setTabText(0, Lang.trackers_labels.vehicle);
  PageControlTrackingReplay->setTabText(1, Lang.common_labels._controls);
  TrackingReplayCheckListBox->setAccessibleName(Lang.trackers_labels.vehicle);
  const std::pair<QToolButton *, QString> hints[] = {{ToolButtonPlay, Lang.common_labels._play},
                                                     {ToolButtonPause, Lang.common_labels._pause},
                                                     {ToolButtonStop, Lang.common_labels._stop},
                                                     {ToolButtonClear, Lang.common_labels._clear}};
  for (const auto &[b, text] : hints) {
    b->setToolTip(text);
    b->setAccessibleName(text);
  }
  SpeedTrackBar->setAccessibleName(Lang.gprs_labels.speed);
  // The label joins two translated words, so it is built again here; the unchanged speed is sent
  // to the replay along with it.
  SpeedTrackBarChange();
  FReplay->SetLanguage(CurrentLanguageTexts());
  for (const auto &[k, s] : FStrips) ShowStrip(k);
}

// Fills the vehicle list, unticked, and gives the same sources in the same order to the replay.
// The row number is the only link between the two, so the list must not be sorted or filtered on
// its own.
void TTrackingReplayForm::Load(std::vector<TReplaySource> sources) {
  // A replay set up keeps its pace and its controls in front (OK would only
  // be refused until Clear); otherwise the list starts at the slowest speed.
  if (FStrips.empty()) {
    {
      // Signals are blocked and the handler is called by hand below, so it runs exactly once
      // whether or not the slider was already at 3.
      const QSignalBlocker quiet(SpeedTrackBar);
      SpeedTrackBar->setValue(3);
    }
    SpeedTrackBarChange();
  }
  PageControlTrackingReplay->setCurrentWidget(FStrips.empty() ? TabSheetVehicles : TabSheetControls);
  TrackingReplayCheckListBox->clear();
  for (const TReplaySource &s : sources) {
    auto *item = new QTreeWidgetItem(TrackingReplayCheckListBox, {s->VehicleReg, s->Driver});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
  // This has to come before the sources are moved into the replay, after which the vector can no
  // longer be relied on.
  OKButton->setEnabled(!sources.empty());
  FReplay->Load(std::move(sources));
}

// Ticks every row and then takes the same way as a click on OK, including the question about live
// tracking, which the user can still answer with No.
void TTrackingReplayForm::ReplayAll(std::vector<TReplaySource> sources) {
  Load(std::move(sources));
  for (int i = 0; i < TrackingReplayCheckListBox->topLevelItemCount(); ++i)
    TrackingReplayCheckListBox->topLevelItem(i)->setCheckState(0, Qt::Checked);
  OKButtonClick();
}

void TTrackingReplayForm::OKButtonClick() {
  // Mode 1 is live tracking. Answering No leaves it running and builds nothing; answering Yes
  // calls ClearLive, if one is set, before the replay is built.
  if (AppSettings.MapMode == 1) {
    const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("You choose to stop Live tracking."),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) return;
    if (answer == QMessageBox::Yes && ClearLive) ClearLive();
  }
  // Row numbers are collected, not vehicles: with the first and third of three rows ticked, Build
  // gets 0 and 2.
  std::vector<int> ticked;
  for (int i = 0; i < TrackingReplayCheckListBox->topLevelItemCount(); ++i)
    if (TrackingReplayCheckListBox->topLevelItem(i)->checkState(0) == Qt::Checked) ticked.push_back(i);
  // The controls come to the front only if Build reports more than zero; otherwise the user stays
  // at the vehicle list.
  if (FReplay->Build(ticked, NewColour) > 0) PageControlTrackingReplay->setCurrentWidget(TabSheetControls);
}

// Builds the widgets for strip k, connects them and enters them in FStrips. The source's id is
// added to the object names, so that the same control can be told apart between vehicles.
void TTrackingReplayForm::BuildStrip(int k) {
  const TReplaySource source = FReplay->SourceOf(k);
  const QString id = source->id;
  TStripControls c;
  auto *panel = new QFrame(FStripsBox);
  panel->setObjectName("VehiclePanel" + id);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFixedHeight(60);
  auto *info = new QWidget(panel);
  info->setObjectName("infoPanel" + id);
  c.infoLabel = new QLabel(info);
  c.infoLabel->setObjectName("infoLabel" + id);
  // The fixed width is also the width ShowStrip cuts the names to, so it has to be set before the
  // first ShowStrip.
  c.infoLabel->setFixedWidth(250);
  auto *buttons = new QWidget(info);
  buttons->setObjectName("trackControlPanel" + id);
  const auto button = [&](const QString &base) {
    auto *b = new QToolButton(buttons);
    b->setObjectName(base + id);
    b->setFixedSize(20, 20);
    b->setAutoRaise(true);
    return b;
  };
  c.ColorPanel = button(QStringLiteral("ColorPanel"));
  c.ColorPanel->setCursor(Qt::PointingHandCursor);
  c.Play = button(QStringLiteral("Play"));
  c.Pause = button(QStringLiteral("Pause"));
  c.Stop = button(QStringLiteral("Stop"));
  c.HideShow = button(QStringLiteral("HideShow"));
  c.HideShowArrow = button(QStringLiteral("HideShowArrow"));
  c.Delete = button(QStringLiteral("Delete"));
  c.Play->setIcon(StripIcon(0));
  c.Pause->setIcon(StripIcon(1));
  c.Stop->setIcon(StripIcon(2));
  c.Delete->setIcon(StripIcon(5));
  auto *buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(2);
  for (QToolButton *b : {c.ColorPanel, c.Play, c.Pause, c.Stop, c.HideShow, c.HideShowArrow, c.Delete})
    buttonRow->addWidget(b);
  auto *infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(2, 0, 2, 0);
  infoRow->addWidget(c.infoLabel);
  infoRow->addStretch(1);
  infoRow->addWidget(buttons);
  c.trackbar = new QSlider(Qt::Horizontal, panel);
  c.trackbar->setObjectName("trackbar" + id);
  // Slider positions are record numbers counted from zero: 120 records give 0 to 119. With no
  // records the upper end would be -1, so it is held at 0.
  c.trackbar->setRange(0, std::max(0, FReplay->RecordCount(k) - 1));
  // Set before valueChanged is connected below, so taking over the position does not cause a
  // MoveTo.
  c.trackbar->setValue(FReplay->Position(k));
  auto *rows = new QVBoxLayout(panel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(0);
  rows->addWidget(info);
  rows->addWidget(c.trackbar);
  c.VehiclePanel = panel;
  auto *stack = static_cast<QVBoxLayout *>(FStripsBox->layout());
  // The last item is the stretch: with two strips the layout counts 3, and the new panel goes in
  // at index 2, behind both.
  stack->insertWidget(stack->count() - 1, panel);  // above the stretch, in strip order

  connect(c.ColorPanel, &QToolButton::clicked, this, [this, k] { ColourClick(k); });
  connect(c.Play, &QToolButton::clicked, this, [this, k] { FReplay->Play(k); });
  connect(c.Pause, &QToolButton::clicked, this, [this, k] { FReplay->Pause(k); });
  connect(c.Stop, &QToolButton::clicked, this, [this, k] { FReplay->Stop(k); });
  // The state is read when the button is clicked, not when the strip is built, so each click
  // reverses whatever holds then.
  connect(c.HideShow, &QToolButton::clicked, this, [this, k] { FReplay->SetHidden(k, !FReplay->Hidden(k)); });
  connect(c.HideShowArrow, &QToolButton::clicked, this,
          [this, k] { FReplay->SetArrowsHidden(k, !FReplay->ArrowsHidden(k)); });
  connect(c.Delete, &QToolButton::clicked, this, [this, k] { FReplay->Delete(k); });
  // This fires for moves made on the slider; those coming from the replay are blocked in the
  // PositionChanged handler.
  connect(c.trackbar, &QSlider::valueChanged, this, [this, k](int position) { FReplay->MoveTo(k, position); });
  // Entered before ShowStrip is called, because ShowStrip looks the strip up here and returns if
  // it is not found.
  FStrips[k] = c;
  ShowStrip(k);
}

// Brings one strip up to date from the replay: names, colour, icons, hints and enabled buttons. It
// can be called at any time, as a strip or source that does not exist is passed over.
void TTrackingReplayForm::ShowStrip(int k) {
  const auto it = FStrips.find(k);
  const TReplaySource source = FReplay->SourceOf(k);
  if (it == FStrips.end() || !source) return;
  const TStripControls &c = it->second;
  const auto &L = Lang.common_labels;
  // Two lines whatever the names' length: a long name is cut short with an
  // ellipsis (whole in the hint) rather than wrapping the driver line out of sight.
  const QStringList lines = {Lang.trackers_labels.vehicle + ": " + source->VehicleReg,
                             Lang.trackers_labels.driver + ": " + source->Driver};
  QStringList shown;
  for (const QString &line : lines)
    shown << c.infoLabel->fontMetrics().elidedText(line, Qt::ElideRight, c.infoLabel->width());
  c.infoLabel->setText(shown.join('\n'));
  c.infoLabel->setToolTip(lines.join('\n'));
  c.infoLabel->setAccessibleName(lines.join('\n'));
  c.ColorPanel->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #555;")
                                  .arg(TTrackingReplay::ColourText(FReplay->Colour(k))));
  const bool hidden = FReplay->Hidden(k), arrowsHidden = FReplay->ArrowsHidden(k);
  // The icon shows what a click will do, not the present state: a hidden vehicle gets the open
  // eye, a visible one the struck-through eye. The arrow button and both hints follow the same
  // rule.
  c.HideShow->setIcon(StripIcon(hidden ? 3 : 4));
  c.HideShowArrow->setIcon(StripIcon(arrowsHidden ? 6 : 7));
  const std::pair<QToolButton *, QString> hints[] = {
      {c.ColorPanel, tr("Colour")},
      {c.Play, L._play},
      {c.Pause, L._pause},
      {c.Stop, L._stop},
      {c.HideShow, hidden ? L._show : L._hide},
      {c.HideShowArrow, (arrowsHidden ? L._show : L._hide) + " " + L._arrow},
      {c.Delete, L._delete}};
  for (const auto &[b, text] : hints) {
    b->setToolTip(text);
    // The vehicle is added to the spoken name because each strip has the same buttons and they
    // would otherwise sound alike.
    b->setAccessibleName(text + " " + source->VehicleReg);
  }
  c.trackbar->setAccessibleName(source->VehicleReg);
  const bool played = FReplay->Played(k);
  // Pausing and stopping are offered only once the replay reports the strip as played.
  c.Pause->setEnabled(played);
  c.Stop->setEnabled(played);
}

void TTrackingReplayForm::RemoveStrip(int k) {
  const auto it = FStrips.find(k);
  if (it == FStrips.end()) return;
  // Later: the strip's own Delete button may be the one being clicked.
  it->second.VehiclePanel->hide();
  it->second.VehiclePanel->deleteLater();
  // The entry goes at once although the panel is deleted later. From here on signals for k find no
  // strip, and the number is free for BuildStrip.
  FStrips.erase(it);
}

void TTrackingReplayForm::ColourClick(int k) {
  const auto it = FStrips.find(k);
  if (it == FStrips.end()) return;
  const QColor chosen = ChooseColour ? ChooseColour(QColor(FReplay->Colour(k))) : QColor();
  // An invalid colour means the dialog was cancelled or no chooser is set; the present colour is
  // then set again, so the strip keeps it.
  FReplay->SetColour(k, chosen.isValid() ? chosen.rgb() : FReplay->Colour(k));
  ShowStrip(k);
}

// Copies the enabled states for the buttons above the strips from the replay, which decides them;
// the buttons of a single strip are set in ShowStrip.
void TTrackingReplayForm::ShowButtons() {
  const TReplayButtons &b = FReplay->Buttons();
  ToolButtonPlay->setEnabled(b.Play);
  ToolButtonPause->setEnabled(b.Pause);
  ToolButtonStop->setEnabled(b.Stop);
  ToolButtonClear->setEnabled(b.Clear);
}

void TTrackingReplayForm::SpeedTrackBarChange() {
  // The slider sets how fast the vehicles move: "Speed: Highest", not "Show: Highest".
  SpeedLabel->setText(Lang.gprs_labels.speed + ": " + Speed(SpeedTrackBar->value()));
  // The replay gets the bare position from 0 to 3, where a higher number means slower.
  FReplay->SetSpeed(SpeedTrackBar->value());
}

}  // namespace vantrel
