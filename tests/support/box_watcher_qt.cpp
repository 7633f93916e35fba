/*
 * An event filter on the whole application catches a QMessageBox as it is shown, describes it in a
 * SeenBox and asks the test's callback for an answer. The answer is turned into a button, whose
 * click is queued so that it arrives after the show event has been handled. The other half owns a
 * QApplication and runs a test's work on a second thread while an event loop on the calling thread
 * keeps boxes and queued clicks going.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <thread>

#include "box_watcher.hpp"

namespace brightpass::testing {

namespace {

SeenBox seen(const QMessageBox& box) {
  SeenBox s;
  s.title = box.windowTitle().toStdString();
  s.text = box.text().toStdString();
  s.icon = box.icon() == QMessageBox::Critical ? "error" : box.icon() == QMessageBox::Information ? "information" : "other";
  // The whole set of buttons is compared, so Ok together with Cancel counts as "other".
  s.buttons = box.standardButtons() == QMessageBox::Ok                        ? "ok"
              : box.standardButtons() == (QMessageBox::Yes | QMessageBox::No) ? "yes-no"
                                                                              : "other";
  s.owned = box.parentWidget() != nullptr;
  s.plain_text = box.textFormat() == Qt::PlainText;
  s.holds_other_windows = box.windowModality() != Qt::NonModal;
  return s;
}

QMessageBox::StandardButton button_for(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok:
      return QMessageBox::Ok;
    case BoxAnswer::Yes:
      return QMessageBox::Yes;
    case BoxAnswer::No:
      return QMessageBox::No;
    case BoxAnswer::LeaveOpen:
      break;
  }
  return QMessageBox::NoButton;
}

}  // namespace

struct BoxWatcher::Impl : QObject {
  std::function<BoxAnswer(const SeenBox&)> on_box;

  // Returns false on every path, so the watched events still reach their objects. The callback
  // runs inside the show event and holds up the box until it returns.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(object);
    if (event->type() != QEvent::Show || box == nullptr) return false;
    const QMessageBox::StandardButton button = button_for(on_box(seen(*box)));
    if (button != QMessageBox::NoButton) {
      // Once the box is up and running its own loop, as a person's click would come.
      QMetaObject::invokeMethod(
          box, [box, button] { if (QAbstractButton* b = box->button(button)) b->click(); }, Qt::QueuedConnection);
    }
    return false;
  }
};

BoxWatcher::BoxWatcher(std::function<BoxAnswer(const SeenBox&)> on_box) : impl_(std::make_unique<Impl>()) {
  impl_->on_box = std::move(on_box);
  qApp->installEventFilter(impl_.get());
}

BoxWatcher::~BoxWatcher() {
  // The application may have been destroyed before the watcher, and then qApp is null.
  if (qApp) qApp->removeEventFilter(impl_.get());
}

// QApplication keeps references to argc and argv, so they are declared before it and outlive it.
struct ApplicationForBoxes::Impl {
  int argc = 1;
  char name[16] = "box-test";
  char* argv[2] = {name, nullptr};
  QApplication application{argc, argv};
};

ApplicationForBoxes::ApplicationForBoxes() {
  // Qt reads the platform when the application is constructed, so it is set first. A value already
  // in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", BRIGHTPASS_TEST_QT_PLATFORM);
  impl_ = std::make_unique<Impl>();
}

ApplicationForBoxes::~ApplicationForBoxes() = default;

void ApplicationForBoxes::run_on_other_thread(const std::function<void()>& work) {
  QEventLoop loop;
  std::thread worker([&] {
    work();
    // Queued: delivered once the loop runs, even if the work ends before it starts.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  // Runs until the worker's queued quit. The join then makes sure the thread has ended before the
  // loop it refers to is destroyed.
  loop.exec();
  worker.join();
}

}  // namespace brightpass::testing
