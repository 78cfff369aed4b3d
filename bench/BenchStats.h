#pragma once
// Figures every benchmark reports: the median of its runs, the machine's load
// average, wall and processor time, and the process's resident memory (now
// and its peak since a reset).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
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

// A memory line of /proc/self/status ("VmRSS:", "VmHWM:") in MB, -1 when unknown.
inline double StatusMB(const QByteArray &field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ')[0].toDouble() / 1024;
  return -1;
}

// Resident memory of this process in MB, -1 when unknown.
inline double RssMB() { return StatusMB("VmRSS:"); }

// Seconds of wall time since a point taken with steady_clock::now().
inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor seconds of the process (user + system, all threads): steadier than
// wall time while other builds load the machine.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Peak resident memory since the last ResetPeak (or the start), in MB; -1 when unknown.
inline double PeakMB() { return StatusMB("VmHWM:"); }
// Starts a new peak (the next step's own).
inline void ResetPeak() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Processor time this thread has used, in milliseconds.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace vantrel::bench
