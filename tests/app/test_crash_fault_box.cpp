// The crash report's error box, shown from the GUI thread and from worker threads, answered as a
// person would.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/fault_box.hpp"
#include "box_watcher.hpp"

namespace brightpass {
namespace {

// Stands in for the user: notes each error box as it appears and presses its OK button.
class BoxCloser {
 public:
  struct Seen {
    testing::SeenBox box;
    bool caller_returned;  // whether the faulting thread had already returned when it appeared
  };

  explicit BoxCloser(const std::atomic<bool>* caller_returned = nullptr)
      : watcher_([this, caller_returned](const testing::SeenBox& box) {
          if (box.title != "Error") return testing::BoxAnswer::LeaveOpen;
          std::lock_guard lock(mutex_);
          seen_.push_back({box, caller_returned != nullptr && caller_returned->load()});
          return testing::BoxAnswer::Ok;
        }) {}

  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
  testing::BoxWatcher watcher_;
};

}  // namespace

class TestCrashFaultBox : public QObject {
  Q_OBJECT

 private slots:
  void gui_thread_shows_the_error_box_as_plain_text() {
    BoxCloser closer;
    const std::string report = "A panic has occurred in application version 1.4.5. File <b>a.cpp</b> line no. 3\n"
                               " 0# std::vector<int>::at caf\xC3\xA9";

    show_fault_box(report);

    const auto seen = closer.seen();
    QCOMPARE(seen.size(), std::size_t{1});
    const testing::SeenBox& box = seen.front().box;
    QCOMPARE(box.title, std::string("Error"));
    QCOMPARE(box.text, report);
    QCOMPARE(box.icon, std::string("error"));
    QCOMPARE(box.buttons, std::string("ok"));
    QVERIFY(box.plain_text);
    QVERIFY(!box.owned);
  }

  // The worker waits until its box is closed, while the window stays usable.
  void worker_waits_until_its_box_is_closed() {
    QWidget window;
    window.show();
    std::atomic<bool> returned = false;
    BoxCloser closer(&returned);

    std::thread worker([&] {
      show_fault_box("from a device worker");
      returned = true;
    });
    QTRY_VERIFY(returned.load());
    worker.join();

    const auto seen = closer.seen();
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen.front().box.text, std::string("from a device worker"));
    QVERIFY(!seen.front().caller_returned);
    QVERIFY(!seen.front().box.holds_other_windows);
  }

  void worker_box_opens_while_the_gui_thread_waits_in_a_modal_box() {
    std::atomic<bool> returned = false;
    BoxCloser closer(&returned);
    QMessageBox busy(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("waiting"), QMessageBox::Ok);
    std::thread worker;

    QTimer::singleShot(0, &busy, [&] {
      worker = std::thread([&] {
        show_fault_box("from the update installer");
        returned = true;
        QMetaObject::invokeMethod(&busy, [&busy] { busy.accept(); }, Qt::QueuedConnection);
      });
    });
    busy.exec();
    worker.join();

    QVERIFY(returned.load());
    const auto seen = closer.seen();
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen.front().box.text, std::string("from the update installer"));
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
    std::vector<std::string> texts;
    for (const auto& seen : closer.seen()) texts.push_back(seen.box.text);
    std::sort(texts.begin(), texts.end());
    QCOMPARE(texts, (std::vector<std::string>{"first", "second"}));
  }
};

}  // namespace brightpass

QTEST_MAIN(brightpass::TestCrashFaultBox)
#include "test_crash_fault_box.moc"
