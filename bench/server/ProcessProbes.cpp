/*
 * Takes point-in-time readings from /proc and getrusage, each opening its source anew and keeping
 * no state between calls. The CPU figures are running totals, so a caller reads them before and
 * after a window and subtracts. listenerPid() works in two stages, from port to socket inode and
 * then from inode to the process holding it.
 */
#include "ProcessProbes.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zarn::loadgen {

long readRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The 6 skips "VmRSS:"; strtol then passes over the blanks and stops at the unit, so
            // "VmRSS:   5120 kB" gives 5120.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

double readCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name (field 2) is in parentheses and may hold spaces: count fields after its
    // closing parenthesis. utime and stime are fields 14 and 15, in clock ticks.
    const std::size_t close = text.rfind(')');
    // The last parenthesis is used because the name may contain one itself. Adding 2 steps over it
    // and the blank, so the first word read is field 3, which is where k starts.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int k = 3; fields >> field; ++k) {
        if (k == 14) {
            utime = std::stoull(field);
        } else if (k == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    // At 100 ticks a second, utime 250 and stime 50 make 3.0 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ownCpuSeconds() {
    rusage usage{};
    // RUSAGE_SELF covers all threads of this process but not its children, so servers it started
    // are not counted in.
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

MachineTicks readMachineTicks() {
    // The first line: "cpu  user nice system idle iowait irq softirq steal guest guest_nice".
    std::ifstream file("/proc/stat");
    std::string label;
    file >> label;
    MachineTicks ticks;
    unsigned long long value = 0;
    // Stops after steal, because the kernel already counts guest time within user and nice; adding
    // it would count it twice. Columns 3 and 4 are idle and iowait: "100 0 50 800 40 0 10 0" gives
    // total 1000 and busy 160.
    for (int k = 0; k < 8 && file >> value; ++k) {
        ticks.total += value;
        if (k != 3 && k != 4) {
            ticks.busy += value;
        }
    }
    return ticks;
}

pid_t listenerPid(unsigned port) {
    // Rows of /proc/net/tcp: "sl local_address rem_address st ... inode", addresses as hex
    // "0100007F:1F90"; st 0A is LISTEN. The inode names the socket among the processes' descriptors.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    std::string inode;
    while (inode.empty() && std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        fields >> slot >> local >> remote >> state;
        const std::size_t colon = local.find(':');
        // The port is hexadecimal, so "1F90" matches 8080.
        if (state != "0A" || colon == std::string::npos ||
            std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port) {
            continue;
        }
        const std::string address = local.substr(0, colon);
        if (address != "0100007F" && address != "00000000") {
            continue;
        }
        std::string skip;
        for (int k = 0; k < 5; ++k) {
            fields >> skip;  // tx:rx queues, timer, retransmits, uid, timeout
        }
        fields >> inode;
    }
    if (inode.empty()) {
        return -1;
    }
    // This is the text a descriptor's link in /proc/PID/fd reads as when it refers to that socket.
    const std::string wanted = "socket:[" + inode + "]";
    pid_t found = -1;
    DIR* processes = opendir("/proc");
    while (dirent* process = processes != nullptr ? readdir(processes) : nullptr) {
        const std::string pid = process->d_name;
        // Only all-digit names in /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string folder = "/proc/" + pid + "/fd";
        DIR* descriptors = opendir(folder.c_str());
        // A folder that cannot be opened, because the process has ended or belongs to another
        // user, counts as empty and the search moves on.
        while (dirent* fd = descriptors != nullptr ? readdir(descriptors) : nullptr) {
            char target[64];
            const ssize_t length = readlink((folder + '/' + fd->d_name).c_str(), target, sizeof target - 1);
            // readlink() writes no terminating zero, so the string is built from the returned
            // length.
            if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == wanted) {
                found = static_cast<pid_t>(std::stol(pid));
                break;
            }
        }
        if (descriptors != nullptr) {
            closedir(descriptors);
        }
        if (found > 0) {
            break;
        }
    }
    if (processes != nullptr) {
        closedir(processes);
    }
    return found;
}

double percentile(const std::vector<double>& sorted, double p) {
    // Takes the element at index p * size, rounded down, without interpolating: of 4 values, p 0.5
    // picks index 2. The min keeps p 1.0 on the last element, index 3 instead of 4.
    return sorted.empty() ? 0.0
                          : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

}  // namespace zarn::loadgen
