/*
 * Runs gpsbabel and xmllint on a track file and hands back what they read from it. Tool starts the
 * program and collects its exit code and both outputs; the readers return the result as text, or
 * as rows through Csv. Failures come back as text in the result, so a failed comparison shows the
 * tool's own message.
 */
#include "support/TrackFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace vantrel::test {

namespace {

struct TRun {
  int code = -1;
  QString out, err;
};

TRun Tool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) return {-1, {}, program + " did not finish"};
  // A crashed program has no meaningful exit code, so it counts as -1 like one that did not
  // finish.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The rows of a csv text (quoted fields with doubled quotes), each keyed by the title row.
std::vector<QHash<QString, QString>> Csv(const QString &text) {
  std::vector<QStringList> rows(1);
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, so "a ""b""" reads as a "b"; a single one
      // closes the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        field += text[++i];
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || c == '\n') {
      // A field is stored when its comma or line break arrives, so the text has to end with a line
      // break for its last field to count.
      rows.back() << field;
      field.clear();
      if (c == '\n') rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  std::vector<QHash<QString, QString>> out;
  for (size_t r = 1; r < rows.size(); ++r) {
    // The line break at the end opens a row that never gets a field; it is dropped here.
    if (rows[r].isEmpty()) continue;
    QHash<QString, QString> row;
    // Fields beyond the titles are ignored, and titles beyond a short row's fields get no entry.
    for (qsizetype c = 0; c < rows[r].size() && c < rows[0].size(); ++c) row[rows[0][c]] = rows[r][c];
    out.push_back(row);
  }
  return out;
}

}  // namespace

QString TrackToolsMissing() {
  QStringList missing;
  for (const char *tool : {"gpsbabel", "xmllint"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) missing << tool;
  return missing.join(", ");
}

QString XmlProblem(const QString &path) {
  const TRun r = Tool("xmllint", {"--noout", path});
  return r.code == 0 ? QString() : r.err + "(exit " + QString::number(r.code) + ")";
}

QString XPathValue(const QString &path, const QString &expression) {
  const TRun r = Tool("xmllint", {"--xpath", expression, path});
  return r.out.endsWith('\n') ? r.out.chopped(1) : r.out;  // xmllint ends the value with a line break
}

std::vector<QHash<QString, QString>> BabelPoints(const QString &path, const QString &format, bool tracks) {
  const TRun r =
      Tool("gpsbabel", {tracks ? "-t" : "-w", "-i", format, "-f", path, "-o", "unicsv,utc=0", "-F", "-"});
  // A single row with the key "error" takes the place of the points.
  if (r.code != 0) return {{{"error", r.err}}};
  return Csv(r.out);
}

QStringList BabelTrackNames(const QString &path, const QString &format) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("copy.gpx");
  const TRun r = Tool("gpsbabel", {"-t", "-i", format, "-f", path, "-o", "gpx", "-F", copy});
  if (r.code != 0) return {"error: " + r.err};
  QStringList names;
  const int count = XPathValue(copy, "count(//*[local-name()='trk'])").toInt();
  // XPath counts from 1. The parentheses make [2] the second track of the whole file, not the
  // second within each parent, and a track without a name still gives an empty entry, keeping
  // positions aligned.
  for (int k = 1; k <= count; ++k)
    names << XPathValue(copy, QStringLiteral("string((//*[local-name()='trk'])[%1]/*[local-name()='name'])").arg(k));
  return names;
}

}  // namespace vantrel::test
