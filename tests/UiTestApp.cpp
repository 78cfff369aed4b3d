// One QApplication for every test of a window test program (gtest_main owns main()).
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class TUiEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "vantrel-ui-test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) FApp = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete FApp;
    FApp = nullptr;
  }

 private:
  QApplication *FApp = nullptr;
};

const auto *Registered = testing::AddGlobalTestEnvironment(new TUiEnvironment);

}  // namespace
