#pragma once
// Reading GPX and KML files back as other mapping tools do: gpsbabel turns them
// into csv (points, times, names) and xmllint checks they are well-formed and
// reads single values by XPath. Both must be installed (scripts/packages.txt).
#include <QHash>
#include <QString>
#include <vector>

namespace vantrel::test {

// Empty when both tools are installed, else which one is missing.
QString TrackToolsMissing();

// xmllint --noout: empty when the file is well-formed XML, else xmllint's complaint.
QString XmlProblem(const QString &path);
// The value of an XPath expression (a string, number or count) over the file.
QString XPathValue(const QString &path, const QString &expression);

// gpsbabel's csv (unicsv, times in UTC) of a file of the format ("gpx", "kml"):
// its tracks' points (tracks true) or its waypoints, each keyed by the csv's
// titles (Latitude, Longitude, Date, Time, Name, Description, ...).
std::vector<QHash<QString, QString>> BabelPoints(const QString &path, const QString &format, bool tracks);
// The names of the file's tracks as gpsbabel reads them (its own GPX copy read by XPath).
QStringList BabelTrackNames(const QString &path, const QString &format);

}  // namespace vantrel::test
