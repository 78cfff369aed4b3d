#pragma once
// The program's side of the map page: the one function every call into the
// page goes through (a page function's name and a JSON array of arguments),
// the queue that holds calls made before the page says it is ready, the
// page's hidden fields mirrored as they change, and its console errors.
//
// It is the object the page reaches over the web channel (as "host"); the
// web view only runs the scripts this object hands it (RunScript).
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "Units/TTimeSlicer.h"

namespace vantrel {

// Builds the statement that calls a page function. The name must be a page
// function's name (letters, digits, "_", one optional "Object." prefix); the
// arguments are strings, finite numbers, booleans or arrays of them.
// Throws std::invalid_argument otherwise, so nothing unchecked reaches the page.
QString PageCallScript(const QString &function, const QJsonArray &args);

class TMapPageHost : public QObject {
  Q_OBJECT
 public:
  explicit TMapPageHost(QObject *parent = nullptr);

  // The one way into the page. Before the page is ready the call is queued
  // and sent, in order, once it is. Throws as PageCallScript.
  void RunPageCall(const QString &function, const QJsonArray &args = {});
  // A replay path ([lat0, lng0, lat1, lng1, ...]) with one speed per point,
  // of any length: sent as numbers in parts (addTrackingReplayArray, then
  // appendTrackingReplayArray) sized by time, so that each pass of the event
  // loop sends for a few milliseconds at most and the user-interface thread
  // never waits long on a long track; no part holds more than pointsPerPart
  // points. Calls made meanwhile follow it in order. Throws
  // std::invalid_argument (nothing sent) when the lists are not finite
  // numbers of matching lengths.
  void SendTrackingReplay(const QJsonArray &points, const QJsonArray &speeds, const QString &colour,
                          int pointsPerPart = 100000);
  // The same, the path read a part at a time as it goes: next appends up to
  // maxPoints points and their speeds, and says whether more follow.
  using TReplayProducer = std::function<bool(int maxPoints, QJsonArray &points, QJsonArray &speeds)>;
  void SendTrackingReplay(TReplayProducer next, const QString &colour, int pointsPerPart = 100000);
  // Last value the page gave a mirrored hidden field ("" when none, or after a reload).
  QString ReadPageValue(const QString &name) const { return FFields.value(name); }

  bool IsReady() const { return FReady; }
  int PendingCalls() const { return int(FOutgoing.size()); }
  // A (re)load begins: later calls queue again and the mirrored fields are forgotten.
  void PageLoading();

  // Where statements go (the web view's runJavaScript); set by the view.
  std::function<void(const QString &script)> RunScript;

  // A message of the page's console: errors are logged and counted.
  void ConsoleMessage(bool error, const QString &message, int line, const QString &source);
  int ConsoleErrors() const { return FConsoleErrors; }
  const QStringList &ConsoleErrorTexts() const { return FErrorTexts; }

  // --- called by the page over the channel ----------------------------------------------
  Q_INVOKABLE void pageReady();
  Q_INVOKABLE void fieldChanged(const QString &name, const QString &value);
  Q_INVOKABLE void replayAdded(int index, int points);
  // A map tile could not be loaded (told once until a tile loads again).
  Q_INVOKABLE void tilesFailed(const QString &tileUrl);

 signals:
  void Ready();
  void FieldChanged(const QString &name, const QString &value);
  void ReplayAdded(int index, int points);
  void TilesFailed(const QString &tileUrl);

 private:
  struct TReplayParts;
  struct TOutgoing {
    QString script;
    std::shared_ptr<TReplayParts> replay;  // set: the next part of a replay path
  };
  void Send(const QString &script);
  void Enqueue(TOutgoing item);
  void Drain();

  TTimeSlicer FSlicer;  // one pass of sending
  bool FReady = false;
  // The next slice of what waits: a timer, not a posted call, so the event
  // loop's timers and repaints get their turn between two slices.
  QTimer FDrainTimer;
  std::deque<TOutgoing> FOutgoing;
  QHash<QString, QString> FFields;
  int FConsoleErrors = 0;
  QStringList FErrorTexts;
};

}  // namespace vantrel
