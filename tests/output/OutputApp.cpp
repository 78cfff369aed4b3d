// The painted reports measure and draw text, which needs the GUI application
// (offscreen); one for every test of this program.
#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

class TGuiApplication : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_output";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
};

testing::Environment *const environment = testing::AddGlobalTestEnvironment(new TGuiApplication);

}  // namespace
