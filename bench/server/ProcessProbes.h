#pragma once
// What the load generator reads about processes while it measures: a process's resident memory and
// CPU time from /proc, its own CPU time, the machine's load average, and a percentile of sorted
// figures. Linux only, like the generator itself.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zarn::loadgen {

/// The resident memory of `pid` in KiB (VmRSS), or 0 when it cannot be read.
long readRssKb(pid_t pid);

/// The CPU time `pid` has used so far, user and system together, in seconds.
double readCpuSeconds(pid_t pid);

/// The CPU time this process has used so far, user and system together, in seconds.
double ownCpuSeconds();

/// The 1, 5 and 15 minute load averages as the kernel writes them, separated by spaces.
std::string loadAverage();

/// The value at fraction `p` (0..1) of `sorted`, which is in ascending order; 0 when it is empty.
double percentile(const std::vector<double>& sorted, double p);

}  // namespace zarn::loadgen
