#pragma once
// Reading exported files back as a user's tools see them: workbooks through
// openpyxl (/usr/bin/python3), PDF files through pdfinfo and pdftotext.
#include <QJsonObject>
#include <QString>

namespace vantrel::test {

// {"sheets": [{"name": …, "cells": {"A1": [value, data type], …}, "widths": {"A": set
// width, …}, "drawing": true when it holds a picture}, …], "media": pictures in the
// file} (empty cells left out); an empty object when the file cannot be read.
QJsonObject ReadWorkbook(const QString &path);
// The text of a cell of a sheet read by ReadWorkbook ("" when empty).
QString CellText(const QJsonObject &sheet, const QString &ref);

// pdfinfo's "Key: value" lines.
QString PdfInfo(const QString &path);
int PdfPages(const QString &path);
// The text of one page (1-based; 0 = every page), laid out as on the page.
QString PdfText(const QString &path, int page = 0);

}  // namespace vantrel::test
