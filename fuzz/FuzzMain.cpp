// Runs a fuzz target where clang's libFuzzer is not linked (the GCC build that
// ./test uses): every input file of the folders given, then random mutations
// of them until -max_total_time seconds or -runs inputs have passed. The
// generator is seeded (-seed=N, default 1), so a run repeats exactly. An input
// that crashes the target is written to "crash-input" in the working folder
// (and its bytes to stderr) before the process dies.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::string g_current;  // the input being run, for the crash handlers

void WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= size_t(n);
  }
}

void SaveCurrentInput() {
  const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    WriteAll(fd, g_current.data(), g_current.size());
    ::close(fd);
  }
  static const char note[] = "\nfuzz: the failing input was written to ./crash-input\n";
  WriteAll(2, note, sizeof note - 1);
}

void OnCrash(int sig) {
  SaveCurrentInput();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void Run(const std::string &input) {
  g_current = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

// Bytes that often change what a parser does.
const char *const Tokens[] = {"\0", "\xff", ",", "|", "(", ")", "),(", "=", "[", "]", "\n", "\r\n", "\"", "'", "{", "}",
                              ":", "-1", "0", "1", "999999999999999999999", "1e309", "nan", "-0", ".", "%", "\xef\xbb\xbf"};

std::string Mutate(std::string s, std::mt19937_64 &rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
  const int steps = 1 + int(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    switch (rng() % 6) {
      case 0:
        if (!s.empty()) s[pick(s.size())] ^= char(1u << (rng() % 8));
        break;
      case 1: s.insert(pick(s.size() + 1), 1, char(rng())); break;
      case 2:
        if (!s.empty()) {
          const size_t at = pick(s.size());
          s.erase(at, 1 + pick(std::min<size_t>(8, s.size() - at)));
        }
        break;
      case 3:
        if (!s.empty()) {
          const size_t at = pick(s.size());
          s.insert(pick(s.size() + 1), s.substr(at, 1 + pick(16)));
        }
        break;
      case 4: {
        const char *t = Tokens[pick(std::size(Tokens))];
        s.insert(pick(s.size() + 1), t, std::max<size_t>(1, std::strlen(t)));
        break;
      }
      default:
        if (!s.empty()) s[pick(s.size())] = char('0' + rng() % 10);
        break;
    }
  }
  if (s.size() > 64 * 1024) s.resize(64 * 1024);
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  double seconds = 3;
  long long runs = -1;
  uint64_t seed = 1;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) seconds = std::stod(a.substr(16));
    else if (a.rfind("-runs=", 0) == 0) runs = std::stoll(a.substr(6));
    else if (a.rfind("-seed=", 0) == 0) seed = std::stoull(a.substr(6));
    else if (a.rfind("-", 0) == 0) continue;  // libFuzzer options this driver does not know
    else {
      const std::filesystem::path p(a);
      std::vector<std::filesystem::path> files;
      if (std::filesystem::is_directory(p))
        for (const auto &e : std::filesystem::directory_iterator(p))
          if (e.is_regular_file()) files.push_back(e.path());
      if (std::filesystem::is_regular_file(p)) files.push_back(p);
      for (const auto &f : files) {
        std::ifstream in(f, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
  }
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(sig, OnCrash);
  std::set_terminate([] {
    SaveCurrentInput();
    std::abort();
  });
  if (corpus.empty()) corpus.emplace_back();
  long long executed = 0;
  for (const std::string &input : corpus) Run(input), ++executed;
  std::mt19937_64 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while ((runs < 0 || executed < runs) && std::chrono::steady_clock::now() < end) {
    Run(Mutate(corpus[size_t(rng() % corpus.size())], rng));
    ++executed;
  }
  std::printf("fuzz: %lld inputs run (%zu from the corpus), no failure\n", executed, corpus.size());
  return 0;
}
