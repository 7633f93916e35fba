// Start-up to the first painted frame and peak memory (VmHWM), of the app's window or of a bare Qt
// window holding the same number of plain widgets, one process per measurement:
//   brightpass_startup_bench app        prints  app <ms> <peak kB> <widgets>
//   brightpass_startup_bench bare N     prints  bare <ms> <peak kB> <N>
// tools/startup_bench.sh runs both and prints the ratios. No update service is configured: the
// app's start-up here is the toolkit, the theme, App with its page and the first paint.
// Threads: single-threaded command-line tool (the app's status-stream thread aside).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "main/app.hpp"
#include "main/main_window.hpp"
#include "main/settings.hpp"
#include "main/status_channel.hpp"
#include "main/theme.hpp"
#include "pages/main_page/main_page_screen.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Stops the loop at the window's first paint and notes when it came.
class FirstPaint final : public QObject {
 public:
  explicit FirstPaint(Clock::time_point start) : start_(start) {}
  double milliseconds() const { return milliseconds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && milliseconds_ < 0) {
      milliseconds_ = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Clock::time_point start_;
  double milliseconds_ = -1;
};

long peak_kilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int run_app(int argc, char** argv, Clock::time_point start) {
  using namespace brightpass;
  QApplication application(argc, argv);
  apply_theme(application);
  Settings settings;
  settings.support_website_url = "https://talvor.example/support";
  settings.support_email_address = "support@talvor.example";
  auto [sender, receiver] = make_status_channel();
  App app(std::move(sender), std::move(receiver), [&](StatusSender page_sender, MessageSink sink) {
    return make_main_page_screen(std::move(page_sender), std::move(sink), settings, {});
  });
  FirstPaint first_paint(start);
  app.window().installEventFilter(&first_paint);
  app.window().show();
  application.exec();
  const auto widgets = app.window().findChildren<QWidget*>().size() + 1;
  std::printf("app %.1f %ld %lld\n", first_paint.milliseconds(), peak_kilobytes(), static_cast<long long>(widgets));
  return 0;
}

int run_bare(int argc, char** argv, Clock::time_point start, int widgets) {
  QApplication application(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  for (int i = 1; i < widgets; ++i) layout->addWidget(new QLabel(QString::number(i)));
  window.resize(1024, 768);
  FirstPaint first_paint(start);
  window.installEventFilter(&first_paint);
  window.show();
  application.exec();
  std::printf("bare %.1f %ld %d\n", first_paint.milliseconds(), peak_kilobytes(), widgets);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "app") return run_app(argc, argv, start);
  if (mode == "bare" && argc > 2) return run_bare(argc, argv, start, std::atoi(argv[2]));
  std::fprintf(stderr, "usage: %s app | bare WIDGETS\n", argv[0]);
  return 2;
}
