// Keyboard focus through the page's text inputs in a real offscreen window: Tab and Shift+Tab
// reach the window as focus messages, the page answers with a focus move, and the move follows
// the tree's order and passes over hidden rows. Also the screen's wiring of its view into App.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "main/app.hpp"
#include "main/main_window.hpp"
#include "main/overloaded.hpp"
#include "main/settings.hpp"
#include "main/status_channel.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/main_page_screen.hpp"
#include "pages/main_page/main_page_view.hpp"
#include "pages/main_page/page_effects.hpp"

namespace {

using namespace brightpass;

// A page whose update handles only what these tests need: the two focus messages and the two
// choices that show or hide rows.
class FocusPage final : public Page {
 public:
  FocusPage(StatusSender sender, MessageSink sink) : state_(std::move(sender)), view_(std::move(sink), Settings{}) {}

  PageUpdate update(const AppMessage& message) override {
    const Command command = std::visit(
        overloaded{
            [](const FocusNext&) { return Command::FocusNext; },
            [](const FocusPrevious&) { return Command::FocusPrevious; },
            [this](const PageMessage& m) {
              if (auto* security = std::get_if<WifiSecurityUpdated>(&m)) state_.wifi_security = security->value;
              if (auto* proxy = std::get_if<ProxyConnectionTypeUpdated>(&m)) state_.proxy_connection_type = proxy->value;
              return Command::None;
            },
        },
        message);
    return PageUpdate{command, nullptr};
  }
  QWidget* view() override {
    view_.render(state_);
    return &view_;
  }

 private:
  MainPage state_;
  MainPageView view_;
};

// Effects that must not happen in these tests.
class NoEffects final : public PageEffects {
 public:
  // QFAIL records the failure and returns from this function only. The code that asked for the box
  // carries on, and the running test is counted as failed.
  void show_error(std::string_view) override { QFAIL("unexpected error box"); }
  void show_notice(std::string_view, std::string_view) override { QFAIL("unexpected notice box"); }
  // The effects from here on do not fail a test. They give quiet answers: a question is declined,
  // a launch reports that nothing was launched, a new instance counts as started, and uploads and
  // faults are dropped.
  bool ask_question(std::string_view, std::string_view) override { return false; }
  std::expected<LaunchOutcome, std::string> launch_uri(const std::string&) override {
    return LaunchOutcome::NothingLaunched;
  }
  std::expected<void, std::string> start_new_instance() override { return {}; }
  void start_upload(UploadRequest) override {}
  void report_fault(std::string, std::source_location) override {}
};

// Names an input by its placeholder. qobject_cast gives null both for no focus and for a control
// of another type, so the two cases return the same marker.
QString focused_input() {
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  return edit ? edit->placeholderText() : QStringLiteral("<not an input>");
}

// Takes the first input with exactly this placeholder and does not check whether it is visible, so
// an input in a hidden row is found as well. The result is null when none matches.
QLineEdit* input(QWidget& root, const QString& placeholder) {
  for (QLineEdit* edit : root.findChildren<QLineEdit*>()) {
    if (edit->placeholderText() == placeholder) return edit;
  }
  return nullptr;
}

// Builds an App around the page the factory makes, with both ends of a new status channel, and
// shows its window. The caller owns the App and has to keep it while it uses the window or the
// page.
std::unique_ptr<App> open_app(const PageFactory& factory) {
  auto [sender, receiver] = make_status_channel();
  auto app = std::make_unique<App>(std::move(sender), std::move(receiver), factory);
  app->window().show();
  // This only asks for activation, which can come later. Tests that work with the focus therefore
  // wait with qWaitForWindowActive before they look at it.
  app->window().activateWindow();
  return app;
}

void press_tab(bool backwards) {
  QWidget* target = QApplication::focusWidget();
  // A failed QVERIFY leaves press_tab, not the test that called it. It keeps the key click from
  // going to a null widget.
  QVERIFY(target);
  if (backwards) {
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so the test sends that pair
    // and not Key_Tab with Shift.
    QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
  } else {
    QTest::keyClick(target, Qt::Key_Tab);
  }
}

}  // namespace

class MainPageViewFocusTest : public QObject {
  Q_OBJECT

 private slots:
  void tab_follows_the_tree_past_hidden_rows_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("fresh") << "None" << "Direct Internet connection"
                           << QStringList{"WI-FI SSID", "Service Email", "Service Password"};
    QTest::newRow("wep, manual proxy")
        << "WEP" << "Manual proxy configuration"
        << QStringList{"WI-FI SSID", "WI-FI Password", "Proxy address", "Proxy port", "Service Email",
                       "Service Password"};
    QTest::newRow("eap, automatic proxy")
        << "EAP" << "Automatic proxy configuration"
        << QStringList{"WI-FI SSID", "Account Identity", "Account Identity Password", "Auto Configuration URL",
                       "Service Email", "Service Password"};
  }
  void tab_follows_the_tree_past_hidden_rows() {
    QFETCH(QString, security);
    QFETCH(QString, proxy);
    QFETCH(QStringList, order);
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<FocusPage>(std::move(sender), std::move(sink));
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    // The rows appear after the window was built, as they do when the user picks.
    app->dispatch(PageMessage{WifiSecurityUpdated{security.toStdString()}});
    app->dispatch(PageMessage{ProxyConnectionTypeUpdated{proxy.toStdString()}});
    input(app->window(), order.front())->setFocus();
    QTRY_COMPARE(focused_input(), order.front());

    for (qsizetype step = 1; step <= order.size(); ++step) {
      press_tab(false);
      QCOMPARE(focused_input(), order[step % order.size()]);
    }
    for (qsizetype step = order.size() - 1; step >= 0; --step) {
      press_tab(true);
      QCOMPARE(focused_input(), order[step]);
    }
  }

  void a_focused_row_that_hides_lets_the_focus_go() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<FocusPage>(std::move(sender), std::move(sink));
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    app->dispatch(PageMessage{WifiSecurityUpdated{"PSK (WPA Or RSN)"}});
    input(app->window(), "WI-FI Password")->setFocus();
    QTRY_COMPARE(focused_input(), QString("WI-FI Password"));

    app->dispatch(PageMessage{WifiSecurityUpdated{"None"}});

    // Qt's own move, not a Tab press: it goes on to the next input still shown.
    QCOMPARE(focused_input(), QString("Service Email"));
  }

  void the_screen_shows_its_view_in_the_window() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<MainPageScreen>(std::move(sender), std::move(sink), Settings{},
                                              std::make_unique<NoEffects>());
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    auto* view = dynamic_cast<MainPageView*>(app->page().view());
    QVERIFY(view);
    QCOMPARE(view->window(), &app->window());
    QCOMPARE(app->page().view(), view);

    app->dispatch(PageMessage{StatusUpdated{"Writing to EEPROM"}});
    bool status_shown = false;
    for (QLabel* label : view->findChildren<QLabel*>()) status_shown |= label->text() == "Writing to EEPROM";
    QVERIFY(status_shown);

    input(*view, "WI-FI SSID")->setFocus();
    QTRY_COMPARE(focused_input(), QString("WI-FI SSID"));
    press_tab(false);
    QCOMPARE(focused_input(), QString("Service Email"));
    press_tab(true);
    QCOMPARE(focused_input(), QString("WI-FI SSID"));
  }

  // The page scrolls instead of holding the window to a minimum size.
  void the_window_with_the_page_has_no_minimum_size() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<MainPageScreen>(std::move(sender), std::move(sink), Settings{},
                                              std::make_unique<NoEffects>());
    });
    // Qt does not shrink a window below its minimum size. If the page imposed a minimum width of
    // 600, say, the window would stay 600 wide and never reach 300. No focus is involved, so the
    // test does not wait for activation.
    app->window().resize(300, 200);
    QTRY_COMPARE(app->window().size(), QSize(300, 200));
  }
};

// Makes a main function that creates the QApplication and runs the class. The class with Q_OBJECT
// is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(MainPageViewFocusTest)
#include "test_main_page_view_focus.moc"
