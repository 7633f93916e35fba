// Preloaded (LD_PRELOAD) into the app or the bare window by the start-up benchmark; never linked
// into either. When the first window's first frame has been painted and handed to the display, it
// writes "frame <monotonic ns>" to the file descriptor named by BRIGHTPASS_FIRST_FRAME_FD and
// ends the process, so the benchmark times exec to first frame with the program left unchanged.
// Threads: GUI thread (Qt calls the start-up routine from the QApplication constructor).
#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstFrame final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      seen_ = true;
      // A window is painted and flushed to the display in one go; this runs right after.
      QTimer::singleShot(0, [] { report_and_end(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void report_and_end() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd_text = std::getenv("BRIGHTPASS_FIRST_FRAME_FD");
    const int fd = fd_text != nullptr ? std::atoi(fd_text) : 2;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "frame %lld\n",
                                     static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    if (write(fd, line, static_cast<size_t>(length)) < 0) _exit(3);
    _exit(0);
  }

  bool seen_ = false;
};

void install() { QCoreApplication::instance()->installEventFilter(new FirstFrame); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
