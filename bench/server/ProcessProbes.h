#pragma once
// What the load generator reads about processes while it measures: a process's resident memory and
// CPU time from /proc, its own CPU time, the machine's load average and how busy its cores were,
// which process listens on a loopback port, and a percentile of sorted figures. Linux only, like
// the generator itself.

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

/// The machine's CPU time since boot from /proc/stat, in clock ticks over all cores: all of it, and
/// the part not idle (idle and waiting for input or output count as idle).
struct MachineTicks {
    unsigned long long total = 0;
    unsigned long long busy = 0;
};
MachineTicks readMachineTicks();

/// The process with a socket listening on 127.0.0.1:`port` (or on any address at that port), found
/// through /proc/net/tcp and the processes' open descriptors; -1 when none is found (a process of
/// another user is found only by root).
pid_t listenerPid(unsigned port);

/// The value at fraction `p` (0..1) of `sorted`, which is in ascending order; 0 when it is empty.
double percentile(const std::vector<double>& sorted, double p);

}  // namespace zarn::loadgen
