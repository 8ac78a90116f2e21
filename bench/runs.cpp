// Runs programs in turn, one after the other, `runs` rounds, and prints for
// each its median wall time, median processor time (user + system, from the
// kernel's accounting of the child, to the microsecond) and peak resident
// memory, then the median of its per-round ratios to each other program.
// Alternating the programs round by round lets both sides of a ratio share
// whatever load the machine carries at that moment.
//
//   bench-runs 21 bench-startup bench-one-label bench-empty-app
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double wallMs, cpuMs;
    long peakKiB;
};

Run runOnce(const char* program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end well\n", program);
        std::exit(2);
    }
    const auto end = std::chrono::steady_clock::now();
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string name(const char* path)
{
    const std::string p = path;
    return p.substr(p.find_last_of('/') + 1);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s runs program...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int n = argc - 2;
    std::vector<std::vector<Run>> runs(static_cast<size_t>(n));
    runOnce(argv[2]); // the first start of all warms the caches for everyone
    for (int r = 0; r < rounds; ++r)
        for (int p = 0; p < n; ++p)
            runs[size_t(p)].push_back(runOnce(argv[2 + p]));
    for (int p = 0; p < n; ++p) {
        std::vector<double> wall, cpu;
        long peak = 0;
        for (const Run& run : runs[size_t(p)]) {
            wall.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
            peak = std::max(peak, run.peakKiB);
        }
        std::printf("%s: wall %.1f ms, processor %.1f ms (medians of %d), peak RSS %ld KiB (highest)\n",
                    name(argv[2 + p]).c_str(), median(wall), median(cpu), rounds, peak);
    }
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            if (q <= p) continue;
            std::vector<double> wall, cpu, rss;
            for (int r = 0; r < rounds; ++r) {
                const Run &a = runs[size_t(p)][size_t(r)], &b = runs[size_t(q)][size_t(r)];
                wall.push_back(a.wallMs / b.wallMs);
                cpu.push_back(a.cpuMs / std::max(b.cpuMs, 0.001));
                rss.push_back(double(a.peakKiB) / double(b.peakKiB));
            }
            std::printf("%s / %s: wall %.2f, processor %.2f, peak RSS %.2f (medians of %d rounds)\n",
                        name(argv[2 + p]).c_str(), name(argv[2 + q]).c_str(), median(wall), median(cpu),
                        median(rss), rounds);
        }
}
