#pragma once
// Waiting in a benchmark of a window: the event loop runs (sleeping between
// events, so the wait itself takes no processor time from what is measured)
// until done() holds or the time is up.
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace vantrel::bench {

// checkMs: how often done() is asked.
inline bool RunUntil(const std::function<bool()> &done, int limitMs, int checkMs = 20) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(checkMs);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

}  // namespace vantrel::bench
