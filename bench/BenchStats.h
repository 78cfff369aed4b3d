#pragma once
// Figures every benchmark reports: the median of its runs, the machine's load
// average, the process's resident memory and the calling thread's processor time.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <ctime>
#include <vector>

namespace vantrel::bench {

// The middle value (the upper one of an even count); 0 for no values.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The 1, 5 and 15 minute load averages.
inline QString LoadAverage() {
  QFile f("/proc/loadavg");
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString("?");
}

// Resident memory of this process in MB, -1 when unknown.
inline double RssMB() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
  return -1;
}

// Processor time this thread has used, in milliseconds.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace vantrel::bench
