// The shell in a real (offscreen) window: title and size, the Tab key turned into focus
// messages, the status stream, and messages that arrive while another is being handled.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "app/app.hpp"
#include "app/main_window.hpp"

using namespace brightpass;

namespace {

// A page with three text inputs and a text area that keeps Tab for itself. It records every
// message and answers the focus messages the way the real page does.
class RecordingPage final : public Page {
 public:
  explicit RecordingPage(StatusSender sender) : sender_(std::move(sender)), root_(new QWidget) {
    auto* layout = new QVBoxLayout(root_.get());
    for (const char* name : {"first", "second", "third"}) {
      auto* input = new QLineEdit;
      input->setObjectName(name);
      layout->addWidget(input);
    }
    auto* area = new QTextEdit;
    area->setObjectName("area");
    area->setTabChangesFocus(false);
    layout->addWidget(area);
  }

  PageUpdate update(const AppMessage& message) override {
    messages.push_back(debug_string(message));
    if (on_update) {
      auto hook = std::move(on_update);
      hook();
    }
    if (std::holds_alternative<FocusNext>(message)) return {Command::FocusNext, nullptr};
    if (std::holds_alternative<FocusPrevious>(message)) return {Command::FocusPrevious, nullptr};
    return {};
  }
  QWidget* view() override { return root_.get(); }

  QWidget* child(const char* name) { return root_->findChild<QWidget*>(name); }

  std::vector<std::string> messages;
  std::function<void()> on_update;
  StatusSender sender_;

 private:
  std::unique_ptr<QWidget> root_;
};

struct Shell {
  Shell() {
    auto [sender, receiver] = make_status_channel();
    outside = sender;
    app = std::make_unique<App>(std::move(sender), std::move(receiver), [this](StatusSender s, MessageSink) {
      auto p = std::make_unique<RecordingPage>(std::move(s));
      page = p.get();
      return p;
    });
    app->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&app->window()));
  }
  std::optional<StatusSender> outside;
  std::unique_ptr<App> app;
  RecordingPage* page = nullptr;
};

}  // namespace

class TestApp : public QObject {
  Q_OBJECT

 private slots:
  void window_has_its_title_and_size() {
    Shell shell;
    QCOMPARE(shell.app->window().windowTitle(), QStringLiteral("Talvor Brightpass Configuration App"));
    QCOMPARE(shell.app->window().size(), QSize(1024, 768));
  }

  void window_has_no_minimum_size() {
    Shell shell;
    shell.app->window().resize(300, 200);
    QTRY_COMPARE(shell.app->window().size(), QSize(300, 200));
  }

  void tab_keys_become_focus_messages_and_move_the_focus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused_after");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "FocusNext" << "third";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "FocusPrevious" << "first";
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "FocusNext" << "third";
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                    << "FocusPrevious" << "first";
  }

  void tab_keys_become_focus_messages_and_move_the_focus() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, message);
    QFETCH(QString, focused_after);
    Shell shell;
    QWidget* second = shell.page->child("second");
    second->setFocus();
    QTRY_VERIFY(second->hasFocus());

    QTest::keyPress(second, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shell.page->messages, std::vector<std::string>{message.toStdString()});
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused_after);

    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shell.page->messages.size(), size_t{1});  // a release maps to nothing
  }

  void tab_taken_by_a_widget_is_no_focus_message() {
    Shell shell;
    QWidget* area = shell.page->child("area");
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    QTest::keyClick(area, Qt::Key_Tab);
    QVERIFY(shell.page->messages.empty());
    QVERIFY(area->hasFocus());
  }

  void texts_sent_before_the_window_arrive_once_in_order() {
    auto [sender, receiver] = make_status_channel();
    StatusSender installer = sender;  // like the update installer, started before the window
    installer.send(StatusNote{"one"});
    installer.send(StatusNote{"two"});
    RecordingPage* page = nullptr;
    App app(std::move(sender), std::move(receiver), [&](StatusSender s, MessageSink) {
      auto p = std::make_unique<RecordingPage>(std::move(s));
      page = p.get();
      return p;
    });
    for (int i = 0; i < 5; ++i) app.start_status_stream();  // asked for again and again
    installer.send(StatusNote{"three"});
    QTRY_COMPARE(page->messages.size(), size_t{3});
    QCOMPARE(page->messages, (std::vector<std::string>{"MainPage(StatusUpdated(StatusNote(\"one\")))",
                                                       "MainPage(StatusUpdated(StatusNote(\"two\")))",
                                                       "MainPage(StatusUpdated(StatusNote(\"three\")))"}));
    QVERIFY(app.status_stream_running());
  }

  void a_message_arriving_during_handling_waits_for_its_turn() {
    Shell shell;
    // While the first message is being handled (as if a message box were open), a status text
    // arrives through the event loop and a widget sends a message of its own.
    shell.page->on_update = [&] {
      shell.outside->send(StatusNote{"arrived meanwhile"});
      QTRY_COMPARE(shell.app->waiting_messages(), size_t{1});  // spins the event loop as a modal box does
      shell.app->dispatch(PageMessage{SaveButtonPressed{}});
      QCOMPARE(shell.page->messages.size(), size_t{1});
    };
    shell.app->dispatch(PageMessage{ClearButtonPressed{}});
    QTRY_COMPARE(shell.page->messages.size(), size_t{3});
    QCOMPARE(shell.page->messages,
             (std::vector<std::string>{"MainPage(ClearButtonPressed)",
                                       "MainPage(StatusUpdated(StatusNote(\"arrived meanwhile\")))",
                                       "MainPage(SaveButtonPressed)"}));
  }
};

QTEST_MAIN(TestApp)
#include "test_app.moc"
