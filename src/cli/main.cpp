#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  std::fputs("usage: vantrel-cli [--home DIR] COMMAND [OPTIONS]\n", stderr);
  return 1;
}
