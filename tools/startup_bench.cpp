// Start-up to the first frame and peak memory of two programs, run in turn as fresh processes:
//   brightpass_startup_bench RUNS PROBE APP BARE
// Each run notes the monotonic clock just before exec; the preloaded PROBE
// (libbrightpass_first_frame_probe.so) reports when the program's first window has been painted
// and ends it; the peak memory is the kernel's account of the ended process (ru_maxrss). One
// warm-up pair is not counted. Prints each figure's median for APP and BARE and the ratio of the
// medians. Needs a display (tools/startup_bench.sh starts Xvfb).
// Threads: single-threaded command-line tool.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

struct Run {
  double milliseconds;
  long peak_kilobytes;
};

// One fresh process of `program` with the probe preloaded, from exec to its first frame.
std::optional<Run> run_once(const char* probe, const char* program) {
  int report[2];
  if (pipe(report) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(report[0]);
    setenv("LD_PRELOAD", probe, 1);
    setenv("BRIGHTPASS_FIRST_FRAME_FD", std::to_string(report[1]).c_str(), 1);
    const std::string start = "start " + std::to_string(monotonic_ns()) + "\n";
    if (write(report[1], start.data(), start.size()) < 0) _exit(126);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(report[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  long long start = 0;
  long long frame = 0;
  if (std::sscanf(text.c_str(), "start %lld\nframe %lld", &start, &frame) != 2) {
    std::fprintf(stderr, "%s reported no first frame (exit status %d)\n", program, status);
    return std::nullopt;
  }
  return Run{static_cast<double>(frame - start) / 1e6, usage.ru_maxrss};
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: %s RUNS PROBE APP BARE\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* probe = argv[2];
  const char* programs[2] = {argv[3], argv[4]};
  std::vector<double> ms[2], kb[2], ms_ratios, kb_ratios;
  for (int round = -1; round < runs; ++round) {
    Run pair[2];
    for (int which = 0; which < 2; ++which) {
      const auto run = run_once(probe, programs[which]);
      if (!run) return 1;
      pair[which] = *run;
    }
    if (round < 0) continue;  // the warm-up fills the caches
    for (int which = 0; which < 2; ++which) {
      ms[which].push_back(pair[which].milliseconds);
      kb[which].push_back(static_cast<double>(pair[which].peak_kilobytes));
    }
    ms_ratios.push_back(pair[0].milliseconds / pair[1].milliseconds);
    kb_ratios.push_back(static_cast<double>(pair[0].peak_kilobytes) / static_cast<double>(pair[1].peak_kilobytes));
  }
  std::printf("runs: %d of each, in turn\n", runs);
  std::printf(
      "exec to first frame: app %.1f ms, bare %.1f ms (medians); ratio %.2f (median of pairs %.2f, range %.2f-%.2f)\n",
      median(ms[0]), median(ms[1]), median(ms[0]) / median(ms[1]), median(ms_ratios),
      *std::ranges::min_element(ms_ratios), *std::ranges::max_element(ms_ratios));
  std::printf("peak memory: app %.0f kB, bare %.0f kB (medians); ratio %.2f (median of pairs %.2f)\n", median(kb[0]),
              median(kb[1]), median(kb[0]) / median(kb[1]), median(kb_ratios));
  return 0;
}
