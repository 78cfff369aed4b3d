// The command line's option reader on any argument list.
#include "FuzzInput.h"
#include "cli/CliCommon.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::TFuzzInput in(data, size);
  QStringList args;
  while (!in.Empty() && args.size() < 64) args << in.Text();
  try {
    cli::TArgs a(args);
    a.Help();
    a.Options(QStringLiteral("--tracker"));
    a.Option(QStringLiteral("--format"));
    a.Flag(QStringLiteral("--once"));
    const QString first = a.Next();
    (void)first;
    a.ExpectEnd();
  } catch (const cli::TCliError &e) {
    if (e.Message.isEmpty() || e.Code != cli::ecUsage) __builtin_trap();  // refusals are usage errors with a reason
  }
  return 0;
}
