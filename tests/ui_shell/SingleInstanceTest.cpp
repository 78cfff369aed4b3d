#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/TSingleInstance.h"

using namespace vantrel;

namespace {

// The program built beside the tests' shared files.
QString ProgramPath() {
  return QFileInfo(qEnvironmentVariable("VANTREL_SHARE") + "/../../vantrel").absoluteFilePath();
}

}  // namespace

TEST(SingleInstance, SecondCopyTellsTheUserAndEndsWhileTheFirstRuns) {
  const QString program = ProgramPath();
  ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
  QTemporaryDir runtime, home;
  ASSERT_TRUE(runtime.isValid() && home.isValid());
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());

  // The first copy: the real program.
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  first.setProcessEnvironment(env);
  first.start(program, {"--home", home.path()});
  ASSERT_TRUE(first.waitForStarted());
  const QString lock = TSingleInstance().LockFileName();
  for (int i = 0; i < 200 && !QFileInfo::exists(lock) && first.state() == QProcess::Running; ++i) QThread::msleep(50);
  ASSERT_TRUE(QFileInfo::exists(lock)) << "the first copy holds the lock";

  // The second copy's start step, here in the test process: the message, then "end".
  QString shown;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
      }
  });
  answer.start(20);
  EXPECT_FALSE(GuardSingleInstance());
  answer.stop();
  EXPECT_EQ(shown, "Vantrel Fleet Management Reports is already running");

  // The first copy is unaffected and still holds the lock.
  QThread::msleep(200);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_FALSE(TSingleInstance().Acquire());
  first.kill();
  first.waitForFinished();

  // A lock left by a copy that is gone is taken over.
  TSingleInstance next;
  EXPECT_TRUE(next.Acquire());
  qputenv("XDG_RUNTIME_DIR", oldRuntime);
}
