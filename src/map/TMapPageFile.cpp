/*
 * Puts together the folder the map page is loaded from: the filled-in page and its script from the
 * compiled-in resources, Leaflet copied from an installed folder, and the marker pictures.
 * WriteMapPage runs these steps in order and stops at the first failure; MapPageUrl then points at
 * the page it wrote.
 */
#include "map/TMapPageFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "Units/ProgramFolder.h"
#include "map/TMapImages.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function; inside vantrel
// it would refer to a name that does not exist.
static void InitPageResources() {
  Q_INIT_RESOURCE(page);
}

namespace vantrel {

namespace {

QString ReadResource(const QString &name) {
  InitPageResources();
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

bool WriteText(const QString &file, const QString &text, QString *error) {
  QSaveFile out(file);
  if (out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0 && out.commit()) return true;
  if (error) *error = file + ": " + out.errorString();
  return false;
}

// Only what the page loads: the script, its style sheet and the marker pictures.
bool CopyLeaflet(const QString &source, const QString &target, QString *error) {
  if (source.isEmpty()) {
    if (error) *error = QStringLiteral("Leaflet (libjs-leaflet) is not installed");
    return false;
  }
  QStringList files{"leaflet.js", "leaflet.css"};
  for (const QString &image : QDir(source + "/images").entryList(QDir::Files)) files << "images/" + image;
  for (const QString &name : files) {
    const QFileInfo from(source + "/" + name), to(target + "/" + name);
    // A copy of equal size counts as current and is skipped; contents are not compared.
    if (to.exists() && to.size() == from.size()) continue;
    QDir().mkpath(to.absolutePath());
    // QFile::copy refuses to overwrite, so an outdated copy has to go first.
    QFile::remove(to.filePath());
    if (!QFile::copy(from.filePath(), to.filePath())) {
      if (error) *error = to.filePath() + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace

QString FillPageTemplate(QString text, const QString &programFolder) {
  QString path = programFolder;
  // The path goes into the page with forward slashes: C:\app becomes C:/app.
  path.replace('\\', '/');
  text.replace(QLatin1String("{html_path}"), path, Qt::CaseInsensitive);
  text.replace(QLatin1String("{html_lang}"), QLatin1String("en"), Qt::CaseInsensitive);
  return text;
}

QString PageTemplate() {
  return ReadResource(QStringLiteral(":/page/map.html"));
}
QString PageScript() {
  return ReadResource(QStringLiteral(":/page/map.js"));
}

QString LeafletSource(const QString &executableDir) {
  const QString shared = SharedFilesFolder(executableDir);
  if (!shared.isEmpty() && QFileInfo::exists(shared + "/leaflet/leaflet.js")) return shared + "/leaflet";
  const QString debian = QStringLiteral("/usr/share/javascript/leaflet");
  return QFileInfo::exists(debian + "/leaflet.js") ? debian : QString();
}

bool WriteMapPage(const QString &programFolder, const QString &executableDir, QString *error) {
  const QDir folder(programFolder);
  return WriteText(folder.filePath("html.html"), FillPageTemplate(PageTemplate(), programFolder), error) &&
         WriteText(folder.filePath("map.js"), PageScript(), error) &&
         CopyLeaflet(LeafletSource(executableDir), folder.filePath("leaflet"), error) &&
         WriteMapImages(programFolder, error);
}

QUrl MapPageUrl(const QString &programFolder) {
  return QUrl::fromLocalFile(QDir(programFolder).absoluteFilePath("html.html"));
}

}  // namespace vantrel
