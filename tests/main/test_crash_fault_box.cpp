// The crash report's error box, shown offscreen from the GUI thread and from worker threads.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <thread>

#include "main/fault_box.hpp"

namespace brightpass {
namespace {

// Stands in for the user: notes each error box as it appears and presses its OK button.
class BoxCloser : public QObject {
 public:
  // Values are copied while the box is on screen, so a test can compare them after the box has
  // been closed.
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format;
    bool has_parent;
    bool on_gui_thread;
    bool caller_returned;  // whether the faulting thread had already returned when it appeared
    bool blocks_the_window;  // an application-modal box would stop all input to the window
  };

  // The flag is not owned and must outlive the closer; without one, caller_returned is recorded as
  // false. A filter on the application object sees events of every object living in the GUI
  // thread, so the tests need no pointer to the box.
  explicit BoxCloser(const std::atomic<bool>* caller_returned = nullptr) : caller_returned_(caller_returned) {
    qApp->installEventFilter(this);
  }
  ~BoxCloser() override { qApp->removeEventFilter(this); }

  QList<Seen> seen;

 protected:
  // Matching on the title "Error" leaves other message boxes, such as the "Busy" one below, open.
  // Returning false lets the box still receive its own Show event.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(object);
    if (event->type() == QEvent::Show && box != nullptr && box->windowTitle() == QStringLiteral("Error")) {
      seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat(),
                   box->parent() != nullptr, box->thread() == qApp->thread(),
                   caller_returned_ != nullptr && caller_returned_->load(),
                   box->windowModality() != Qt::NonModal});
      // The click is queued so that it runs after the Show event has been handled, not in the
      // middle of it. With the box as context, Qt drops the call if the box is destroyed first.
      QMetaObject::invokeMethod(
          box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  const std::atomic<bool>* caller_returned_;
};

}  // namespace

class TestCrashFaultBox : public QObject {
  Q_OBJECT

 private slots:
  void gui_thread_shows_the_error_box_as_plain_text() {
    BoxCloser closer;
    // The tag would vanish from view if the text were taken as HTML, and the last two bytes are
    // one UTF-8 character, which a Latin-1 reading would turn into two.
    const std::string report = "A panic has occurred in application version 1.4.5. File <b>a.cpp</b> line no. 3\n"
                               " 0# std::vector<int>::at caf\xC3\xA9";

    show_fault_box(report);

    QCOMPARE(closer.seen.size(), 1);
    const auto& box = closer.seen.front();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QString::fromUtf8(report.c_str()));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.format, Qt::PlainText);
    QVERIFY(!box.has_parent);
  }

  void worker_waits_while_the_gui_thread_shows_its_box() {
    std::atomic<bool> returned = false;
    BoxCloser closer(&returned);

    std::thread worker([&] {
      show_fault_box("from a device worker");
      returned = true;
    });
    // This wait keeps running the GUI thread's events, which the box needs in order to appear and
    // be clicked. Joining first would block that thread while the worker waits for it.
    QTRY_VERIFY(returned.load());
    worker.join();

    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen.front().text, QStringLiteral("from a device worker"));
    QVERIFY(closer.seen.front().on_gui_thread);
    // The flag was sampled at the Show event, so false means the worker had not yet got past its
    // call when the box appeared.
    QVERIFY(!closer.seen.front().caller_returned);
    QVERIFY(!closer.seen.front().blocks_the_window);
  }

  void worker_box_opens_while_the_gui_thread_waits_in_a_modal_box() {
    std::atomic<bool> returned = false;
    BoxCloser closer(&returned);
    QMessageBox busy(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("waiting"), QMessageBox::Ok);
    std::thread worker;

    // The timer fires only once exec() below runs its event loop, so the worker starts while the
    // modal box is already open.
    QTimer::singleShot(0, &busy, [&] {
      worker = std::thread([&] {
        show_fault_box("from the update installer");
        returned = true;
        // Nothing clicks the "Busy" box, so exec() ends only through this call, made after the
        // error box has been answered. It is queued because widgets may be touched only from the
        // GUI thread.
        QMetaObject::invokeMethod(&busy, [&busy] { busy.accept(); }, Qt::QueuedConnection);
      });
    });
    busy.exec();
    worker.join();

    QVERIFY(returned.load());
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen.front().text, QStringLiteral("from the update installer"));
  }

  void boxes_of_two_workers_are_each_shown() {
    BoxCloser closer;
    std::atomic<int> returned = 0;
    std::thread first([&] {
      show_fault_box("first");
      ++returned;
    });
    std::thread second([&] {
      show_fault_box("second");
      ++returned;
    });
    QTRY_COMPARE(returned.load(), 2);
    first.join();
    second.join();
    QStringList texts;
    for (const auto& box : closer.seen) texts.append(box.text);
    // The two threads may reach the GUI in either order, so the texts are sorted before comparing.
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  }
};

}  // namespace brightpass

QTEST_MAIN(brightpass::TestCrashFaultBox)
#include "test_crash_fault_box.moc"
