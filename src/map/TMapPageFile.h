#pragma once
// The map page written into the program folder at every start: "html.html"
// from the template carried in the program, its script "map.js", the Leaflet
// library beside them (from the shared files, else Debian's libjs-leaflet)
// and the pictures of TMapImages.
#include <QString>
#include <QUrl>

namespace vantrel {

// Replaces every "{name}" (case-insensitive) of the template's placeholders:
// "{html_lang}" by "en" and "{html_path}" by the program folder with "/" separators.
QString FillPageTemplate(QString text, const QString &programFolder);
// The template and script as carried in the program.
QString PageTemplate();
QString PageScript();
// Where Leaflet is copied from: shared files' "leaflet/", else /usr/share/javascript/leaflet.
QString LeafletSource(const QString &executableDir);

// Writes the page, its script, Leaflet (when missing or changed) and the
// pictures into programFolder (which ends with "/"). False, with the reason,
// when something cannot be written.
bool WriteMapPage(const QString &programFolder, const QString &executableDir, QString *error = nullptr);
// The page's address: a proper file URL, so folders named with " ", "#" or "'" work.
QUrl MapPageUrl(const QString &programFolder);

}  // namespace vantrel
