#include "base/fault.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "base/detached_thread.hpp"

namespace brightpass {
namespace {

// Installs a recording handler for one test and puts the previous one back.
class RecordingHandler {
 public:
  RecordingHandler() {
    previous_ = install_fault_handler([this](const Fault& fault) {
      std::lock_guard lock(mutex_);
      faults_.push_back(fault);
      changed_.notify_all();
    });
  }
  ~RecordingHandler() { install_fault_handler(previous_); }

  Fault wait_for_fault() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !faults_.empty(); });
    return faults_.front();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Fault> faults_;
  FaultHandler previous_;
};

[[noreturn]] void throw_runtime_error() { throw std::runtime_error("nobody caught me"); }
// noexcept: the exception goes straight to std::terminate, past the test framework's own catch.
void throw_past_every_catch() noexcept { throw_runtime_error(); }

TEST(Fault, InstallingReturnsTheHandlerItReplaces) {
  int calls = 0;
  FaultHandler first = [&](const Fault&) { ++calls; };
  const FaultHandler original = install_fault_handler(first);
  const FaultHandler replaced = install_fault_handler(original);
  ASSERT_TRUE(replaced);
  replaced(Fault{"x", std::source_location::current()});
  EXPECT_EQ(calls, 1);
}

TEST(Fault, PanicOnAWorkerThreadEndsOnlyThatThread) {
  RecordingHandler handler;
  std::mutex mutex;
  std::condition_variable cv;
  bool after_panic = false;
  spawn_detached([&] {
    panic("worker gave up");
    std::lock_guard lock(mutex);  // never reached
    after_panic = true;
  });
  const Fault fault = handler.wait_for_fault();
  EXPECT_EQ(fault.message, "worker gave up");
  EXPECT_NE(std::string(fault.location.file_name()).find("test_fault.cpp"), std::string::npos);
  EXPECT_FALSE(after_panic);
}

TEST(Fault, UncaughtExceptionInAWorkerIsReportedAsAFault) {
  RecordingHandler handler;
  spawn_detached([] { throw std::runtime_error("disk on fire"); });
  EXPECT_NE(handler.wait_for_fault().message.find("disk on fire"), std::string::npos);
}

TEST(FaultDeathTest, PanicOnTheGuiThreadExitsWith101AfterTheDefaultHandler) {
  EXPECT_EXIT(panic("main thread gave up"), ::testing::ExitedWithCode(FAULT_EXIT_STATUS),
              "main thread gave up.*test_fault.cpp");
}

TEST(FaultDeathTest, UncaughtExceptionOnTheGuiThreadExitsWith101) {
  EXPECT_EXIT(
      {
        route_terminate_to_fault_handler();
        throw_past_every_catch();
      },
      ::testing::ExitedWithCode(FAULT_EXIT_STATUS), "nobody caught me");
}

}  // namespace
}  // namespace brightpass
