// What the waiting phase of device discovery costs, with the real libserialport listing, before
// and after it waits for the system's device notices: the processor time per second of waiting
// (share of one core) and the time from a device's arrival to its discovery.
//   before: a pass every 20 ms, as where the system gives no notices
//   after:  the real notices (on Linux the kernel's device events), a slow poll in between
// The two run in turn within each iteration; the counters are medians over the iterations. The
// arrival is a port added to the real listing, announced by a real device event: root asks the
// kernel to announce a terminal again (writing to its "uevent" file).
// Run: build/tests/functions/leonardo/leonardo_discovery_benchmark
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "functions/leonardo/device_discovery.hpp"
#include "platform/libserialport_ports.hpp"

namespace brightpass {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds WAITING_TIME{3};
constexpr int ROUNDS = 5;

double thread_cpu_seconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](FILETIME t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

// A real device event for a serial port's subsystem, or false where this process cannot raise one.
bool announce_a_terminal() {
#ifdef _WIN32
  return false;
#else
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", error)) {
    if (!entry.path().filename().string().starts_with("tty")) continue;
    std::ofstream uevent(entry.path() / "uevent");
    uevent << "change" << std::flush;
    return static_cast<bool>(uevent);
  }
  return false;
#endif
}

// The machine's real ports, and once the device has arrived, the device's port too.
class RealPortsAndDevice final : public PortLister {
 public:
  std::expected<std::vector<PortInfo>, std::string> list_ports() override {
    ++listings;
    auto ports = real_.list_ports();
    if (ports && arrived.load()) ports->push_back(PortInfo{"benchmark-device", PortKind::Usb, "Arduino Leonardo"});
    return ports;
  }

  std::atomic<bool> arrived = false;
  long long listings = 0;

 private:
  LibserialportLister real_;
};

struct Round {
  double cpu_share = 0;  // of one core, while discovery ran
  double latency_ms = 0;
  double listings_per_s = 0;
  bool announced = false;
};

// One discovery that waits WAITING_TIME for a device, then sees it arrive.
Round one_round(DeviceArrivals& arrivals) {
  RealPortsAndDevice lister;
  std::atomic<Clock::time_point> arrival{};
  std::atomic<bool> announced = false;
  const Clock::time_point start = Clock::now();
  std::jthread device([&] {
    std::this_thread::sleep_until(start + WAITING_TIME);
    arrival = Clock::now();
    lister.arrived = true;
    announced = announce_a_terminal();
  });
  const double cpu_start = thread_cpu_seconds();
  const auto found = find_device_port(lister, arrivals);
  const double cpu = thread_cpu_seconds() - cpu_start;
  const Clock::time_point end = Clock::now();
  device.join();
  Round round;
  const double wall = std::chrono::duration<double>(end - start).count();
  round.cpu_share = found ? cpu / wall : -1;
  round.latency_ms = std::chrono::duration<double, std::milli>(end - arrival.load()).count();
  round.listings_per_s = static_cast<double>(lister.listings) / wall;
  round.announced = announced;
  return round;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void waiting_for_a_device(benchmark::State& state) {
  std::vector<double> cpu_before, cpu_after, latency_before, latency_after, listings_before, listings_after;
  for (auto _ : state) {
    PausingArrivals pausing(sleep_on_this_thread);
    const Round before = one_round(pausing);
    // Opened before the baseline is taken, as the upload does.
    const auto notices = watch_device_arrivals();
    if (!notices) {
      state.SkipWithError("the system gives no device notices here");
      return;
    }
    const Round after = one_round(*notices);
    if (!after.announced) {
      state.SkipWithError("raising a device event needs root (writing a terminal's uevent file)");
      return;
    }
    cpu_before.push_back(before.cpu_share);
    cpu_after.push_back(after.cpu_share);
    latency_before.push_back(before.latency_ms);
    latency_after.push_back(after.latency_ms);
    listings_before.push_back(before.listings_per_s);
    listings_after.push_back(after.listings_per_s);
  }
  state.counters["before_cpu_%"] = 100 * median(cpu_before);
  state.counters["after_cpu_%"] = 100 * median(cpu_after);
  state.counters["before_arrival_to_found_ms"] = median(latency_before);
  state.counters["after_arrival_to_found_ms"] = median(latency_after);
  state.counters["before_listings_per_s"] = median(listings_before);
  state.counters["after_listings_per_s"] = median(listings_after);
}

BENCHMARK(waiting_for_a_device)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brightpass

BENCHMARK_MAIN();
