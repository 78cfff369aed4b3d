// Linked into every test program: the environment the tests expect, set before
// main() so a test binary behaves the same under ctest, from a shell or in gdb.
// Values already set by the caller win.
#include <cstdlib>

namespace {

struct TTestEnvironment {
  TTestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("VANTREL_SHARE", VANTREL_TEST_SHARE, 0);
  }
};

const TTestEnvironment environment;

}  // namespace
