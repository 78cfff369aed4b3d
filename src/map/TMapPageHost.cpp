#include "map/TMapPageHost.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtDebug>
#include <cmath>
#include <stdexcept>

namespace vantrel {

namespace {

void CheckValue(const QJsonValue &value) {
  switch (value.type()) {
    case QJsonValue::String:
    case QJsonValue::Bool:
      return;
    case QJsonValue::Double:
      if (!std::isfinite(value.toDouble())) throw std::invalid_argument("page call: a number is not finite");
      return;
    case QJsonValue::Array:
      for (const QJsonValue &v : value.toArray()) CheckValue(v);
      return;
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
  for (const QJsonValue &v : args) CheckValue(v);
  // JSON is valid script; U+2028 and U+2029 are escaped as well, so the
  // statement reads the same to every script engine.
  QString json = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
  json.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
  return QStringLiteral("VantrelPage.call(\"%1\",%2);").arg(function, json);
}

TMapPageHost::TMapPageHost(QObject *parent) : QObject(parent) {}

void TMapPageHost::RunPageCall(const QString &function, const QJsonArray &args) {
  const QString script = PageCallScript(function, args);
  if (FReady) Send(script);
  else FPending << script;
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
  const QStringList pending = std::exchange(FPending, {});
  for (const QString &script : pending) Send(script);
  emit Ready();
}

void TMapPageHost::fieldChanged(const QString &name, const QString &value) {
  FFields.insert(name, value);
  emit FieldChanged(name, value);
}

void TMapPageHost::replayAdded(int index, int points) { emit ReplayAdded(index, points); }

void TMapPageHost::ConsoleMessage(bool error, const QString &message, int line, const QString &source) {
  if (!error) return;
  ++FConsoleErrors;
  FErrorTexts << message;
  qWarning().noquote() << "map page:" << source << line << message;
}

}  // namespace vantrel
