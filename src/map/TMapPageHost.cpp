#include "map/TMapPageHost.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtDebug>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vantrel {

namespace {

// JSON written straight into the statement (a long replay path is a few
// megabytes: one pass, no detour through UTF-8). Refuses what is not text, a
// finite number, a boolean or a list of them.
void AppendJson(QString &out, const QJsonValue &value) {
  switch (value.type()) {
    case QJsonValue::String: {
      const QString text = value.toString();
      out.reserve(out.size() + text.size() + 2);
      out += u'"';
      for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
          out += u'\\';
          out += c;
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029) {
          // Control characters, and the two separators some script engines end lines at.
          out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
      }
      out += u'"';
      return;
    }
    case QJsonValue::Bool:
      out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
      return;
    case QJsonValue::Double: {
      const double d = value.toDouble();
      if (!std::isfinite(d)) throw std::invalid_argument("page call: a number is not finite");
      out += QString::number(d, 'g', QLocale::FloatingPointShortest);  // always "." as separator
      return;
    }
    case QJsonValue::Array: {
      out += u'[';
      bool first = true;
      for (const QJsonValue &v : value.toArray()) {
        if (!first) out += u',';
        first = false;
        AppendJson(out, v);
      }
      out += u']';
      return;
    }
    default:
      // Null stands for NaN and infinities in QJsonValue: refused with the rest.
      throw std::invalid_argument("page call: an argument is neither text, number nor list");
  }
}

}  // namespace

QString PageCallScript(const QString &function, const QJsonArray &args) {
  static const QRegularExpression name(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
  if (!name.match(function).hasMatch())
    throw std::invalid_argument("page call: not a page function name: " + function.toStdString());
  QString script = QStringLiteral("VantrelPage.call(\"") + function + QStringLiteral("\",");
  AppendJson(script, args);
  script += QLatin1String(");");
  return script;
}

// One pass of the event loop spends at most this long sending (a third of a
// frame: the pass also paints, and the page's process shares the cores).
constexpr qint64 PassBudgetNs = 5'000'000;
// The first part of a path, before the pace of reading and writing one is known.
constexpr int FirstPartPoints = 500;

struct TMapPageHost::TReplayParts {
  TReplayProducer next;
  QString colour;
  int pointsPerPart = 1000;
  bool first = true;

  // The next part's statement, of at most maxPoints points; done once every point is sent.
  QString Next(int maxPoints, bool &done) {
    QJsonArray points, speeds;
    done = !next(std::min(maxPoints, pointsPerPart), points, speeds);
    const QString script = first ? PageCallScript("addTrackingReplayArray", {points, speeds, colour, done})
                                 : PageCallScript("appendTrackingReplayArray", {points, speeds, done});
    first = false;
    return script;
  }
};

TMapPageHost::TMapPageHost(QObject *parent)
    : QObject(parent), FSlicer(PassBudgetNs, FirstPartPoints, std::numeric_limits<int>::max()) {
  FDrainTimer.setSingleShot(true);
  FDrainTimer.setInterval(0);
  connect(&FDrainTimer, &QTimer::timeout, this, &TMapPageHost::Drain);
}

void TMapPageHost::RunPageCall(const QString &function, const QJsonArray &args) {
  Enqueue({PageCallScript(function, args), nullptr});
}

void TMapPageHost::SendTrackingReplay(const QJsonArray &points, const QJsonArray &speeds, const QString &colour,
                                      int pointsPerPart) {
  // Checked whole before anything goes, so no part can fail half-way.
  if (points.size() != 2 * speeds.size()) throw std::invalid_argument("replay path: one speed per point");
  for (const QJsonArray *list : {&points, &speeds})
    for (const QJsonValue &v : *list)
      if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw std::invalid_argument("replay path: not a finite number");
  auto at = std::make_shared<qsizetype>(0);
  SendTrackingReplay(
      [points, speeds, at](int maxPoints, QJsonArray &p, QJsonArray &s) {
        const qsizetype end = std::min(speeds.size(), *at + maxPoints);
        for (; *at < end; ++*at) {
          p.append(points.at(2 * *at));
          p.append(points.at(2 * *at + 1));
          s.append(speeds.at(*at));
        }
        return *at < speeds.size();
      },
      colour, pointsPerPart);
}

void TMapPageHost::SendTrackingReplay(TReplayProducer next, const QString &colour, int pointsPerPart) {
  auto parts = std::make_shared<TReplayParts>();
  parts->next = std::move(next);
  parts->colour = colour;
  parts->pointsPerPart = std::max(pointsPerPart, 1);
  Enqueue({QString(), parts});
}

void TMapPageHost::Enqueue(TOutgoing item) {
  // A short call to a ready page with nothing waiting goes at once, so calls
  // and direct scripts keep their order.
  if (FReady && FOutgoing.empty() && !item.replay) {
    Send(item.script);
    return;
  }
  FOutgoing.push_back(std::move(item));
  if (FReady) Drain();
}

void TMapPageHost::Drain() {
  FSlicer.StartSlice();
  while (FReady && !FOutgoing.empty() && FSlicer.TimeLeft()) {
    TOutgoing &front = FOutgoing.front();
    if (!front.replay) {
      Send(front.script);
      FOutgoing.pop_front();
      FSlicer.PieceDone(0);
      continue;
    }
    bool done = true;
    try {
      // Parts sized by time: as many points as the pace measured so far fits in what is left of the pass.
      const int points = std::min(FSlicer.NextPiece(), front.replay->pointsPerPart);
      Send(front.replay->Next(points, done));
      FSlicer.PieceDone(points);
    } catch (const std::exception &e) {
      // Runs from the event loop: a path that cannot be written ends here, the rest goes on.
      qWarning().noquote() << "map page: replay path dropped:" << e.what();
      done = true;
    }
    if (done) FOutgoing.pop_front();
  }
  if (FReady && !FOutgoing.empty() && !FDrainTimer.isActive()) FDrainTimer.start();
}

void TMapPageHost::Send(const QString &script) {
  if (RunScript) RunScript(script);
}

void TMapPageHost::PageLoading() {
  FReady = false;
  FFields.clear();
}

void TMapPageHost::pageReady() {
  FReady = true;
  Drain();
  emit Ready();
}

void TMapPageHost::fieldChanged(const QString &name, const QString &value) {
  FFields.insert(name, value);
  emit FieldChanged(name, value);
}

void TMapPageHost::replayAdded(int index, int points) {
  emit ReplayAdded(index, points);
}

void TMapPageHost::tilesFailed(const QString &tileUrl) {
  emit TilesFailed(tileUrl);
}

void TMapPageHost::ConsoleMessage(bool error, const QString &message, int line, const QString &source) {
  if (!error) return;
  ++FConsoleErrors;
  FErrorTexts << message;
  qWarning().noquote() << "map page:" << source << line << message;
}

}  // namespace vantrel
