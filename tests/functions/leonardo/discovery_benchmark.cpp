// What the waiting phase of device discovery costs while nobody plugs a device in: CPU time per
// second of waiting and port listings per second, with the real libserialport listing, for the
// paused passes the app uses and for passes that only yield the processor.
// Run: build/tests/functions/leonardo/leonardo_discovery_benchmark
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "functions/leonardo/device_discovery.hpp"
#include "functions/leonardo/libserialport_ports.hpp"

namespace brightpass {
namespace {

constexpr std::chrono::seconds WAITING_TIME{1};

double thread_cpu_seconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](FILETIME t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

// The machine's real ports; once the waiting time is over, a device shows up so discovery ends.
class DeviceAfterWaiting final : public PortLister {
 public:
  explicit DeviceAfterWaiting(std::chrono::steady_clock::time_point plug_in) : plug_in_(plug_in) {}

  std::expected<std::vector<PortInfo>, std::string> list_ports() override {
    ++listings;
    auto ports = real_.list_ports();
    if (ports && std::chrono::steady_clock::now() >= plug_in_) {
      ports->push_back(PortInfo{"benchmark-device", PortKind::Usb, "Arduino Leonardo"});
    }
    return ports;
  }

  long long listings = 0;

 private:
  LibserialportLister real_;
  std::chrono::steady_clock::time_point plug_in_;
};

void waiting_phase(benchmark::State& state, const Sleeper& pause) {
  double cpu = 0;
  double wall = 0;
  long long listings = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    DeviceAfterWaiting lister(start + WAITING_TIME);
    const auto found = find_device_port(lister, pause);
    if (!found) state.SkipWithError(found.error().c_str());
    cpu += thread_cpu_seconds() - cpu_start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    listings += lister.listings;
  }
  state.counters["cpu_s_per_s"] = cpu / wall;
  state.counters["listings_per_s"] = static_cast<double>(listings) / wall;
}

BENCHMARK_CAPTURE(waiting_phase, paused_passes, Sleeper(sleep_on_this_thread))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(waiting_phase, yield_only, Sleeper([](std::chrono::milliseconds) { std::this_thread::yield(); }))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace brightpass

BENCHMARK_MAIN();
