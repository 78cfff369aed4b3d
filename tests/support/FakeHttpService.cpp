/*
 * Plays a web service on the local machine: it gathers each request, records its path and query,
 * and sends back what Answer returns. Everything runs in socket signals, so the thread needs a
 * running event loop.
 */
#include "support/FakeHttpService.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace vantrel::test {

TFakeHttpService::TFakeHttpService() {
  // With no port given the system picks a free one, which Base() then reports.
  FServer.listen(QHostAddress::LocalHost);
  QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
    QTcpSocket *socket = FServer.nextPendingConnection();
    auto *buffer = new QByteArray;
    QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      // A request may arrive in pieces, so nothing is parsed before the blank line that ends the
      // headers.
      if (!buffer->contains("\r\n\r\n")) return;
      const QUrl url("http://x" + QString::fromLatin1(buffer->split(' ').value(1)));
      buffer->clear();
      const QUrlQuery query(url);
      Queries << query;
      Paths << url.path();
      const TReply reply = Answer(url.path(), query);
      if (reply.silent) return;
      const QByteArray bytes =
          "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType +
          "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
      // The socket is the timer's context, so a delayed reply is dropped if the client leaves
      // first.
      QTimer::singleShot(reply.delayMs, socket, [socket, bytes] {
        socket->write(bytes);
        socket->disconnectFromHost();
      });
    });
  });
}

QString TFakeHttpService::Base() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort());
}

}  // namespace vantrel::test
