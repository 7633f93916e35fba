// The page from the keyboard and through the accessibility interface, in a real offscreen
// window: Tab and Shift+Tab reach the window as focus messages, the page answers with a focus
// move, and the move goes through every control in reading order, passing over hidden rows; keys
// work each control; each control has the name a screen reader reads. Also the screen's wiring of
// its view into App, and the status line kept in sight.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "app/app.hpp"
#include "app/main_window.hpp"
#include "base/overloaded.hpp"
#include "base/settings.hpp"
#include "base/status_channel.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/page_effects.hpp"
#include "pages/main_page/qt/main_page_screen.hpp"
#include "pages/main_page/qt/main_page_view.hpp"

namespace {

using namespace brightpass;

Settings support_settings() {
  Settings settings;
  settings.support_website_url = "https://help.example/brightpass";
  settings.support_email_address = "help@help.example";
  return settings;
}

// A page whose update handles only what these tests need: the two focus messages and the two
// choices that show or hide rows. It records the page messages it gets.
class FocusPage final : public Page {
 public:
  FocusPage(StatusSender sender, MessageSink sink, const Settings& settings = Settings{})
      : state_(std::move(sender)), view_(std::move(sink), settings) {}

  std::vector<std::string> messages;

  PageUpdate update(const AppMessage& message) override {
    if (std::holds_alternative<PageMessage>(message)) messages.push_back(debug_string(message));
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
  void show_error(std::string_view) override { QFAIL("unexpected error box"); }
  void show_notice(std::string_view, std::string_view) override { QFAIL("unexpected notice box"); }
  bool ask_question(std::string_view, std::string_view) override { return false; }
  std::expected<LaunchOutcome, std::string> launch_uri(const std::string&) override {
    return LaunchOutcome::NothingLaunched;
  }
  std::expected<void, std::string> start_new_instance() override { return {}; }
  void start_upload(UploadRequest) override {}
  void report_fault(std::string, std::source_location) override {}
};

// What a screen reader says the focused control is: its accessible name.
QString focused_name() {
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) return QStringLiteral("<nothing focused>");
  return QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
}

QString focused_input() {
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  return edit ? edit->placeholderText() : QStringLiteral("<not an input>");
}

QLineEdit* input(QWidget& root, const QString& placeholder) {
  for (QLineEdit* edit : root.findChildren<QLineEdit*>()) {
    if (edit->placeholderText() == placeholder) return edit;
  }
  return nullptr;
}

const QString SECURITY_QUESTION = "Please select the required WI-FI network security method.";
const QString EAP_METHOD_QUESTION = "Please select the EAP method.";
const QString EAP_AUTH_QUESTION = "Please select the EAP Phase 2 Authentication method.";
const QString EAP_CHECK_QUESTION = "Please select if a server side certificate check is required.";
const QString PROXY_QUESTION = "Please select the required Proxy Connection Type.";
const QString PEAP_QUESTION =
    "Is the PEAP identity and password the same as the Chromebook enrolment service account and password?";
const QString SSO_QUESTION = "This domain uses ADFS for Single Sign On access.";
const QString KEEP_QUESTION = "Flash multiple Brightpass USB devices with this configuration.";

// The control a screen reader calls `name`.
QWidget* control(QWidget& root, const QString& name) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) &&
        QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name) == name) {
      return widget;
    }
  }
  return nullptr;
}

std::unique_ptr<App> open_app(const PageFactory& factory) {
  auto [sender, receiver] = make_status_channel();
  auto app = std::make_unique<App>(std::move(sender), std::move(receiver), factory);
  app->window().show();
  app->window().activateWindow();
  return app;
}

void press_tab(bool backwards) {
  QWidget* target = QApplication::focusWidget();
  QVERIFY(target);
  if (backwards) {
    QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
  } else {
    QTest::keyClick(target, Qt::Key_Tab);
  }
}

}  // namespace

class MainPageViewFocusTest : public QObject {
  Q_OBJECT

 private slots:
  void tab_goes_through_every_control_in_reading_order_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QStringList>("order");
    const QStringList links{"https://help.example/brightpass", "help@help.example"};
    const QStringList enrolment{"Service Email", SSO_QUESTION, "Service Password", KEEP_QUESTION, "Save", "Clear"};
    QTest::newRow("fresh") << "None" << "Direct Internet connection"
                           << links + QStringList{"WI-FI SSID", SECURITY_QUESTION, PROXY_QUESTION} + enrolment;
    QTest::newRow("wep, manual proxy")
        << "WEP" << "Manual proxy configuration"
        << links + QStringList{"WI-FI SSID", SECURITY_QUESTION, "WI-FI Password", PROXY_QUESTION, "Proxy address",
                               "Proxy port"} +
               enrolment;
    QTest::newRow("eap, automatic proxy")
        << "EAP" << "Automatic proxy configuration"
        << links + QStringList{"WI-FI SSID", SECURITY_QUESTION, EAP_METHOD_QUESTION, EAP_AUTH_QUESTION,
                               EAP_CHECK_QUESTION, "Account Identity", "Account Identity Password", PEAP_QUESTION,
                               PROXY_QUESTION, "Auto Configuration URL"} +
               enrolment;
  }
  void tab_goes_through_every_control_in_reading_order() {
    QFETCH(QString, security);
    QFETCH(QString, proxy);
    QFETCH(QStringList, order);
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<FocusPage>(std::move(sender), std::move(sink), support_settings());
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    // The rows appear after the window was built, as they do when the user picks.
    app->dispatch(PageMessage{WifiSecurityUpdated{security.toStdString()}});
    app->dispatch(PageMessage{ProxyConnectionTypeUpdated{proxy.toStdString()}});
    QWidget* first = control(app->window(), order.front());
    QVERIFY2(first, qPrintable(order.front()));
    first->setFocus();
    QTRY_COMPARE(focused_name(), order.front());

    for (qsizetype step = 1; step <= order.size(); ++step) {
      press_tab(false);
      QCOMPARE(focused_name(), order[step % order.size()]);
    }
    for (qsizetype step = order.size() - 1; step >= 0; --step) {
      press_tab(true);
      QCOMPARE(focused_name(), order[step]);
    }
  }

  // The form, not the support links before it, has the focus when the window opens.
  void the_first_input_has_the_focus_at_start() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<FocusPage>(std::move(sender), std::move(sink), support_settings());
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    QTRY_COMPARE(focused_name(), QString("WI-FI SSID"));
  }

  void keys_work_every_kind_of_control_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("arrow down in a list") << SECURITY_QUESTION << QList<int>{Qt::Key_Down}
                                          << QStringList{"MainPage(WifiSecurityUpdated(\"WEP\"))"};
    QTest::newRow("arrows in a list") << PROXY_QUESTION << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                      << QStringList{"MainPage(ProxyConnectionTypeUpdated(\"Automatic proxy configuration\"))",
                                                     "MainPage(ProxyConnectionTypeUpdated(\"Web proxy auto-discovery\"))",
                                                     "MainPage(ProxyConnectionTypeUpdated(\"Automatic proxy configuration\"))"};
    QTest::newRow("space and enter on a check box")
        << SSO_QUESTION << QList<int>{Qt::Key_Space, Qt::Key_Return}
        << QStringList{"MainPage(SSOToggled(true))", "MainPage(SSOToggled(true))"};
    QTest::newRow("space and enter on a button") << "Clear" << QList<int>{Qt::Key_Space, Qt::Key_Enter}
                                                 << QStringList{"MainPage(ClearButtonPressed)", "MainPage(ClearButtonPressed)"};
    QTest::newRow("enter on a link") << "help@help.example" << QList<int>{Qt::Key_Return}
                                     << QStringList{"MainPage(EmailSupportButtonPressed)"};
  }
  void keys_work_every_kind_of_control() {
    QFETCH(QString, name);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, sent);
    FocusPage* page = nullptr;
    auto app = open_app([&page](StatusSender sender, MessageSink sink) {
      auto made = std::make_unique<FocusPage>(std::move(sender), std::move(sink), support_settings());
      page = made.get();
      return made;
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    // Reached from the keyboard, as a user without a mouse does.
    for (int presses = 0; focused_name() != name; ++presses) {
      QVERIFY2(presses < 40, qPrintable("Tab never reaches " + name));
      press_tab(false);
    }
    for (int key : keys) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QStringList got;
    for (const std::string& message : page->messages) {
      if (message.find("Updated(") != std::string::npos || message.find("Toggled") != std::string::npos ||
          message.find("Pressed") != std::string::npos) {
        got << QString::fromStdString(message);
      }
    }
    QCOMPARE(got, sent);
  }

  // What a screen reader reads: each list by its question with its entry as value, each check box
  // by its question, and the status line by its current text, announced on every change.
  void screen_readers_read_the_questions_and_the_status() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<MainPageScreen>(std::move(sender), std::move(sink), Settings{},
                                              std::make_unique<NoEffects>());
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    app->dispatch(PageMessage{WifiSecurityUpdated{"EAP"}});
    struct Expected {
      QString question;
      QString value;
    };
    const Expected lists[] = {{SECURITY_QUESTION, "EAP"},
                              {EAP_METHOD_QUESTION, "PEAP"},
                              {EAP_AUTH_QUESTION, "Automatic"},
                              {EAP_CHECK_QUESTION, "Default - Check Server"},
                              {PROXY_QUESTION, "Direct Internet connection"}};
    QList<QComboBox*> shown_lists;
    for (QComboBox* list : app->window().findChildren<QComboBox*>()) {
      if (list->isVisible()) shown_lists << list;
    }
    QCOMPARE(shown_lists.size(), qsizetype(std::size(lists)));
    for (const Expected& expected : lists) {
      QAccessibleInterface* list = nullptr;
      for (QComboBox* candidate : shown_lists) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(candidate);
        if (face->text(QAccessible::Name) == expected.question) list = face;
      }
      QVERIFY2(list, qPrintable(expected.question));
      QCOMPARE(list->role(), QAccessible::ComboBox);
      QCOMPARE(list->text(QAccessible::Value), expected.value);
      QVERIFY(list->state().focusable);
    }
    for (QCheckBox* box : app->window().findChildren<QCheckBox*>()) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
      QVERIFY(QStringList({PEAP_QUESTION, SSO_QUESTION, KEEP_QUESTION}).contains(face->text(QAccessible::Name)));
      QVERIFY(face->state().focusable);
    }

    QLabel* status = nullptr;
    for (QLabel* label : app->window().findChildren<QLabel*>()) {
      if (QAccessible::queryAccessibleInterface(label)->role() == QAccessible::StatusBar) status = label;
    }
    QVERIFY(status);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(status);
    // Every kind of news that the status line shows, shown alike.
    const std::pair<const char*, WorkerNews> news[] = {
        {"Please turn on CAPS LOCK", WaitBegun{"Please turn on CAPS LOCK", std::nullopt}},
        {"Error opening serial port: Not supported", StatusNote{"Error opening serial port: Not supported"}},
        {"Done!", DeviceWritten{"Done!", true}},
    };
    for (const auto& [text, one] : news) {
      app->dispatch(PageMessage{StatusUpdated{one}});
      QCOMPARE(face->text(QAccessible::Name), QString(text));
    }
  }

  // At the window's start size, with the EAP rows shown, the form scrolls and the status line is
  // below the fold; each new status brings it into sight, and one already in sight does not move
  // the form.
  void a_new_status_scrolls_the_status_line_into_sight() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<MainPageScreen>(std::move(sender), std::move(sink), Settings{},
                                              std::make_unique<NoEffects>());
    });
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    QCOMPARE(app->window().size(), QSize(WINDOW_WIDTH, WINDOW_HEIGHT));
    // The EAP rows make the form taller than its area at this size.
    app->dispatch(PageMessage{WifiSecurityUpdated{"EAP"}});
    const QString first = "Please turn on CAPS LOCK and plug in the Brightpass";
    app->dispatch(PageMessage{StatusUpdated{WaitBegun{first.toStdString(), std::nullopt}}});
    QLabel* status = nullptr;
    for (QLabel* label : app->window().findChildren<QLabel*>()) {
      if (label->text() == first) status = label;
    }
    QScrollArea* form = nullptr;
    for (QScrollArea* area : app->window().findChildren<QScrollArea*>()) {
      if (area->isAncestorOf(status)) form = area;
    }
    QVERIFY(form && status);
    // The case this guards: a status line below the form's first screenful.
    QVERIFY(status->mapTo(form->widget(), QPoint(0, status->height())).y() > form->viewport()->height());

    const QRect place(status->mapTo(form->viewport(), QPoint(0, 0)), status->size());
    QVERIFY2(form->viewport()->rect().contains(place), qPrintable(QString::number(place.bottom())));
    QCOMPARE(place.bottom(), form->viewport()->rect().bottom());  // just enough, no further

    const int scrolled = form->verticalScrollBar()->value();
    app->dispatch(PageMessage{StatusUpdated{WaitBegun{"Writing to EEPROM", std::chrono::seconds(5)}}});
    QCOMPARE(form->verticalScrollBar()->value(), scrolled);
    QVERIFY(form->viewport()->rect().contains(QRect(status->mapTo(form->viewport(), QPoint(0, 0)), status->size())));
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

    // Qt's own move, not a Tab press: it goes on to the next control still shown.
    QCOMPARE(focused_name(), PROXY_QUESTION);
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

    app->dispatch(PageMessage{StatusUpdated{WaitBegun{"Writing to EEPROM", std::chrono::seconds(5)}}});
    bool status_shown = false;
    for (QLabel* label : view->findChildren<QLabel*>()) status_shown |= label->text() == "Writing to EEPROM";
    QVERIFY(status_shown);

    input(*view, "WI-FI SSID")->setFocus();
    QTRY_COMPARE(focused_input(), QString("WI-FI SSID"));
    press_tab(false);
    QCOMPARE(focused_name(), SECURITY_QUESTION);
    press_tab(true);
    QCOMPARE(focused_input(), QString("WI-FI SSID"));
  }

  // The page scrolls instead of holding the window to a minimum size.
  void the_window_with_the_page_has_no_minimum_size() {
    auto app = open_app([](StatusSender sender, MessageSink sink) {
      return std::make_unique<MainPageScreen>(std::move(sender), std::move(sink), Settings{},
                                              std::make_unique<NoEffects>());
    });
    app->window().resize(300, 200);
    QTRY_COMPARE(app->window().size(), QSize(300, 200));
  }
};

QTEST_MAIN(MainPageViewFocusTest)
#include "test_main_page_view_focus.moc"
