/*
 * Fetches a package and lets it through only after a chain of checks, driven by network, timer and
 * process signals. Start prepares the folder and requests the digest; once that is read, the
 * package is requested, and its data is written and hashed as it arrives. The end of the transfer
 * compares length and digest, then dpkg-deb reads the control fields from the closed file. FReply
 * holds whichever request is current, and FTimer watches both. Failures at these stages go through
 * Fail, which cleans up before it emits Finished.
 */
#include "update/TPackageDownload.h"

#include <QDir>
#include <QNetworkReply>
#include <QUrl>

#include "update/TUpdateCheck.h"

namespace vantrel {

namespace {
// "<64 hex digits>  <file name>" as sha256sum writes it.
constexpr qint64 MaxDigestBody = 4096;
// TDownloaderForm::OnFinished compares the error with this exact text to stay silent after a
// cancel, so the two must change together.
const QString Cancelled = QStringLiteral("cancelled");

QByteArray DigestOf(const QByteArray &body) {
  const QByteArray first = body.trimmed().split(' ').value(0).split('\t').value(0).trimmed().toLower();
  if (first.size() != 64) return {};
  for (char c : first)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
  return first;
}
}  // namespace

TPackageDownload::TPackageDownload(QObject *parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  // Arriving data restarts the timer, so it limits silence and not the total time of a long
  // download. The division by 1000.0 keeps fractions: 1500 ms reads as 1.5 s.
  connect(&FTimer, &QTimer::timeout, this,
          [this] { Fail(QStringLiteral("no data from the update server for %1 s").arg(FTimeoutMs / 1000.0)); });
}

TPackageDownload::~TPackageDownload() {
  // Nothing to report to any more: just stop and clean up.
  DropReply();
  if (FFields) {
    // Disconnected before kill(), or the finished handler could run on an object that is being
    // destroyed.
    FFields->disconnect(this);
    FFields->kill();
    FFields->waitForFinished(1000);
  }
  FFile.close();
  FDir.reset();
}

QString TPackageDownload::PackageUrl(const QString &baseUrl, const TVersion &version) {
  const QString base = CleanUpdateUrl(baseUrl, nullptr);
  if (base.isEmpty()) return {};
  return base + '/' + version.Text() + QStringLiteral("/64/") + PackageFileName(version);
}

bool TPackageDownload::Start(const QString &baseUrl, const TVersion &version, const QString &parentFolder) {
  if (FRunning) return false;
  // Set before the address and folder are checked, so a second Start is refused while a queued
  // failure still waits to be reported.
  FRunning = true;
  FVersion = version;
  FHeadersChecked = false;
  FTotal = FReceived = 0;
  FHash.reset();
  FExpectedDigest.clear();
  QString why;
  if (CleanUpdateUrl(baseUrl, &why).isEmpty()) {
    // Queued, so that Finished arrives after Start has returned true and the caller handles this
    // failure like a later one.
    QMetaObject::invokeMethod(
        this, [this, why] { Fail(why); }, Qt::QueuedConnection);
    return true;
  }
  FUrl = PackageUrl(baseUrl, version);
  const QString parent = parentFolder.isEmpty() ? QDir::tempPath() : parentFolder;
  // QTemporaryDir replaces the XXXXXX with random characters, which gives each transfer a folder
  // of its own.
  FDir = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("vantrel-update-XXXXXX")));
  if (!FDir->isValid()) {
    const QString error = QStringLiteral("cannot create a temporary folder in %1: %2").arg(parent, FDir->errorString());
    QMetaObject::invokeMethod(
        this, [this, error] { Fail(error); }, Qt::QueuedConnection);
    return true;
  }
  FFile.setFileName(FDir->filePath(PackageFileName(version)));
  GetDigest();
  return true;
}

void TPackageDownload::Cancel() {
  if (FRunning) Fail(Cancelled);
}

void TPackageDownload::DropReply() {
  FTimer.stop();
  if (QNetworkReply *reply = FReply) {
    // Cleared and disconnected before abort(), because abort() emits finished at once and would
    // re-enter the handlers here. deleteLater is needed since this often runs inside a signal of
    // the same reply.
    FReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void TPackageDownload::Fail(const QString &error) {
  DropReply();
  if (FFields) {
    FFields->disconnect(this);
    FFields->kill();
    FFields->deleteLater();
    FFields = nullptr;
  }
  // The file is closed before its folder is removed, and FRunning is cleared before the signal so
  // that a slot of Finished may call Start again.
  FFile.close();
  FDir.reset();  // removes the folder and whatever was received
  FRunning = false;
  emit Finished(false, {}, error);
}

void TPackageDownload::GetDigest() {
  QNetworkRequest request(QUrl(FUrl + QStringLiteral(".sha256")));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  FReply = FNet.get(request);
  connect(FReply, &QNetworkReply::finished, this, &TPackageDownload::OnDigestFinished);
  // The size limit works while the body is still arriving: the digest request ends as soon as more
  // than 4096 bytes have come in.
  connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
    if (received > MaxDigestBody)
      Fail(QStringLiteral("the package digest is not a SHA-256 digest"));
    else
      FTimer.start(FTimeoutMs);
  });
  FTimer.start(FTimeoutMs);
}

void TPackageDownload::OnDigestFinished() {
  const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Status 0 means no HTTP answer arrived at all, so the network error text is the useful one.
  if (status == 0) return Fail(QStringLiteral("the package digest could not be read: %1").arg(FReply->errorString()));
  if (status != 200) return Fail(QStringLiteral("the package digest is missing (status %1)").arg(status));
  FExpectedDigest = DigestOf(FReply->read(MaxDigestBody + 1));
  if (FExpectedDigest.isEmpty()) return Fail(QStringLiteral("the package digest is not a SHA-256 digest"));
  // The digest is copied out before the reply is dropped, and the package is requested only once
  // there is something to compare it with.
  DropReply();
  GetPackage();
}

void TPackageDownload::GetPackage() {
  QNetworkRequest request{QUrl(FUrl)};
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  FReply = FNet.get(request);
  connect(FReply, &QNetworkReply::readyRead, this, &TPackageDownload::OnPackageData);
  connect(FReply, &QNetworkReply::finished, this, &TPackageDownload::OnPackageFinished);
  FTimer.start(FTimeoutMs);
}

// Status and length are known before the first byte is kept: an error page
// never reaches the file.
bool TPackageDownload::CheckHeaders() {
  // OnPackageData and OnPackageFinished both pass through here, the latter because a reply may
  // finish without having delivered data. The flag keeps a second call from truncating the file or
  // emitting Started again.
  if (FHeadersChecked) return true;
  const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 0) {
    Fail(QStringLiteral("the package could not be downloaded: %1").arg(FReply->errorString()));
    return false;
  }
  if (status != 200) {
    Fail(QStringLiteral("the update server answered status %1 for %2").arg(status).arg(FUrl));
    return false;
  }
  const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
  if (!length.isValid()) {
    Fail(QStringLiteral("the update server did not say how large the package is (no Content-Length)"));
    return false;
  }
  FTotal = length.toLongLong();
  // toLongLong gives 0 for a value it cannot convert, so an unreadable length is refused here as
  // well.
  if (FTotal <= 0) {
    Fail(QStringLiteral("the update server offers an empty package"));
    return false;
  }
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    Fail(QStringLiteral("cannot write %1: %2").arg(FFile.fileName(), FFile.errorString()));
    return false;
  }
  FHeadersChecked = true;
  emit Started(FFile.fileName(), FTotal);
  return true;
}

void TPackageDownload::OnPackageData() {
  if (!CheckHeaders()) return;
  const QByteArray data = FReply->readAll();
  // Tested before writing, so the file never grows past the announced size: with 1000 bytes
  // announced and 900 received, a block of 200 is refused whole.
  if (FReceived + data.size() > FTotal)
    return Fail(QStringLiteral("the update server sent more than the %1 bytes it announced").arg(FTotal));
  if (FFile.write(data) != data.size())
    return Fail(QStringLiteral("cannot write %1: %2").arg(FFile.fileName(), FFile.errorString()));
  // The hash takes the same blocks in the same order as the file, so the package need not be read
  // again to check its digest.
  FHash.addData(data);
  FReceived += data.size();
  FTimer.start(FTimeoutMs);
  emit Progress(FReceived, FTotal);
}

void TPackageDownload::OnPackageFinished() {
  if (!CheckHeaders()) return;
  // Takes in what is still buffered when the reply ends. That call may end in Fail, which drops
  // FReply, so FRunning must be tested before the reply is used again.
  if (FReply->bytesAvailable() > 0) OnPackageData();
  if (!FRunning) return;
  // Compared before the reply's error, so a connection that broke midway is reported with its byte
  // counts.
  if (FReceived != FTotal)
    return Fail(QStringLiteral("the package arrived incomplete: %1 of %2 bytes").arg(FReceived).arg(FTotal));
  if (FReply->error() != QNetworkReply::NoError)
    return Fail(QStringLiteral("the package could not be downloaded: %1").arg(FReply->errorString()));
  DropReply();
  // dpkg-deb opens the file by name in another process, so buffered bytes must be written out and
  // the file closed first.
  if (!FFile.flush() || (FFile.close(), FFile.error() != QFileDevice::NoError))
    return Fail(QStringLiteral("cannot write %1: %2").arg(FFile.fileName(), FFile.errorString()));
  if (FHash.result().toHex() != FExpectedDigest)
    return Fail(QStringLiteral("the package's SHA-256 digest differs from the one the server announced"));
  CheckPackageFields();
}

// The package manager's own reading of the file: name, version, architecture.
void TPackageDownload::CheckPackageFields() {
  FFields = new QProcess(this);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The C locale keeps the tool's output independent of the user's language.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  FFields->setProcessEnvironment(env);
  connect(FFields, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    // Only a failed start is handled here, because QProcess emits no finished signal for it. A
    // crash does emit finished and is caught there by the exit status.
    if (e == QProcess::FailedToStart) Fail(QStringLiteral("dpkg-deb could not be started to read the package"));
  });
  connect(FFields, &QProcess::finished, this, [this](int code, QProcess::ExitStatus exit) {
    const QByteArray out = FFields->readAllStandardOutput();
    FFields->deleteLater();
    // Cleared before the checks below, so that Fail does not try to kill a process that has
    // already ended.
    FFields = nullptr;
    if (exit != QProcess::NormalExit || code != 0) return Fail(QStringLiteral("the download is not a Debian package"));
    QMap<QString, QString> fields;
    for (const QByteArray &line : out.split('\n')) {
      const int colon = line.indexOf(':');
      if (colon > 0) fields[QString::fromUtf8(line.left(colon))] = QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    const QString expected[3][2] = {
        {"Package", QLatin1String(PackageName)}, {"Version", FVersion.Text()}, {"Architecture", PackageArchitecture()}};
    for (const auto &field : expected)
      if (fields.value(field[0]) != field[1])
        return Fail(QStringLiteral("the package's %1 is \"%2\", expected \"%3\"")
                        .arg(field[0].toLower(), fields.value(field[0]), field[1]));
    // Must come before the reset, which would otherwise delete the folder together with the
    // package. From here on the folder belongs to whoever receives Finished.
    FDir->setAutoRemove(false);
    FDir.reset();
    FRunning = false;
    emit Finished(true, FFile.fileName(), {});
  });
  // Asked for several fields, dpkg-deb prints "Name: value" lines; for a single field it would
  // print the bare value, which the parser above would not find.
  FFields->start(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), FFile.fileName(), QStringLiteral("Package"),
                                              QStringLiteral("Version"), QStringLiteral("Architecture")});
}

}  // namespace vantrel
