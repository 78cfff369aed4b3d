#pragma once
// A small HTTP service on loopback for tests of the program's HTTP clients:
// each request is answered with what Answer returns for its path and query
// (status, body, and a delay before the answer), and its path and query are kept.
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>

namespace vantrel::test {

class TFakeHttpService {
 public:
  struct TReply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    bool silent = false;  // never answer
    QByteArray contentType = "application/json";
  };
  std::function<TReply(const QString &path, const QUrlQuery &query)> Answer;
  QList<QUrlQuery> Queries;
  QStringList Paths;

  TFakeHttpService();
  QString Base() const;

 private:
  QTcpServer FServer;
};

}  // namespace vantrel::test
