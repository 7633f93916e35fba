#include "platform/qt/message_box.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/qt/qt_text.hpp"

namespace brightpass {

namespace {

constexpr std::string_view NO_APPLICATION = "no application to show the box";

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

bool can_show_boxes() {
  return !QCoreApplication::closingDown() && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// On the GUI thread only. Owned by no window.
QMessageBox* new_box(MessageBoxForm form, const QString& title, const QString& text) {
  const auto [icon, buttons] = [form]() -> std::pair<QMessageBox::Icon, QMessageBox::StandardButtons> {
    switch (form) {
      case MessageBoxForm::Error:
        return {QMessageBox::Critical, QMessageBox::Ok};
      case MessageBoxForm::Notice:
        return {QMessageBox::Information, QMessageBox::Ok};
      case MessageBoxForm::Question:
        break;
    }
    return {QMessageBox::Information, QMessageBox::Yes | QMessageBox::No};
  }();
  auto* box = new QMessageBox(icon, title, text, buttons);
  // A path or a stack frame with angle brackets must not be read as markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

// The outcome of a box shown for another thread: the answer once the box has been closed,
// nothing when it went away unanswered, or when the posted call was dropped unrun (the
// application was destroyed first). In every case the waiting thread is woken.
class BoxOutcome {
 public:
  void finish(std::optional<bool> answer) {
    {
      std::lock_guard lock(mutex_);
      answer_ = answer;
      done_ = true;
    }
    changed_.notify_all();
  }
  std::optional<bool> wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::optional<bool> answer_;
};

// Finishes the outcome when the last copy goes away: with the box, or with the posted call.
class FinishWhenGone {
 public:
  explicit FinishWhenGone(std::shared_ptr<BoxOutcome> outcome) : outcome_(std::move(outcome)) {}
  ~FinishWhenGone() { outcome_->finish(answer); }
  FinishWhenGone(const FinishWhenGone&) = delete;
  FinishWhenGone& operator=(const FinishWhenGone&) = delete;

  std::optional<bool> answer;

 private:
  std::shared_ptr<BoxOutcome> outcome_;
};

// For a box asked for by another thread: the window stays usable while it is up (it is owned by
// no window and blocks only the asking thread). `guard` wakes that thread when the box is gone,
// closed by the user or removed as the app quits.
void show_box_for_other_thread(MessageBoxForm form, const QString& title, const QString& text,
                               std::shared_ptr<FinishWhenGone> guard) {
  if (!can_show_boxes()) return;
  QMessageBox* box = new_box(form, title, text);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, guard] { guard->answer = box->clickedButton() == box->button(QMessageBox::Yes); });
  // The guard lives as long as this connection, which ends with the box.
  QObject::connect(box, &QObject::destroyed, box, [guard = std::move(guard)] {});
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, box, [box] { delete box; });
  box->show();
}

}  // namespace

std::expected<bool, std::string> show_message_box(MessageBoxForm form, std::string_view title, std::string_view text) {
  const QString qt_title = to_qstring(title);
  const QString qt_text = to_qstring(text);
  auto outcome = std::make_shared<BoxOutcome>();
  {
    std::unique_lock lock(box_host().mutex);
    QCoreApplication* application = box_host().application;
    if (application == nullptr) return std::unexpected(std::string(NO_APPLICATION));
    if (application->thread() == QThread::currentThread()) {
      lock.unlock();
      if (!can_show_boxes()) return std::unexpected(std::string(NO_APPLICATION));
      std::unique_ptr<QMessageBox> box(new_box(form, qt_title, qt_text));
      return box->exec() == QMessageBox::Yes;
    }
    // Not Qt::BlockingQueuedConnection: the wait must happen outside the lock, and must also end
    // when the application is destroyed with the call still queued.
    auto guard = std::make_shared<FinishWhenGone>(outcome);
    QMetaObject::invokeMethod(
        application,
        [form, qt_title, qt_text, guard] { show_box_for_other_thread(form, qt_title, qt_text, guard); },
        Qt::QueuedConnection);
  }
  if (const std::optional<bool> answer = outcome->wait()) return *answer;
  return std::unexpected(std::string(NO_APPLICATION));
}

bool message_box_needs_application() { return true; }

}  // namespace brightpass
