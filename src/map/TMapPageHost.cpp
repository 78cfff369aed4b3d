#include "map/TMapPageHost.h"

#include <QLocale>
#include <QMetaObject>
#include <QRegularExpression>
#include <QtDebug>
#include <cmath>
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

// What one pass of the event loop sends at most (characters of statements).
constexpr qsizetype PassBudget = 60000;

struct TMapPageHost::TReplayParts {
  QString path, speeds, colour;
  qsizetype pathAt = 0, speedsAt = 0;
  int pointsPerPart = 5000;
  bool first = true;

  // The next part's statement; done once the path is used up.
  QString Next(bool &done) {
    qsizetype pathEnd = pathAt, speedsEnd = speedsAt;
    for (int n = 0; n < pointsPerPart; ++n) {
      const qsizetype p = path.indexOf(QLatin1String("),("), pathEnd);
      const qsizetype s = speeds.indexOf(u',', speedsEnd);
      if (p < 0) {
        pathEnd = -1;
        break;
      }
      pathEnd = p + 2;
      speedsEnd = s < 0 ? speeds.size() + 1 : s + 1;
    }
    done = pathEnd < 0;
    const QString pathPart = done ? path.mid(pathAt) : path.mid(pathAt, pathEnd - 1 - pathAt);
    const QString speedsPart = done ? speeds.mid(speedsAt) : speeds.mid(speedsAt, speedsEnd - 1 - speedsAt);
    pathAt = pathEnd;
    speedsAt = std::min(speedsEnd, speeds.size());
    const QString script = first ? PageCallScript("addTrackingReplayArray", {pathPart, speedsPart, colour, done})
                                 : PageCallScript("appendTrackingReplayArray", {pathPart, speedsPart, done});
    first = false;
    return script;
  }
};

TMapPageHost::TMapPageHost(QObject *parent) : QObject(parent) {}

void TMapPageHost::RunPageCall(const QString &function, const QJsonArray &args) {
  Enqueue({PageCallScript(function, args), nullptr});
}

void TMapPageHost::SendTrackingReplay(const QString &path, const QString &speeds, const QString &colour,
                                      int pointsPerPart) {
  auto parts = std::make_shared<TReplayParts>();
  parts->path = path;
  parts->speeds = speeds;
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
  qsizetype budget = PassBudget;
  while (FReady && !FOutgoing.empty() && budget > 0) {
    TOutgoing &front = FOutgoing.front();
    if (!front.replay) {
      budget -= front.script.size();
      Send(front.script);
      FOutgoing.pop_front();
      continue;
    }
    bool done = false;
    const QString script = front.replay->Next(done);
    budget -= script.size();
    Send(script);
    if (done) FOutgoing.pop_front();
  }
  if (FReady && !FOutgoing.empty() && !FDrainPosted) {
    FDrainPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          FDrainPosted = false;
          Drain();
        },
        Qt::QueuedConnection);
  }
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

void TMapPageHost::ConsoleMessage(bool error, const QString &message, int line, const QString &source) {
  if (!error) return;
  ++FConsoleErrors;
  FErrorTexts << message;
  qWarning().noquote() << "map page:" << source << line << message;
}

}  // namespace vantrel
