// A small program that faults on purpose, for the tests that watch a whole process report a
// crash: crash_driver <mode> <ticket service base address>. It installs the crash reporter as
// the app does, with the ticketing settings pointing at the given address, and stands in for
// the user by pressing OK on each error box (noting the box on standard output), or, in the mode
// window-closed-over-worker-box, by closing the app's window while the box is open. It first
// says whether boxes need the application (Qt's do; the system's own, on Windows, do not).
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/fault_box.hpp"
#include "app/main_window.hpp"
#include "base/detached_thread.hpp"
#include "base/fault.hpp"
#include "box_watcher.hpp"
#include "functions/crash_reports/crash_reporter.hpp"
#include "platform/qt/message_box.hpp"
#include "thread_end.hpp"

namespace {

using namespace brightpass;

// The secret the tests look for in every output.
constexpr const char* SECRET = "Dr1ver!Secret#Never$Shown";

// In one write: the system's boxes are watched from a thread of their own.
void say(const std::string& line) {
  const std::string whole = line + '\n';
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

// Backslashes are escaped too: a Windows path in a stack trace holds "\n" of its own.
std::string one_line(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

void note(const testing::SeenBox& box) {
  say("box: title=" + box.title + (box.icon == "error" ? " icon=critical" : " icon=other") +
      (box.buttons == "ok" ? " buttons=ok" : " buttons=other") + (box.owned ? " parent=some" : " parent=none"));
  say("box text: " + one_line(box.text));
}

// The stand-in for the user; one at a time.
std::unique_ptr<testing::BoxWatcher> watcher;

void press_ok_on_every_box() {
  watcher = std::make_unique<testing::BoxWatcher>([](const testing::SeenBox& box) {
    note(box);
    return testing::BoxAnswer::Ok;
  });
}

// Set by a worker's fault once the crash reporter has passed it on.
std::promise<void> worker_fault_passed_on;
// That worker, which ends once the fault has passed.
testing::ThreadEnd faulted_worker_end;
// Set when a worker's report is about to ask for its box.
std::promise<void> worker_box_asked;

// The handler the crash reporter replaces: the default one, plus a note when a worker's fault
// has come through.
void previous_handler(const Fault& fault) {
  default_fault_handler(fault);
  if (!on_gui_thread()) {
    faulted_worker_end.note_this_thread();
    worker_fault_passed_on.set_value();
  }
}

// Boxes seen and left open.
std::atomic<int> open_boxes = 0;

// Stands in for the user who closes the main window while a worker's error box is still open,
// and ends as the app's own main() does.
void close_window_on_box(QWidget* window) {
  watcher = std::make_unique<testing::BoxWatcher>([window](const testing::SeenBox&) {
    ++open_boxes;
    say("box: left open");
    QMetaObject::invokeMethod(
        window,
        [window] {
          say("window closed with boxes open: " + std::to_string(open_boxes.load()));
          window->close();
        },
        Qt::QueuedConnection);
    return testing::BoxAnswer::LeaveOpen;
  });
}

[[noreturn]] void close_window_over_worker_box(int argc, char** argv) {
  QApplication application(argc, argv);
  MainWindow window([](AppMessage) {});
  close_window_on_box(&window);
  window.show();
  QTimer::singleShot(0, &window, [] { spawn_detached([] { panic("fault in a device worker"); }); });
  const int status = application.exec() == 0 ? 0 : 1;
  say("event loop ended");
  std::fflush(nullptr);
  std::_Exit(status);
}

// The app ends with _Exit while workers may still be running (main.cpp). A plain return runs the
// exit handlers beside the worker that is still ending its fault, and under the sanitizers their
// leak check and the worker's stack printing can then wait on each other for ever.
[[noreturn]] void end_as_the_app_does(int status) {
  faulted_worker_end.wait();
  std::fflush(nullptr);
  std::_Exit(status);
}

[[gnu::noinline]] void fault_on_gui_thread() { panic("fault on the GUI thread"); }

int run_with_window(int argc, char** argv, const std::string& mode) {
  QApplication application(argc, argv);
  press_ok_on_every_box();
  QPushButton window(QStringLiteral("Save"));
  window.show();

  if (mode == "gui-thread") {
    QTimer::singleShot(0, &window, [] { fault_on_gui_thread(); });
  } else if (mode == "gui-thread-exception") {
    throw std::runtime_error("unhandled on the GUI thread");
  } else if (mode == "worker" || mode == "worker-exception") {
    QTimer::singleShot(0, &window, [mode] {
      spawn_detached([mode] {
        if (mode == "worker") panic("fault in a device worker");
        throw std::runtime_error("unhandled in the update installer");
      });
    });
    // Once the worker's fault has been reported and passed on, the window must still be there
    // and its event loop running.
    std::thread([&window] {
      worker_fault_passed_on.get_future().wait();
      QMetaObject::invokeMethod(&window, [&window] {
        say(window.isVisible() ? "window still open" : "window gone");
        QApplication::exit(0);
      }, Qt::QueuedConnection);
    }).detach();
  } else {
    say("unknown mode " + mode);
    return 2;
  }
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const std::string base_url = argv[2];

  say(std::string("boxes need the application: ") + (message_box_needs_application() ? "yes" : "no"));
  // Without the application only the system's own boxes can come: watched from the start.
  if (!message_box_needs_application() &&
      (mode == "before-gui" || mode == "after-gui" || mode == "gui-ends-while-box-pending")) {
    press_ok_on_every_box();
  }
  route_terminate_to_fault_handler();
  install_fault_handler(previous_handler);
  Settings settings;
  settings.autotask_base_url = base_url + "/atservicesrest/v1.0";
  settings.autotask_user_name = "api@example.com";
  settings.autotask_secret = SECRET;
  settings.autotask_integration_code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0";
  ShowReport show = show_fault_box;
  if (mode == "gui-ends-while-box-pending") {
    show = [](const std::string& report) {
      worker_box_asked.set_value();
      show_fault_box(report);
    };
  }
  install_crash_reporter(crash_reporter_config(settings, show));

  if (mode == "before-gui") panic("fault before the window");
  if (mode == "after-gui") {
    {
      int no_argc = 1;
      QApplication application(no_argc, argv);
    }
    spawn_detached([] { panic("fault after the window"); });
    worker_fault_passed_on.get_future().wait();
    say("ended after the fault");
    end_as_the_app_does(0);
  }
  if (mode == "window-closed-over-worker-box") close_window_over_worker_box(argc, argv);
  if (mode == "gui-ends-while-box-pending") {
    // The GUI thread never runs its loop again: the application goes away with the worker's box
    // still queued (or before it is queued), and the worker must not wait for it for ever.
    {
      int no_argc = 1;
      QApplication application(no_argc, argv);
      spawn_detached([] { panic("fault while the window closes"); });
      worker_box_asked.get_future().wait();
    }
    worker_fault_passed_on.get_future().wait();
    say("ended after the fault");
    end_as_the_app_does(0);
  }
  return run_with_window(argc, argv, mode);
}
