#include "main/fault_box.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace brightpass {

namespace {

// The application that shows boxes for other threads, from the end of its construction to the
// start of its destruction. Guarded by its mutex, which is also held while a box is posted to
// it, so that it cannot be destroyed between the check and the post.
struct BoxHost {
  std::mutex mutex;
  QCoreApplication* application = nullptr;
};

BoxHost& box_host() {
  static BoxHost host;
  return host;
}

void forget_application() {
  std::lock_guard lock(box_host().mutex);
  box_host().application = nullptr;
}

// Runs inside QCoreApplication's constructor, on the thread that will be the GUI thread.
void track_application() {
  {
    std::lock_guard lock(box_host().mutex);
    box_host().application = QCoreApplication::instance();
  }
  // Post routines run from QCoreApplication's destructor, before its posted events are dropped.
  qAddPostRoutine(forget_application);
}

Q_COREAPP_STARTUP_FUNCTION(track_application)

// On the GUI thread only.
void show_box_here(const QString& text) {
  if (QCoreApplication::closingDown() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
  // A path or a stack frame with angle brackets must not be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

class SignalWhenGone;

// For a fault on another thread: the window stays usable while the box is up (the box is owned
// by no window and blocks only the faulting thread). `guard` wakes that thread when the box is
// gone, closed by the user or removed as the app quits.
void show_box_for_other_thread(const QString& text, std::shared_ptr<SignalWhenGone> guard) {
  if (QCoreApplication::closingDown() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The guard lives as long as this connection, which ends with the box.
  QObject::connect(box, &QObject::destroyed, box, [guard = std::move(guard)] {});
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, box, [box] { delete box; });
  box->show();
}

// Wakes the faulting thread once the box has been closed, or once the posted call is dropped
// unrun (the application was destroyed first): in both cases the call object goes away.
class BoxDone {
 public:
  void signal() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
};

class SignalWhenGone {
 public:
  explicit SignalWhenGone(std::shared_ptr<BoxDone> done) : done_(std::move(done)) {}
  ~SignalWhenGone() { done_->signal(); }
  SignalWhenGone(const SignalWhenGone&) = delete;
  SignalWhenGone& operator=(const SignalWhenGone&) = delete;

 private:
  std::shared_ptr<BoxDone> done_;
};

}  // namespace

void show_fault_box(const std::string& report) {
  const QString text = QString::fromStdString(report);
  auto done = std::make_shared<BoxDone>();
  {
    std::unique_lock lock(box_host().mutex);
    QCoreApplication* application = box_host().application;
    if (application == nullptr) return;
    if (application->thread() == QThread::currentThread()) {
      lock.unlock();
      show_box_here(text);
      return;
    }
    // Not Qt::BlockingQueuedConnection: the wait must happen outside the lock, and must also end
    // when the application is destroyed with the call still queued.
    auto guard = std::make_shared<SignalWhenGone>(done);
    QMetaObject::invokeMethod(
        application, [text, guard] { show_box_for_other_thread(text, guard); }, Qt::QueuedConnection);
  }
  done->wait();
}

}  // namespace brightpass
