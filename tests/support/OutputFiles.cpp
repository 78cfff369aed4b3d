/*
 * Runs outside programs and turns what they print into Qt values. The readers go through Run,
 * which returns the captured standard output, or nothing when the program fails, so a failure
 * reaches a test as an empty object, an empty string or a page count of -1.
 */
#include "support/OutputFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace vantrel::test {

namespace {

// Values that are not text pass through repr, so the number 5 arrives as the text "5" and only the
// data type beside it tells it from a typed "5". Relations files count sheets from 1, so
// sheet3.xml.rels marks index 2 of the list.
const char *const ReadScript = R"(
import json, re, sys, zipfile, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
with zipfile.ZipFile(sys.argv[1]) as z:
    media = [n for n in z.namelist() if n.startswith("xl/media/")]
    # Sheets with a drawing, by position (xl/worksheets/_rels/sheetN.xml.rels: sheet N).
    drawn = [int(re.search(r"sheet(\d+)\.xml\.rels$", n).group(1)) - 1 for n in z.namelist()
             if n.startswith("xl/worksheets/_rels/") and "drawing" in z.read(n).decode()]
out = {"sheets": [], "media": len(media)}
for ws in book.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = [c.value if isinstance(c.value, str) else repr(c.value), c.data_type]
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out["sheets"].append({"name": ws.title, "cells": cells, "widths": widths})
for i in drawn:
    out["sheets"][i]["drawing"] = True
print(json.dumps(out))
)";

QByteArray Run(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

}  // namespace

QJsonObject ReadWorkbook(const QString &path) {
  return QJsonDocument::fromJson(Run("/usr/bin/python3", {"-c", ReadScript, path})).object();
}

QString CellText(const QJsonObject &sheet, const QString &ref) {
  // A missing cell turns into an empty array, whose first element is undefined and reads as "".
  return sheet["cells"].toObject()[ref].toArray().at(0).toString();
}

QString PdfInfo(const QString &path) {
  return QString::fromUtf8(Run("pdfinfo", {path}));
}

int PdfPages(const QString &path) {
  // A line "Pages:  12" gives 12; without one, as after a failed run, the result is -1.
  const QRegularExpressionMatch m = QRegularExpression(R"(Pages:\s+(\d+))").match(PdfInfo(path));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString &path, int page) {
  QStringList args{"-layout"};
  // Page 3 becomes "-f 3 -l 3", a range of one page.
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  return QString::fromUtf8(Run("pdftotext", args << path << "-"));
}

}  // namespace vantrel::test
