// The page's widget tree on a real offscreen widget tree in the app's theme: what each state
// shows, which message each user action sends, that rendering sends none and leaves the cursor
// alone, and the sizes, paddings, line heights and colours the layout fixes.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
#include <QScrollArea>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QStyleOptionButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/theme.hpp"
#include "base/settings.hpp"
#include "base/status_channel.hpp"
#include "pages/main_page/app_message.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/qt/main_page_view.hpp"
#include "pages/main_page/qt/page_widgets.hpp"
#include "platform/qt/qt_text.hpp"

// The data tables further down store a PageMessage in their columns and read it back with QFETCH,
// which works only for types Qt's meta-type system knows. The macro specialises a Qt template, so
// it stays outside the unnamed namespace.
Q_DECLARE_METATYPE(brightpass::PageMessage)

namespace {

using namespace brightpass;

const QString NO_CHOICE;  // a null QString in a data row stands for "no choice"

// Only a null string becomes "no choice": isNull() is tested rather than isEmpty(), so any string
// that is not null passes through as a label. Data rows depend on this when they carry NO_CHOICE.
Choice choice_of(const QString& label) {
  if (label.isNull()) return std::nullopt;
  return label.toStdString();
}

// Both links are filled in, so the view under test has a website button and an email button. Later
// tests look these two up by exactly these strings, so a change here has to be repeated in their
// rows.
Settings support_settings() {
  Settings settings;
  settings.support_website_url = "https://help.example/brightpass";
  settings.support_email_address = "help@help.example";
  return settings;
}

// Used for failure messages: the messages sent, in order, between square brackets, or "[]" when
// nothing was sent.
QString describe(const std::vector<AppMessage>& messages) {
  QStringList parts;
  for (const AppMessage& m : messages) parts << QString::fromStdString(debug_string(m));
  return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// The type argument does half of the search: a check box and its caption label are found by the
// same string, and asking for QCheckBox keeps the label out. Hidden widgets are found too, and the
// first match wins. The result is null when there is no match, so test it before use unless the
// name is certain to exist.
template <typename Widget>
Widget* named(QWidget& root, const QString& name) {
  for (Widget* widget : root.findChildren<Widget*>()) {
    if (widget->accessibleName() == name) return widget;
  }
  return nullptr;
}

// Inputs are looked up by placeholder because their text changes during the tests. The match has
// to be exact: "Account Identity" is also the beginning of "Account Identity Password".
QLineEdit* input(QWidget& root, const QString& placeholder) {
  for (QLineEdit* edit : root.findChildren<QLineEdit*>()) {
    if (edit->placeholderText() == placeholder) return edit;
  }
  return nullptr;
}

// Compares the whole text, line breaks included, and also finds hidden labels. A test that cares
// about visibility has to pass the result through shown().
QLabel* label(QWidget& root, const QString& text) {
  for (QLabel* shown : root.findChildren<QLabel*>()) {
    if (shown->text() == text) return shown;
  }
  return nullptr;
}

// The widget showing `name`: the button or list of that accessible name, the input of that
// placeholder, the text of that content, or else any widget of that accessible name.
QWidget* widget_named(QWidget& root, const QString& name) {
  // Buttons and lists come first, so that a label or container with the same name cannot take
  // their place.
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if ((qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget)) && widget->accessibleName() == name) {
      return widget;
    }
  }
  if (QLineEdit* edit = input(root, name)) return edit;
  // Labels are tried before the general search below, so the text of a check box leads to its
  // caption, whose font the tests measure, and not to the box that has the same accessible name.
  if (QLabel* shown = label(root, name)) return shown;
  // The last resort also accepts an accessible description. That is how the name "Status" can
  // reach the status line, whose text changes with each status.
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (widget->accessibleName() == name || widget->accessibleDescription() == name) return widget;
  }
  return nullptr;
}

// The status line, described as such for screen readers; its name is its text.
QLabel* status_line(QWidget& root) {
  for (QLabel* shown : root.findChildren<QLabel*>()) {
    if (shown->accessibleDescription() == "Status") return shown;
  }
  return nullptr;
}

// The x position of the widget's left edge in the coordinates of `root`. mapTo() requires `root`
// to be an ancestor of the widget.
int left_in(QWidget* widget, QWidget* root) { return widget->mapTo(root, QPoint(0, 0)).x(); }

// The first column, scanning right from `from` along the middle row of `image`, whose pixel is
// within a few steps of `ink` in every channel; -1 if there is none.
int first_ink_column(const QImage& image, int from, QColor ink) {
  // The middle row crosses a vertically centred glyph even if it sits a pixel higher or lower than
  // expected. The background has to differ from `ink` by more than 40 in at least one channel, or
  // the first background column would already count as ink.
  const int row = image.height() / 2;
  for (int x = from; x < image.width(); ++x) {
    const QColor pixel = image.pixelColor(x, row);
    if (std::abs(pixel.red() - ink.red()) <= 40 && std::abs(pixel.green() - ink.green()) <= 40 &&
        std::abs(pixel.blue() - ink.blue()) <= 40) {
      return x;
    }
  }
  return -1;
}

// Whether every pixel of `image` that is not `background` is `background` blended towards `ink`
// (anti-aliased text of that colour), with at least one mostly covered pixel. Each colour channel
// is blended on its own: sub-pixel anti-aliasing (Windows' ClearType) covers the red, green and
// blue parts of a pixel by different shares.
bool only_ink_of(const QImage& image, QColor background, QColor ink) {
  bool solid = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // This is an exact comparison, so `background` should be sampled from the same image, as the
      // caller does; a colour that is merely close goes through the blend check instead.
      if (pixel == background) continue;
      const int channels[3][3] = {{background.red(), ink.red(), pixel.red()},
                                  {background.green(), ink.green(), pixel.green()},
                                  {background.blue(), ink.blue(), pixel.blue()}};
      for (const auto& [from, to, seen] : channels) {
        // Four levels of slack absorb rounding in the blending. With a background of 240 and an
        // ink of 0, a channel may lie between -4 and 244; a value of 245 means some other colour
        // was drawn.
        if (seen < std::min(from, to) - 4 || seen > std::max(from, to) + 4) return false;
      }
      // The covered share, taken from the channel where the two colours differ most.
      const auto* widest = std::max_element(std::begin(channels), std::end(channels), [](auto& a, auto& b) {
        return std::abs(a[1] - a[0]) < std::abs(b[1] - b[0]);
      });
      // The signed division works for dark ink on a light ground and the reverse. From 240 towards
      // 0, a seen value of 60 gives (60 - 240) / (0 - 240) = 0.75 and counts as mostly covered,
      // while 120 gives 0.5 and does not. Taking the widest channel keeps the divisor away from
      // zero as long as ink and background differ.
      solid |= double((*widest)[2] - (*widest)[0]) / ((*widest)[1] - (*widest)[0]) > 0.6;
    }
  }
  // False for an image with no ink at all, so text that was not drawn fails the check instead of
  // passing it trivially.
  return solid;
}

// Relative luminance and contrast ratio as WCAG 2.1 defines them.
double luminance(QColor colour) {
  // Undoes the sRGB encoding of a channel before the weights are applied, since they hold for
  // linear light. The weights add up to 1, so black gives 0 and white gives 1.
  const auto linear = [](int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// The order of the arguments does not matter, because the lighter colour is always put on top.
// Equal colours give 1, and black against white gives 1.05 / 0.05 = 21, the largest value
// possible.
double contrast(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Picks entry `index` the way a user does: open the list, move to the entry, press Enter.
void pick(QComboBox* list, int index) {
  // The popup has to be open before the key is sent. Moving the current index in its view only
  // highlights an entry; it is the Return key that makes the combo box take it and report a user's
  // choice, which setCurrentIndex() on the list itself would not imitate.
  list->showPopup();
  QAbstractItemView* entries = list->view();
  entries->setCurrentIndex(list->model()->index(index, 0));
  QTest::keyClick(entries, Qt::Key_Return);
}

// Sets the four security fields together, so they cannot contradict each other: EAP brings a
// choice for each of its three lists, and anything else, no choice included, clears them. A test
// that wants another EAP combination has to change the field after this call.
void set_security(MainPage& page, const Choice& security) {
  page.wifi_security = security;
  const bool eap = is_label(security, WifiSecurity::EAP);
  page.eap_method = eap ? Choice(std::string(EapMethod::PEAP)) : std::nullopt;
  page.eap_auth_method = eap ? Choice(std::string(EapAuthMethod::AUTOMATIC)) : std::nullopt;
  page.eap_server_side_check = eap ? Choice(std::string(EapServerSideCheck::DEFAULT_CHECK_SERVER)) : std::nullopt;
}

const QStringList EAP_INPUTS{"Account Identity", "Account Identity Password"};
// The order matters: tests address these by position, with 0 for the method, 1 for the phase 2
// authentication and 2 for the server check.
const QStringList EAP_LISTS{"Please select the EAP method.", "Please select the EAP Phase 2 Authentication method.",
                            "Please select if a server side certificate check is required."};
const QString PEAP_QUESTION =
    "Is the PEAP identity and password the same as the Chromebook enrolment service account and password?";
const QString SECURITY_LIST = "Please select the required WI-FI network security method.";
const QString PROXY_LIST = "Please select the required Proxy Connection Type.";

}  // namespace

// Each private slot is a test run by Qt Test, and a slot ending in _data fills the table for the
// slot of the same name. init() and cleanup() run around every row, so no state leaks from one to
// the next. A typical test edits page_, calls render(), then inspects the widgets or acts on them
// and compares sent_. Messages are only recorded, never applied to page_, so a test that needs the
// page's reaction has to write it into page_ itself.
class MainPageViewTest : public QObject {
  Q_OBJECT

 private:
  // What the view's callback received since init(), oldest first. It is declared before view_ and
  // so outlives it, which matters because the callback writes here.
  std::vector<AppMessage> sent_;
  // An optional, so that init() can build a fresh page in place for every test.
  std::optional<MainPage> page_;
  std::unique_ptr<MainPageView> view_;

  MainPageView& view() { return *view_; }
  // isVisibleTo() asks whether the widget would be visible when the view is, whatever the window's
  // own state. A null widget counts as not shown, so a hidden row and one that does not exist give
  // the same answer.
  bool shown(QWidget* widget) { return widget && widget->isVisibleTo(view_.get()); }
  void render() { view_->render(*page_); }
  // Resizing one widget can post layout requests for others, which a single pass may leave
  // waiting. Tests that measure geometry call this after render().
  void settle() {
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  }

 private slots:
  // The app's own style, palette and default text size, so sizes are measured as users see them.
  void initTestCase() { apply_theme(*qApp); }

  void init() {
    sent_.clear();
    page_.emplace(make_status_channel().first);
    // The callback keeps `this`, so the view must not outlive the fixture; cleanup() destroys it
    // after each test.
    view_ = std::make_unique<MainPageView>([this](AppMessage m) { sent_.push_back(std::move(m)); }, support_settings());
    view_->resize(1024, 768);
    // Rendered before it is shown, so the window opens with the page's state. sent_ is not cleared
    // again afterwards: a message sent by this first render would show up in the tests that
    // compare sent_.
    render();
    view_->show();
    // Geometry, focus and mouse events need a window that is really on screen. If this check
    // fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  }
  void cleanup() { view_.reset(); }

  // The single password row belongs to WEP and PSK. EAP hides it and shows its own identity rows
  // instead, while "None" and no choice hide both groups.
  void security_choice_decides_rows_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<bool>("password_shown");
    QTest::addColumn<bool>("eap_shown");
    QTest::newRow("None") << "None" << false << false;
    QTest::newRow("WEP") << "WEP" << true << false;
    QTest::newRow("PSK") << "PSK (WPA Or RSN)" << true << false;
    QTest::newRow("EAP") << "EAP" << false << true;
    QTest::newRow("no choice") << NO_CHOICE << false << false;
  }
  void security_choice_decides_rows() {
    QFETCH(QString, security);
    QFETCH(bool, password_shown);
    QFETCH(bool, eap_shown);
    set_security(*page_, choice_of(security));
    render();

    QComboBox* list = named<QComboBox>(view(), SECURITY_LIST);
    QVERIFY(list);
    QCOMPARE(list->currentText(), security.isNull() ? QString() : security);
    // The empty text above would also fit an entry with a blank label; index -1 proves that no
    // entry is selected.
    if (security.isNull()) QCOMPARE(list->currentIndex(), -1);
    QVERIFY(shown(input(view(), "WI-FI SSID")));
    QCOMPARE(shown(input(view(), "WI-FI Password")), password_shown);
    QCOMPARE(shown(label(view(), "Enter the WI-FI password for the WI-FI SSID entered above.")), password_shown);
    // Checked in every row of the table, so the EAP widgets are also proven hidden for the other
    // kinds of security, not merely shown for EAP.
    for (const QString& name : EAP_INPUTS) QCOMPARE(shown(input(view(), name)), eap_shown);
    for (const QString& name : EAP_LISTS) QCOMPARE(shown(named<QComboBox>(view(), name)), eap_shown);
    QCOMPARE(shown(named<QCheckBox>(view(), PEAP_QUESTION)), eap_shown);
    QCOMPARE(shown(label(view(), "This version of Brightpass only allows for an EAP method of PEAP")), eap_shown);
    if (eap_shown) {
      QCOMPARE(named<QComboBox>(view(), EAP_LISTS[0])->currentText(), QString("PEAP"));
      QCOMPARE(named<QComboBox>(view(), EAP_LISTS[1])->currentText(), QString("Automatic"));
      QCOMPARE(named<QComboBox>(view(), EAP_LISTS[2])->currentText(), QString("Default - Check Server"));
    }
  }

  void eap_lists_without_choice_show_nothing() {
    set_security(*page_, std::string(WifiSecurity::EAP));
    render();
    // The list has shown "Automatic" since the first render. Taking the choice away and rendering
    // again tests the step from a selection back to none, which a list that was empty from the
    // start would not.
    page_->eap_auth_method.reset();
    render();
    QComboBox* list = named<QComboBox>(view(), EAP_LISTS[1]);
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->currentText(), QString());
  }

  void proxy_choice_decides_rows_data() {
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<bool>("url_shown");
    QTest::addColumn<bool>("manual_shown");
    QTest::newRow("direct") << "Direct Internet connection" << false << false;
    QTest::newRow("automatic") << "Automatic proxy configuration" << true << false;
    QTest::newRow("auto-discovery") << "Web proxy auto-discovery" << false << false;
    QTest::newRow("manual") << "Manual proxy configuration" << false << true;
    QTest::newRow("no choice") << NO_CHOICE << false << false;
  }
  void proxy_choice_decides_rows() {
    QFETCH(QString, proxy);
    QFETCH(bool, url_shown);
    QFETCH(bool, manual_shown);
    page_->proxy_connection_type = choice_of(proxy);
    // Set for every row, also where the port input is hidden. The last check of this test then
    // proves that hidden inputs are kept up to date, so switching to a manual proxy shows the
    // right value.
    page_->proxy_manual_port = "8080";
    render();

    QComboBox* list = named<QComboBox>(view(), PROXY_LIST);
    QVERIFY(list);
    QCOMPARE(list->currentText(), proxy.isNull() ? QString() : proxy);
    QCOMPARE(shown(input(view(), "Auto Configuration URL")), url_shown);
    QCOMPARE(shown(label(view(), "Please enter the Auto Configuration URL.")), url_shown);
    QCOMPARE(shown(input(view(), "Proxy address")), manual_shown);
    QCOMPARE(shown(input(view(), "Proxy port")), manual_shown);
    QCOMPARE(shown(label(view(), "Please enter the Proxy and port details.")), manual_shown);
    QCOMPARE(input(view(), "Proxy port")->text(), QString("8080"));
  }

  // The button for the next device needs both flags; either one alone leaves the page with its
  // ordinary save button.
  void flags_decide_save_buttons_data() {
    QTest::addColumn<bool>("device_flashed");
    QTest::addColumn<bool>("keep_values");
    QTest::addColumn<bool>("flash_next_shown");
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("keep values only") << false << true << false;
    QTest::newRow("flashed only") << true << false << false;
    QTest::newRow("both") << true << true << true;
  }
  void flags_decide_save_buttons() {
    QFETCH(bool, device_flashed);
    QFETCH(bool, keep_values);
    QFETCH(bool, flash_next_shown);
    page_->device_flashed = device_flashed;
    page_->keep_values = keep_values;
    page_->save_button_label = std::string(CONFIG_SAVED_LABEL);
    render();

    // Looking the button up by its new label also proves that its accessible name follows the
    // label and does not stay at "Save".
    QPushButton* save = named<QPushButton>(view(), "Config Saved!");
    QVERIFY(save);
    QCOMPARE(save->text(), QString("Config Saved!"));
    // The two buttons take turns: the save button is disabled exactly when the one for the next
    // device is offered.
    QCOMPARE(save->isEnabled(), !flash_next_shown);
    QCOMPARE(shown(named<QPushButton>(view(), "Flash Next Brightpass Device")), flash_next_shown);
    QCOMPARE(named<QCheckBox>(view(), "Flash multiple Brightpass USB devices with this configuration.")->isChecked(),
             keep_values);
  }

  void only_password_inputs_are_masked() {
    const QStringList masked{"WI-FI Password", "Account Identity Password", "Service Password"};
    const QStringList clear{"WI-FI SSID",    "Account Identity", "Auto Configuration URL",
                            "Proxy address", "Proxy port",       "Service Email"};
    const auto inputs = view().findChildren<QLineEdit*>();
    // Together with the membership check in the loop, this count (3 masked + 6 clear = 9) makes
    // the two lists complete. A new input fails here until someone decides whether it holds a
    // secret.
    QCOMPARE(inputs.size(), masked.size() + clear.size());
    for (QLineEdit* edit : inputs) {
      QVERIFY2(masked.contains(edit->placeholderText()) || clear.contains(edit->placeholderText()),
               qPrintable(edit->placeholderText()));
      QCOMPARE(edit->accessibleName(), edit->placeholderText());
      const bool secret = masked.contains(edit->placeholderText());
      QCOMPARE(edit->echoMode(), secret ? QLineEdit::Password : QLineEdit::Normal);
    }
    page_->service_password = "hunter2";
    render();
    // displayText() is what the input paints, whereas text() would return the real password even
    // for a masked input.
    QVERIFY(!input(view(), "Service Password")->displayText().contains("hunter2"));
  }

  // The security and proxy columns pick a state in which the input is on screen. The expected text
  // is the same in each row because the test starts every field at "Net" and types "42".
  void typing_sends_the_whole_text_data() {
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<PageMessage>("expected");
    const QString direct = "Direct Internet connection";
    QTest::newRow("ssid") << "WI-FI SSID"
                          << "None" << direct << PageMessage{WifiSsidChanged{"Net42"}};
    QTest::newRow("wifi password") << "WI-FI Password"
                                   << "WEP" << direct << PageMessage{WifiPasswordChanged{"Net42"}};
    QTest::newRow("identity") << "Account Identity"
                              << "EAP" << direct << PageMessage{EapAccountIdentityChanged{"Net42"}};
    QTest::newRow("identity password") << "Account Identity Password"
                                       << "EAP" << direct << PageMessage{EapAccountIdentityPasswordChanged{"Net42"}};
    QTest::newRow("url") << "Auto Configuration URL"
                         << "None"
                         << "Automatic proxy configuration" << PageMessage{ProxyAutoConfigUrlChanged{"Net42"}};
    QTest::newRow("address") << "Proxy address"
                             << "None"
                             << "Manual proxy configuration" << PageMessage{ProxyManualAddressChanged{"Net42"}};
    QTest::newRow("port") << "Proxy port"
                          << "None"
                          << "Manual proxy configuration" << PageMessage{ProxyManualPortChanged{"Net42"}};
    QTest::newRow("email") << "Service Email"
                           << "None" << direct << PageMessage{ServiceEmailChanged{"Net42"}};
    QTest::newRow("service password") << "Service Password"
                                      << "None" << direct << PageMessage{ServicePasswordChanged{"Net42"}};
  }
  void typing_sends_the_whole_text() {
    QFETCH(QString, placeholder);
    QFETCH(QString, security);
    QFETCH(QString, proxy);
    QFETCH(PageMessage, expected);
    set_security(*page_, choice_of(security));
    page_->proxy_connection_type = choice_of(proxy);
    // All nine texts get the same start value, so the test need not know which field belongs to
    // the input of the current row.
    for (std::string* text :
         {&page_->wifi_ssid, &page_->wifi_password, &page_->eap_account_identity, &page_->eap_account_identity_password,
          &page_->proxy_auto_config_url, &page_->proxy_manual_address, &page_->proxy_manual_port, &page_->service_email,
          &page_->service_password}) {
      *text = "Net";
    }
    render();
    QLineEdit* edit = input(view(), placeholder);
    QVERIFY(shown(edit));
    // Puts the cursor behind the text without selecting anything, so the typed characters are
    // appended and neither land in front of "Net" nor replace it.
    edit->end(false);

    // page_ is not updated between the keystrokes, so the text grows in the input alone: "Net4"
    // after the first key and "Net42" after the second, which is the message compared below.
    QTest::keyClicks(edit, "42");

    // One message per keystroke, each carrying everything the input holds.
    QCOMPARE(sent_.size(), std::size_t{2});
    QVERIFY2(sent_.back() == AppMessage{expected}, qPrintable(describe(sent_)));
  }

  void texts_longer_than_qts_default_limit_are_kept_whole() {
    // QLineEdit cuts text at 32767 characters unless told otherwise, so 40000 would come back
    // shortened. The key typed afterwards checks that the user can still add to a text of that
    // length.
    const std::string long_ssid(40000, 's');
    page_->wifi_ssid = long_ssid;
    render();
    QLineEdit* edit = input(view(), QStringLiteral("WI-FI SSID"));
    QCOMPARE(edit->text().size(), qsizetype{40000});
    edit->end(false);
    QTest::keyClicks(edit, "!");
    QVERIFY2(!sent_.empty() && sent_.back() == AppMessage{PageMessage{WifiSsidChanged{long_ssid + "!"}}},
             qPrintable(describe(sent_)));
  }

  void picking_an_entry_sends_its_label_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<PageMessage>("expected");
    QTest::newRow("security") << SECURITY_LIST << 2 << PageMessage{WifiSecurityUpdated{"PSK (WPA Or RSN)"}};
    // set_security() has already chosen PEAP, so this row picks the entry that is selected. That
    // has to send a message as well, which a view listening only for index changes would miss.
    QTest::newRow("method") << EAP_LISTS[0] << 0 << PageMessage{EapMethodUpdated{"PEAP"}};
    QTest::newRow("auth") << EAP_LISTS[1] << 2 << PageMessage{EapAuthMethodUpdated{"MSCHAPv2"}};
    QTest::newRow("check") << EAP_LISTS[2] << 1 << PageMessage{EapServerSideCheckUpdated{"Do Not Check"}};
    QTest::newRow("proxy") << PROXY_LIST << 2 << PageMessage{ProxyConnectionTypeUpdated{"Web proxy auto-discovery"}};
  }
  void picking_an_entry_sends_its_label() {
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(PageMessage, expected);
    // EAP puts all five lists of the table on screen at once, so one state serves every row.
    set_security(*page_, std::string(WifiSecurity::EAP));
    render();
    QComboBox* choices = named<QComboBox>(view(), list);
    QVERIFY(shown(choices));

    pick(choices, index);

    // The whole vector is compared, so opening the list and moving through it must send nothing;
    // only the final pick counts.
    QVERIFY2(sent_ == std::vector<AppMessage>{expected}, qPrintable(describe(sent_)));
  }

  void picking_from_a_list_without_choice() {
    // The list starts at index -1 here, so the pick is the first selection it ever gets and not a
    // change from one entry to another.
    page_->wifi_security.reset();
    render();
    pick(named<QComboBox>(view(), SECURITY_LIST), 1);
    QVERIFY2(sent_ == std::vector<AppMessage>{PageMessage{WifiSecurityUpdated{"WEP"}}}, qPrintable(describe(sent_)));
  }

  void check_boxes_send_their_new_state_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<PageMessage>("ticked");
    QTest::addColumn<PageMessage>("unticked");
    QTest::newRow("peap") << PEAP_QUESTION << PageMessage{PeapIdentitySameAsServiceAccountToggled{true}}
                          << PageMessage{PeapIdentitySameAsServiceAccountToggled{false}};
    QTest::newRow("sso") << "This domain uses ADFS for Single Sign On access." << PageMessage{SSOToggled{true}}
                         << PageMessage{SSOToggled{false}};
    QTest::newRow("keep values") << "Flash multiple Brightpass USB devices with this configuration."
                                 << PageMessage{KeepValuesToggled{true}} << PageMessage{KeepValuesToggled{false}};
  }
  void check_boxes_send_their_new_state() {
    QFETCH(QString, name);
    QFETCH(PageMessage, ticked);
    QFETCH(PageMessage, unticked);
    // The PEAP question is visible only under EAP; the other two boxes do not depend on it.
    set_security(*page_, std::string(WifiSecurity::EAP));
    render();
    QCheckBox* box = named<QCheckBox>(view(), name);
    QVERIFY(shown(box));
    QLabel* caption = label(view(), name);
    QVERIFY(shown(caption));

    // The expected order, ticked and then unticked, relies on the box being unticked on a fresh
    // page.
    QTest::mouseClick(box, Qt::LeftButton);
    // The page's answer: the state now holds the flag, and rendering it changes nothing.
    page_->peap_identity_same_as_service_account = page_->sso = page_->keep_values = true;
    // The message was only recorded, so without this render the page and the box would disagree.
    // All three flags are set because the test does not know which box its row is about.
    render();
    // The second click goes to the caption, which proves that the text next to the box toggles it
    // as well.
    QTest::mouseClick(caption, Qt::LeftButton);

    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    QVERIFY2((sent_ == std::vector<AppMessage>{ticked, unticked}), qPrintable(describe(sent_)));
  }

  void buttons_send_their_message_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<PageMessage>("expected");
    QTest::newRow("save") << "Save" << PageMessage{SaveButtonPressed{}};
    QTest::newRow("clear") << "Clear" << PageMessage{ClearButtonPressed{}};
    QTest::newRow("website") << "https://help.example/brightpass" << PageMessage{SupportWebsiteButtonPressed{}};
    QTest::newRow("email") << "help@help.example" << PageMessage{EmailSupportButtonPressed{}};
  }
  void buttons_send_their_message() {
    QFETCH(QString, name);
    QFETCH(PageMessage, expected);
    QPushButton* button = named<QPushButton>(view(), name);
    QVERIFY(shown(button));
    // Text and name are equal here because none of these labels has an ampersand; a label with one
    // is shown in escaped form, which has a test of its own further down.
    QCOMPARE(button->text(), name);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(sent_ == std::vector<AppMessage>{expected}, qPrintable(describe(sent_)));
  }

  void next_device_saves_from_its_button_and_enter_only() {
    page_->device_flashed = page_->keep_values = true;
    render();
    QPushButton* save = named<QPushButton>(view(), "Save");
    // Both flags together disable this button, so the click must have no effect.
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY2(sent_.empty(), qPrintable(describe(sent_)));

    QTest::mouseClick(named<QPushButton>(view(), "Flash Next Brightpass Device"), Qt::LeftButton);
    // Return in the service password input saves even while the save button is disabled. Two equal
    // messages are therefore expected, one from the button for the next device and one from this
    // key.
    QTest::keyClick(input(view(), "Service Password"), Qt::Key_Return);
    const std::vector<AppMessage> expected{PageMessage{SaveButtonPressed{}}, PageMessage{SaveButtonPressed{}}};
    QVERIFY2(sent_ == expected, qPrintable(describe(sent_)));
  }

  void enter_in_other_inputs_sends_nothing() {
    // The counterpart of the test above: inputs other than the service password must not trigger a
    // save, or a half-filled form could be written to the device.
    QTest::keyClick(input(view(), "Service Email"), Qt::Key_Return);
    QTest::keyClick(input(view(), "WI-FI SSID"), Qt::Key_Return);
    QVERIFY2(sent_.empty(), qPrintable(describe(sent_)));
  }

  void render_never_sends_messages() {
    QLineEdit* ssid = input(view(), "WI-FI SSID");
    // Giving one input the focus covers the case where render() replaces the text of the very
    // input the user is in.
    ssid->setFocus();
    std::vector<MainPage> states;
    // Each reference into `states` holds only until the next emplace_back(), which may move the
    // elements. That is why one state is finished before the next is appended.
    MainPage& full = states.emplace_back(*page_);
    full.wifi_ssid = "Office";
    set_security(full, std::string(WifiSecurity::EAP));
    full.eap_auth_method = std::string(EapAuthMethod::EAP_MD5);
    full.eap_account_identity = "radius";
    full.eap_account_identity_password = "secret";
    full.proxy_connection_type = std::string(ProxyConnectionType::MANUAL);
    full.proxy_manual_address = "10.0.0.1";
    full.proxy_manual_port = "";
    full.service_email = "a@b.example";
    full.service_password = "pw";
    full.sso = full.keep_values = full.device_flashed = full.peap_identity_same_as_service_account = true;
    full.save_button_label = std::string(CONFIG_SAVED_LABEL);
    full.status = "Writing to EEPROM";
    // Each state is copied from the one before and then changed, so the views go through realistic
    // transitions. Copying an element of the vector into the vector itself is allowed, but `full`
    // must not be used after this line.
    MainPage& wep = states.emplace_back(full);
    set_security(wep, std::string(WifiSecurity::WEP));
    wep.wifi_password = "key";
    wep.proxy_connection_type.reset();
    MainPage& empty = states.emplace_back(wep);
    empty.wifi_security.reset();
    empty.proxy_connection_type = std::string(ProxyConnectionType::AUTOMATIC);
    // Ends where the page began, so the sequence also covers emptying every field again; the last
    // check of the test expects an empty SSID for this reason.
    states.emplace_back(*page_);

    for (const MainPage& state : states) view().render(state);

    QVERIFY2(sent_.empty(), qPrintable(describe(sent_)));
    QCOMPARE(ssid->text(), QString());
  }

  void render_keeps_the_cursor_where_the_text_is_unchanged() {
    page_->wifi_ssid = "Classroom";
    render();
    QLineEdit* ssid = input(view(), "WI-FI SSID");
    ssid->setFocus();
    // Right after "Class", so the hyphen typed next lands in the middle and moves the cursor to 6.
    ssid->setCursorPosition(5);

    // The user types in the middle; the page takes the new text and the tree is rendered again,
    // as after every message.
    QTest::keyClicks(ssid, "-");
    page_->wifi_ssid = "Class-room";
    // Another field changes as well, so the render has real work to do and cannot leave the cursor
    // alone simply by doing nothing.
    page_->status = "something else changed";
    render();
    QCOMPARE(ssid->text(), QString("Class-room"));
    // Setting a line edit's text moves its cursor to the end, which would be 10 here. A 6 shows
    // that render() left an input alone whose text was already right.
    QCOMPARE(ssid->cursorPosition(), 6);

    // The same rule for a selection: writing the text again would drop it.
    ssid->setSelection(0, 5);
    render();
    QCOMPARE(ssid->selectedText(), QString("Class"));

    // A text the page replaced (a refused edit, a Clear) is shown.
    page_->wifi_ssid = "Other";
    render();
    QCOMPARE(ssid->text(), QString("Other"));
  }

  void fixed_texts_are_shown_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("app version") << "App Version 1.4.5";
    QTest::newRow("device version") << "Device Version 1.2.0";
    QTest::newRow("preparation")
        << "For the Brightpass to work, please ensure that your Chromebooks:\n- Has no user signed in\n- Has been "
           "updated to the latest version of ChromeOS\n- Has been powerwashed.\n\nIt should be at the \"Welcome to "
           "your Chromebook\" accessibility screen.";
    QTest::newRow("support") << "If you require support with your Brightpass device or this app:";
    QTest::newRow("site") << "Please visit our site at";
    QTest::newRow("mail") << "Or email us at";
    QTest::newRow("introduction")
        << "This App allows you to update the configuration on the Brightpass USB device which you can use to enrol "
           "or re-enrol a Chromebook to your preferred Google Workspace Tenant.";
    QTest::newRow("not connected") << "Before proceeding, ensure the Brightpass is not yet connected to this Device.";
    QTest::newRow("wifi heading") << "WI-FI NETWORK CONFIGURATION";
    QTest::newRow("proxy heading") << "PROXY CONNECTION CONFIGURATION";
    QTest::newRow("enrolment heading") << "CHROMEBOOK ENROLMENT ACCOUNT";
    // Built from data and size, so the notice does not have to end in a null character.
    QTest::newRow("owner") << QString::fromUtf8(OWNER_NOTICE.data(), OWNER_NOTICE.size());
  }
  void fixed_texts_are_shown() {
    QFETCH(QString, text);
    // The whole text has to match, so a changed word, line break or full stop in the view fails
    // the row.
    QVERIFY2(shown(label(view(), text)), qPrintable(text));
  }

  void page_texts_are_shown_as_they_are() {
    // Neither text belongs to a fixed set, which shows that the view passes on whatever the page
    // holds.
    page_->save_button_label = "Anything, even this";
    page_->status = "Waiting 3 seconds for Brightpass to register on port COM7.";
    render();
    QVERIFY(shown(named<QPushButton>(view(), "Anything, even this")));
    QVERIFY(shown(label(view(), "Waiting 3 seconds for Brightpass to register on port COM7.")));
  }

  void missing_support_settings_leave_their_links_out() {
    Settings website_only;
    website_only.support_website_url = "https://help.example";
    // This view and the next are neither rendered nor shown, so the checks ask whether a widget
    // was built at all and not whether it is visible.
    MainPageView partial([](AppMessage) {}, website_only);
    QVERIFY(named<QPushButton>(partial, "https://help.example"));
    // The words that introduce the address have to go together with its button, or they would lead
    // to nothing.
    QVERIFY(!label(partial, "Or email us at"));
    MainPageView none([](AppMessage) {}, Settings{});
    QVERIFY(!label(none, "If you require support with your Brightpass device or this app:"));
  }

  // Every control takes the keyboard focus (the order is the focus tests' business); nothing else
  // on the page does.
  void every_control_and_nothing_else_takes_the_tab_focus() {
    // findChildren() also returns the inner parts of compound widgets, such as viewports and
    // scroll bars, so these are checked for stray focus too.
    for (QWidget* widget : view().findChildren<QWidget*>()) {
      // A list's open drop-down is a window of its own, outside the tab chain.
      if (widget->window() != view_.get()) continue;
      const bool control = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                           qobject_cast<QCheckBox*>(widget) || qobject_cast<QPushButton*>(widget);
      // Only the tab bit is tested: the strong and wheel policies contain it and pass as controls,
      // while a widget that takes focus by click alone counts as outside the tab chain.
      QVERIFY2(bool(widget->focusPolicy() & Qt::TabFocus) == control, widget->metaObject()->className());
    }
  }

  // What identifies a control stands out from the page at least 3 : 1 (WCAG 2.1, 1.4.11), measured
  // on the rendered pixels: across the middle of each side, the strongest of the control's
  // outermost pixels against the page beside it.
  void controls_stand_out_from_the_page_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("proxy");
    QTest::newRow("eap, manual proxy") << "EAP" << "Manual proxy configuration";
    QTest::newRow("wep, automatic proxy") << "WEP" << "Automatic proxy configuration";
  }
  void controls_stand_out_from_the_page() {
    QFETCH(QString, security);
    QFETCH(QString, proxy);
    set_security(*page_, security.toStdString());
    page_->proxy_connection_type = proxy.toStdString();
    page_->sso = true;  // a ticked box and unticked ones
    render();
    // Large enough for the whole form to be in view without scrolling; the pixels of a control
    // outside the visible part could not be read from the grabbed image.
    view().resize(1400, 1400);
    settle();
    // Widget coordinates are used directly as image coordinates from here on, which holds at a
    // device pixel ratio of 1.
    const QImage image = view().grab().toImage();
    // Climbs from the input to the widget that the scroll area scrolls. Its parent is the viewport
    // and its grandparent the scroll area, which is what the loop looks for.
    const QWidget* form = named<QLineEdit>(view(), "WI-FI SSID")->parentWidget();
    while (!qobject_cast<QScrollArea*>(form->parentWidget()->parentWidget())) form = form->parentWidget();
    // The form's left padding: page and nothing else.
    const int page_x = form->mapTo(view_.get(), QPoint(25, 0)).x();

    struct Part {
      QString name;
      QRect area;  // in the view
    };
    std::vector<Part> parts;
    for (QLineEdit* edit : view().findChildren<QLineEdit*>()) {
      if (shown(edit)) parts.push_back({edit->placeholderText(), QRect(edit->mapTo(view_.get(), QPoint()), edit->size())});
    }
    for (QComboBox* list : view().findChildren<QComboBox*>()) {
      if (shown(list)) parts.push_back({list->accessibleName(), QRect(list->mapTo(view_.get(), QPoint()), list->size())});
    }
    for (QCheckBox* box : view().findChildren<QCheckBox*>()) {
      if (!shown(box)) continue;
      QStyleOptionButton option;
      option.initFrom(box);
      // The style is asked where it draws the box itself, as the widget may be larger than its
      // indicator. The rectangle comes in the check box's coordinates and is then moved into those
      // of the view.
      const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      parts.push_back({box->accessibleName(), indicator.translated(box->mapTo(view_.get(), QPoint()))});
    }
    // Inputs, lists and check boxes shown in each state.
    QCOMPARE(parts.size(), std::size_t(security == "EAP" ? 7 + 5 + 3 : 5 + 2 + 2));

    // The counts above make sure this loop misses nothing. Under EAP with a manual proxy it sees 7
    // inputs, 5 lists and 3 boxes, 15 parts in all; with WEP and an automatic proxy 5, 2 and 2, so
    // 9.
    for (const Part& part : parts) {
      const QColor page = image.pixelColor(page_x, part.area.center().y());
      // Makes sure the sample really is bare page; otherwise the ratios below would be measured
      // against some other colour.
      QCOMPARE(page, view().palette().color(QPalette::Window));
      const QPoint middle = part.area.center();
      struct Side {
        QPoint edge;
        QPoint inward;
      };
      // A QRect's right() and bottom() are its last pixels inside, so all four edges start on the
      // control and step inwards from there.
      const Side sides[] = {{{part.area.left(), middle.y()}, {1, 0}},
                            {{part.area.right(), middle.y()}, {-1, 0}},
                            {{middle.x(), part.area.top()}, {0, 1}},
                            {{middle.x(), part.area.bottom()}, {0, -1}}};
      for (const Side& side : sides) {
        double strongest = 1;
        // Three pixels deep, so a border counts even if its outermost pixel is blended. For a left
        // edge at x = 50 the columns 50, 51 and 52 are read, and the best of them has to reach 3 :
        // 1.
        for (int step = 0; step < 3; ++step) {
          strongest = std::max(strongest, contrast(page, image.pixelColor(side.edge + step * side.inward)));
        }
        QVERIFY2(strongest >= 3.0, qPrintable(QStringLiteral("%1 at (%2, %3): %4 : 1")
                                                  .arg(part.name)
                                                  .arg(side.edge.x())
                                                  .arg(side.edge.y())
                                                  .arg(strongest, 0, 'f', 2)));
      }
    }
  }

  // Shares, gaps and widths, measured on a window wide enough for the form's 900-pixel cap.
  void layout_follows_its_shares() {
    set_security(*page_, std::string(WifiSecurity::EAP));
    page_->proxy_connection_type = std::string(ProxyConnectionType::MANUAL);
    render();
    // 20 of the 2020 pixels are not shared out. Two fifths of the other 2000 give the information
    // panel 800, so the form starts at 820. The 1200 that remain are well over the form's cap of
    // 900.
    view().resize(2020, 900);
    QApplication::processEvents();
    const auto left = [this](QWidget* w) { return w->mapTo(view_.get(), QPoint(0, 0)).x(); };
    // Shares rarely fall on whole pixels, and nested layouts may each round, hence the tolerance
    // of a pixel and a half.
    const auto near = [](int actual, double expected) { return std::abs(actual - expected) <= 1.5; };

    QScrollArea* form = nullptr;
    QScrollArea* information = nullptr;
    // The area that holds the SSID input is the form and the other one the information panel; this
    // relies on the view having exactly these two.
    for (QScrollArea* area : view().findChildren<QScrollArea*>()) {
      (area->isAncestorOf(input(view(), "WI-FI SSID")) ? form : information) = area;
    }
    QVERIFY(form && information);
    QVERIFY(near(information->width(), 2000 * 2 / 5.0));
    QCOMPARE(left(form), information->width() + 20);
    QCOMPARE(form->width(), 900);

    // Pattern A: four fifths of a section, which is half the form past its 50-pixel padding.
    const double section = (form->viewport()->width() - 50) / 2.0;
    // The viewport width already leaves out a vertical scroll bar. If the viewport has the full
    // 900 pixels, a section is (900 - 50) / 2 = 425 wide and this input 4/5 of that, 340.
    QLineEdit* ssid = input(view(), "WI-FI SSID");
    QVERIFY2(near(ssid->width(), section * 4 / 5), qPrintable(QString::number(ssid->width())));
    QCOMPARE(left(ssid), left(form) + 50);
    QLineEdit* identity = input(view(), "Account Identity");
    // The EAP inputs are indented by 20, and their four fifths are taken from what remains: (425 -
    // 20) * 4 / 5 = 324 in the same example.
    QCOMPARE(left(identity), left(ssid) + 20);
    QVERIFY(near(identity->width(), (section - 20) * 4 / 5));
    QLineEdit* address = input(view(), "Proxy address");
    QLineEdit* port = input(view(), "Proxy port");
    // Address and port take two fifths of the section each, 170 of 425, and the port begins
    // exactly where the address ends.
    QVERIFY(near(address->width(), section * 2 / 5));
    QCOMPARE(left(port), left(address) + address->width());
    // Pattern B: the middle six ninths of the form.
    QLineEdit* email = input(view(), "Service Email");
    // `section` is half of the form's inner width, hence the doubling: six ninths of 850 are about
    // 566.7, and the input starts one ninth, about 94.4, to the right of the SSID input.
    QVERIFY(near(email->width(), section * 2 * 6 / 9));
    QVERIFY(near(left(email) - left(ssid), section * 2 / 9));

    // A narrow window narrows the form area to its panel instead of cutting it.
    view().resize(900, 700);
    QApplication::processEvents();
    QVERIFY(form->width() < 900);
    QVERIFY(left(form) + form->width() <= view().width());
    // The information panel scrolls instead: the lead beside a link keeps to one line.
    QCOMPARE(label(view(), "Please visit our site at")->height(), int(std::ceil(1.3 * 11)));
  }

  void text_sizes_and_faces_follow_their_role_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    // The table's column holds an int, so the weights are turned into plain integers before they
    // are streamed into the rows.
    const int regular = QFont::Normal;
    const int bold = QFont::Bold;
    QTest::newRow("app version") << "App Version 1.4.5" << 8 << regular << false;
    QTest::newRow("device version") << "Device Version 1.2.0" << 8 << regular << false;
    QTest::newRow("support lead") << "If you require support with your Brightpass device or this app:" << 11 << regular
                                  << false;
    QTest::newRow("site lead") << "Please visit our site at" << 11 << regular << false;
    QTest::newRow("site link") << "https://help.example/brightpass" << 11 << regular << false;
    QTest::newRow("mail link") << "help@help.example" << 11 << regular << false;
    QTest::newRow("introduction")
        << "This App allows you to update the configuration on the Brightpass USB device which you can use to enrol "
           "or re-enrol a Chromebook to your preferred Google Workspace Tenant."
        << 18 << regular << false;
    QTest::newRow("not connected") << "Before proceeding, ensure the Brightpass is not yet connected to this Device."
                                   << 15 << regular << false;
    QTest::newRow("wifi heading") << "WI-FI NETWORK CONFIGURATION" << 15 << bold << false;
    QTest::newRow("enrolment heading") << "CHROMEBOOK ENROLMENT ACCOUNT" << 15 << bold << false;
    QTest::newRow("help") << "Enter the WI-FI SSID to allow the Chromebook to connect to the internet." << 12 << regular
                          << false;
    QTest::newRow("input") << "Service Email" << 14 << regular << false;
    QTest::newRow("list") << PROXY_LIST << 14 << regular << false;
    QTest::newRow("check box label") << "This domain uses ADFS for Single Sign On access." << 12 << regular << false;
    QTest::newRow("eap note") << "This version of Brightpass only allows for an EAP method of PEAP" << 10
                              << int(QFont::DemiBold) << true;
    QTest::newRow("save") << "Save" << 16 << regular << false;
    QTest::newRow("clear") << "Clear" << 16 << regular << false;
    QTest::newRow("flash next") << "Flash Next Brightpass Device" << 16 << regular << false;
    QTest::newRow("status") << "Status" << 14 << bold << false;
    QTest::newRow("owner notice") << QString::fromUtf8(OWNER_NOTICE.data(), OWNER_NOTICE.size()) << 12 << regular
                                  << false;
  }
  void text_sizes_and_faces_follow_their_role() {
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QWidget* widget = widget_named(view(), name);
    QVERIFY2(widget, qPrintable(name));
    const QFont font = widget->font();
    // QFontInfo reports the font the system really found, so a size that was requested but not
    // delivered fails here.
    QCOMPARE(QFontInfo(font).pixelSize(), pixels);
    QCOMPARE(int(font.weight()), weight);
    QCOMPARE(font.italic(), italic);
    // No widget may bring a family of its own; the face is decided in one place, by the
    // application's font.
    QCOMPARE(font.family(), QApplication::font().family());
  }

  // Every text is drawn in a sans-serif face, whichever faces the system has: a capital I without
  // serifs is a narrow stem (about a quarter of its height at most in the sans-serif faces, bold
  // included; two fifths and more in the serif ones). On Windows, in Segoe UI where it is installed.
  void every_text_is_drawn_in_a_sans_serif_face() {
    for (const char* name : {"WI-FI NETWORK CONFIGURATION", "Service Email", "Save", "Status", "App Version 1.4.5"}) {
      QWidget* widget = widget_named(view(), name);
      QVERIFY2(widget, name);
      QFont large = widget->font();
      // At 100 pixels the proportions of the letter are no longer distorted by rounding to whole
      // pixels, as they would be at 8 or 15.
      large.setPixelSize(100);
      const QRectF ink = QFontMetricsF(large).tightBoundingRect(QStringLiteral("I"));
      // An I 72 pixels high has to be narrower than 24. The message names the face that was really
      // used, since that depends on the machine.
      QVERIFY2(ink.width() < ink.height() / 3, qPrintable(QStringLiteral("%1: drawn in %2, its I %3 by %4")
                                                              .arg(QLatin1String(name), QFontInfo(large).family())
                                                              .arg(ink.width())
                                                              .arg(ink.height())));
    }
    if (QSysInfo::kernelType() == QStringLiteral("winnt") && QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))) {
      QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Segoe UI"));
    }
  }

  void save_and_clear_stand_15_pixels_apart_left_of_the_centre() {
    QPushButton* save = named<QPushButton>(view(), "Save");
    QPushButton* clear = named<QPushButton>(view(), "Clear");
    QWidget* email = input(view(), "Service Email");
    QWidget* section = email->parentWidget();
    // Both positions are taken relative to the section, because the middle of the pair is compared
    // with the section's own centre below.
    const int save_left = left_in(save, section);
    const int clear_left = left_in(clear, section);
    QCOMPARE(clear_left - (save_left + save->width()), 15);
    // The row's 100 pixels of right padding move the pair's middle 50 pixels left of the centre.
    const double middle = (save_left + clear_left + clear->width()) / 2.0;
    // In a section 800 wide, the pair's middle has to be at 350. The tolerance of one pixel covers
    // odd widths.
    QVERIFY2(std::abs(middle - (section->width() / 2.0 - 50)) <= 1, qPrintable(QString::number(middle)));
  }

  void buttons_are_as_wide_as_their_label_plus_padding_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("save") << "Save";
    QTest::newRow("config saved") << "Config Saved!";
    QTest::newRow("clear") << "Clear";
    QTest::newRow("flash next") << "Flash Next Brightpass Device";
  }
  void buttons_are_as_wide_as_their_label_plus_padding() {
    QFETCH(QString, name);
    // Both flags bring the button for the next device on screen. They disable the save button too,
    // but its width must follow the same rule in that state.
    page_->device_flashed = page_->keep_values = true;
    // The save button carries one label at a time, so it takes the longer one only for the row
    // that looks for it.
    page_->save_button_label = name == "Config Saved!" ? name.toStdString() : "Save";
    render();
    settle();
    auto* button = named<QPushButton>(view(), name);
    QVERIFY(shown(button));
    const QFontMetrics metrics(button->font());
    // 5 pixels of padding on either side of the label, measured in the button's own font. The
    // exact comparison also proves that the layout does not stretch the button.
    QCOMPARE(button->width(), metrics.horizontalAdvance(name) + 10);
    QCOMPARE(button->height(), metrics.height() + 10);
  }

  void link_buttons_keep_their_fixed_widths() {
    // Both widths are fixed, so unlike the other buttons these do not follow the length of the
    // address they show.
    QCOMPARE(named<QPushButton>(view(), "https://help.example/brightpass")->width(), 200);
    QCOMPARE(named<QPushButton>(view(), "help@help.example")->width(), 160);
  }

  void link_buttons_take_the_link_colours_data() {
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("ink");
    QTest::newRow("resting") << false << QColor(0x00, 0x66, 0xCC);
    QTest::newRow("pointer over it") << true << QColor(0x85, 0x9E, 0xBC);
  }
  void link_buttons_take_the_link_colours() {
    QFETCH(bool, hovered);
    QFETCH(QColor, ink);
    auto* link = named<QPushButton>(view(), "https://help.example/brightpass");
    // The pointer over the link, or well away from it.
    if (hovered) {
      QTest::mouseMove(link);
    } else {
      // The last pixel at the bottom right of the view. The pointer is moved there explicitly,
      // since an earlier row or test may have left it on the link.
      QTest::mouseMove(view_.get(), QPoint(view().width() - 1, view().height() - 1));
    }
    // Where the pointer is real (Windows), its move arrives as an event of its own.
    QTRY_COMPARE(link->underMouse(), hovered);
    // Grabbed through the view and not from the button, so that what lies behind the link is in
    // the picture. RGB32 has no alpha, which lets pixels be compared with plain colours.
    const QImage image = view()
                             .grab(QRect(link->mapTo(view_.get(), QPoint(0, 0)), link->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // No background or border of its own: the corner shows the panel behind it.
    const QColor panel = image.pixelColor(0, 0);
    QCOMPARE(panel, view().palette().color(QPalette::Window));
    QVERIFY(only_ink_of(image, panel, ink));
  }

  void check_boxes_are_a_15_pixel_box_10_pixels_before_the_label_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("peap") << PEAP_QUESTION;
    QTest::newRow("sso") << "This domain uses ADFS for Single Sign On access.";
    QTest::newRow("keep values") << "Flash multiple Brightpass USB devices with this configuration.";
  }
  void check_boxes_are_a_15_pixel_box_10_pixels_before_the_label() {
    QFETCH(QString, name);
    set_security(*page_, std::string(WifiSecurity::EAP));
    render();
    settle();
    QCheckBox* box = named<QCheckBox>(view(), name);
    QLabel* caption = label(view(), name);
    QVERIFY(shown(box) && shown(caption));
    // The widget is no larger than its indicator: the text beside it is a separate label, and the
    // gap between the two is measured next.
    QCOMPARE(box->size(), QSize(15, 15));
    QCOMPARE(left_in(caption, view_.get()) - (left_in(box, view_.get()) + box->width()), 10);
  }

  void inputs_and_lists_have_a_padding_of_5_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("input") << "WI-FI SSID";
    QTest::newRow("masked input") << "Service Password";
    QTest::newRow("list") << SECURITY_LIST;
    QTest::newRow("proxy list") << PROXY_LIST;
  }
  void inputs_and_lists_have_a_padding_of_5() {
    QFETCH(QString, name);
    page_->wifi_ssid = page_->service_password = "x";
    render();
    settle();
    QWidget* field = widget_named(view(), name);
    QVERIFY(shown(field));
    // One line of text in the field's own font; the 10 added below are 5 pixels of padding above
    // it and 5 beneath.
    const int line = QFontMetrics(field->font()).height();
    QCOMPARE(field->sizeHint().height(), line + 10);
    // The hint alone is not enough: this makes sure the layout gives the field that height and
    // does not stretch it.
    QCOMPARE(field->height(), line + 10);
  }

  // The text itself starts 5 pixels inside the field, whatever the style's frame takes.
  void field_text_starts_5_pixels_in_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("input") << "WI-FI SSID";
    QTest::newRow("list") << SECURITY_LIST;
  }
  void field_text_starts_5_pixels_in() {
    QFETCH(QString, name);
    // A full block is ink from its left edge, so its first column is where the text starts.
    const QString block = QString(QChar(0x2588));
    page_->wifi_ssid = block.toStdString();
    render();
    auto* list = named<QComboBox>(view(), SECURITY_LIST);
    // The entry is overwritten in the widget, after render(), because the page can only select
    // among the list's own labels.
    list->setItemText(list->currentIndex(), block);
    settle();
    QWidget* field = widget_named(view(), name);
    const QColor ink = field->palette().color(QPalette::Text);
    // Where the block's ink begins when it is drawn 5 pixels from an edge in the same font.
    QImage reference(4 * field->height(), field->height(), QImage::Format_RGB32);
    // The text colour has to be clearly different from this black ground, or the scan for ink
    // would stop at column 0.
    reference.fill(Qt::black);
    {
      // The inner scope ends the painter before the image is read.
      QPainter painter(&reference);
      painter.setFont(field->font());
      painter.setPen(ink);
      // Drawn with the same font, vertical centring and inset as expected of the field. Comparing
      // with this image instead of the number 5 allows for any bearing the font gives the block.
      painter.drawText(QRect(5, 0, reference.width() - 5, reference.height()), Qt::AlignLeft | Qt::AlignVCenter, block);
    }
    // The first two columns of the field hold the style's frame.
    QCOMPARE(first_ink_column(field->grab().toImage(), 2, ink), first_ink_column(reference, 0, ink));
  }

  void texts_keep_a_line_height_of_1_3_times_their_size_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << "Writing to EEPROM" << 1;
    QTest::newRow("two lines") << "Writing to EEPROM\nDone!" << 2;
    // Worker texts are never read as markup: neither a tag nor an entity does anything.
    QTest::newRow("markup") << "Error: <br>port &lt;COM7&gt; busy" << 1;
  }
  void texts_keep_a_line_height_of_1_3_times_their_size() {
    QFETCH(QString, status);
    QFETCH(int, lines);
    page_->status = status.toStdString();
    render();
    settle();
    auto* text = status_line(view());
    QCOMPARE(text->text(), status);
    // Rounded up once for the whole text and not per line: one line is ceil(18.2) = 19 high, two
    // are ceil(36.4) = 37 and not 38. The markup row stays at one line because its tag is shown as
    // written.
    QCOMPARE(text->height(), int(std::ceil(lines * 1.3 * 14)));
  }

  // Texts remember their measures; a new text, size or wrapping width must be measured anew.
  void a_text_is_measured_anew_when_it_changes() {
    auto* text = status_line(view());
    // A QCOMPARE that fails in here leaves the lambda only; the test is marked as failed but goes
    // on with the next call.
    const auto shows = [&](const char* status, int lines) {
      page_->status = status;
      render();
      settle();
      QCOMPARE(text->height(), int(std::ceil(lines * 1.3 * 14)));
    };
    shows("Writing to EEPROM", 1);
    shows("Writing to EEPROM\nDone!", 2);
    // Back to the first text: a height remembered for the two lines must not survive the change.
    shows("Writing to EEPROM", 1);
    const int one_line = text->heightForWidth(10000);
    // Asked twice at one width, so that an answer from memory has to agree with the one that was
    // measured.
    QCOMPARE(text->heightForWidth(40), text->heightForWidth(40));
    QVERIFY(text->heightForWidth(40) > one_line);
    QFont larger = text->font();
    larger.setPixelSize(28);
    text->setFont(larger);
    // ceil(36.4) = 37: the measure taken at 14 pixels and this same width, which was 19, must be
    // forgotten along with the old font.
    QCOMPARE(text->heightForWidth(10000), int(std::ceil(1.3 * 28)));
  }

  void wrapped_texts_keep_the_line_height() {
    // 200 characters without a line break, far more than fits on one line, so every break comes
    // from wrapping.
    page_->status = QString("Writing ").repeated(25).toStdString();
    render();
    settle();
    auto* text = status_line(view());
    const double lines = text->height() / (1.3 * 14);
    // The height has to be a whole number of lines, give or take the rounding. Three lines are
    // 54.6 and round up to 55, which makes 3.02 lines and is 0.4 pixels off. More than 1.5 lines
    // proves that the text wrapped at all.
    QVERIFY2(lines > 1.5 && std::abs(lines - std::round(lines)) * 1.3 * 14 <= 1, qPrintable(QString::number(lines)));
    // The caption of a check box follows the same rule at its own size.
    QLabel* caption = label(view(), "Flash multiple Brightpass USB devices with this configuration.");
    QCOMPARE(caption->heightForWidth(10000), int(std::ceil(1.3 * 12)));
  }

  // A text as wide as its lines or wider is drawn from the layout that measured it, shifted for
  // its alignment; it must stand exactly where Qt's own layout at that width puts it, also after
  // the width changed (wrapped in between, or wider again).
  void a_text_is_drawn_as_laid_out_at_its_width_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("alignment");
    // The texts differ in how their lines come about: one line, trailing spaces, two paragraphs,
    // two lines in one paragraph, text running from right to left, and none at all. Each is
    // combined with each alignment, which makes 24 rows.
    const QString texts[] = {"CHROMEBOOK ENROLMENT ACCOUNT", "Trailing spaces   ", "Writing to EEPROM\nDone!",
                             QString("Two lines, one paragraph") + QChar::LineSeparator + "Done!",
                             QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"), ""};
    const std::pair<const char*, Qt::Alignment> alignments[] = {
        {"left", Qt::AlignLeft}, {"centre", Qt::AlignHCenter}, {"right", Qt::AlignRight}, {"justify", Qt::AlignJustify}};
    for (const auto& [name, alignment] : alignments) {
      for (const QString& text : texts) {
        QTest::addRow("%s %s", name, qPrintable(text.left(12))) << text << int(alignment);
      }
    }
  }
  void a_text_is_drawn_as_laid_out_at_its_width() {
    QFETCH(QString, content);
    QFETCH(int, alignment);
    const int pixels = 14;
    // The label has no parent here, so the test owns it and has to delete it.
    std::unique_ptr<QLabel> text(page_widgets::text(content, pixels, QFont::Bold));
    text->setAlignment(Qt::Alignment(alignment));
    // Qt's own layout of the same text at a width: the widget's font and alignment, plain text,
    // lines 1.3 times the size apart.
    QTextDocument reference;
    // A QTextDocument has a margin by default, which would shift the text and make the document
    // taller than the label.
    reference.setDocumentMargin(0);
    reference.setDefaultFont(text->font());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WordWrap);
    reference.setDefaultTextOption(wrapping);
    reference.setPlainText(content);
    QTextBlockFormat lines;
    lines.setLineHeight(1.3 * pixels, QTextBlockFormat::FixedHeight);
    lines.setAlignment(Qt::Alignment(alignment));
    QTextCursor all(&reference);
    // A line break in the content starts a new block, and the format has to reach all of them,
    // hence the selection of the whole document.
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lines);
    // The width the text takes without wrapping, rounded up so that it still fits on its lines at
    // this whole number of pixels.
    const int ideal = int(std::ceil(reference.idealWidth()));
    // Gives both drawings the same canvas, of the label's current size. The label therefore has to
    // be resized before either of them is made.
    const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
      QImage image(text->size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      draw(painter);
      return image;
    };
    // The same label goes through all widths, so what it remembers from one is in play at the
    // next: wrapped at a half, unwrapped again at one pixel more than needed, wrapped at a third,
    // then much wider and back. The order is part of the test.
    for (const int wanted : {ideal, ideal / 2, ideal + 1, ideal + 7, ideal / 3, ideal + 300, ideal + 1}) {
      // The empty text has no width of its own, and a label without any could not be drawn.
      const int width = std::max(1, wanted);
      text->resize(width, text->heightForWidth(width));
      // The empty flags leave out the window background, so only the glyphs land on the
      // transparent image, as in the reference.
      const QImage shown = drawn([&](QPainter& painter) { text->render(&painter, QPoint(), QRegion(), {}); });
      reference.setTextWidth(width);
      QCOMPARE(text->height(), int(std::ceil(reference.size().height())));
      const QImage expected = drawn([&](QPainter& painter) {
        QAbstractTextDocumentLayout::PaintContext context;
        // The document layout paints in the palette's text colour, while the label uses its
        // foreground role; without this line the two could differ in colour alone.
        context.palette.setColor(QPalette::Text, text->palette().color(text->foregroundRole()));
        reference.documentLayout()->draw(&painter, context);
      });
      QVERIFY2(shown == expected, qPrintable(QString("width %1").arg(width)));
    }
  }

  // The artwork is decoded on a thread of its own: the logo still knows its size at once, and
  // draws exactly the artwork, at its own size and scaled down.
  void logo_draws_its_artwork() {
    const QString resource = to_qstring(LOGO_RESOURCE);
    // Converted to the format the logo is drawn into below, so that the two images can be compared
    // pixel by pixel.
    const QImage artwork = QImage(resource).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!artwork.isNull());
    page_widgets::Logo logo(resource);
    QCOMPARE(logo.sizeHint(), artwork.size());
    // Twice the width does not enlarge the artwork: the height stops at its own.
    QCOMPARE(logo.heightForWidth(2 * artwork.width()), artwork.height());
    // Integer arithmetic from left to right, rounding down. Artwork of 301 by 200 would give 150 *
    // 200 / 301 = 99.
    QCOMPARE(logo.heightForWidth(artwork.width() / 2), artwork.width() / 2 * artwork.height() / artwork.width());
    // The first call follows soon after the constructor, with no event loop run in between, so a
    // logo that painted nothing until its decoding was announced would be caught.
    const auto drawn = [&](QSize size) {
      logo.resize(size);
      QImage image(size, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      logo.render(&painter, QPoint(), QRegion(), {});
      return image;
    };
    QCOMPARE(drawn(artwork.size()), artwork);
    // Scaled, not cut off: half the width and height hold about a quarter of the artwork's ink.
    const auto ink = [](const QImage& image) {
      double sum = 0;
      for (int y = 0; y < image.height(); ++y) {
        // Adding up alpha counts a half transparent edge pixel as half, so the total stays
        // comparable after smooth scaling.
        for (int x = 0; x < image.width(); ++x) sum += image.pixelColor(x, y).alphaF();
      }
      return sum;
    };
    const double share = ink(drawn(artwork.size() / 2)) / ink(artwork);
    // Half the width times half the height leaves a quarter of the pixels; the margin around 0.25
    // covers what scaling does to the edges.
    QVERIFY2(share > 0.22 && share < 0.28, qPrintable(QString::number(share)));
  }

  void a_missing_logo_takes_no_room() {
    // Nothing is stored under this path, so the image cannot be loaded and the logo has no size to
    // report.
    page_widgets::Logo logo(QStringLiteral(":/no/such/artwork.png"));
    QVERIFY(logo.sizeHint().isEmpty());
    QCOMPARE(logo.heightForWidth(100), 0);
    logo.resize(100, 100);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    logo.render(&painter, QPoint(), QRegion(), {});
    // Even when it is given room, a logo without artwork has to leave the canvas untouched.
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::transparent));
  }

  void an_ampersand_in_a_button_label_is_shown_as_written() {
    Settings settings;
    settings.support_website_url = "https://t.example/?a=1&b=2";
    settings.support_email_address = "r&d@t.example";
    MainPage page(make_status_channel().first);
    page.save_button_label = "R&D";
    // A view of its own, since the fixture's was built with support settings that contain no
    // ampersand.
    MainPageView view([](AppMessage) {}, settings);
    view.render(page);
    // The second render meets a button whose text is already escaped. It must neither escape it
    // again nor lose the doubled sign.
    view.render(page);
    for (const QString name : {"https://t.example/?a=1&b=2", "r&d@t.example", "R&D"}) {
      auto* button = named<QPushButton>(view, name);
      QVERIFY2(button, qPrintable(name));
      // "&&" is QPushButton's way of showing a single "&"; a lone "&" would vanish and make the
      // next letter an Alt shortcut.
      QCOMPARE(button->text(), QString(name).replace("&", "&&"));
      // A single "&" before the D would turn the label into the shortcut Alt+D, so an empty
      // mnemonic shows that the escaping worked.
      QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
    }
    auto* save = named<QPushButton>(view, "R&D");
    // Measured with one ampersand: the button has to be as wide as the text people see, not as its
    // escaped form.
    QCOMPARE(save->sizeHint().width(), QFontMetrics(save->font()).horizontalAdvance("R&D") + 10);
  }
};

// Supplies main() with a QApplication and runs the slots above. The class has Q_OBJECT in a source
// file and not a header, so the code generated by moc has to be included after it.
QTEST_MAIN(MainPageViewTest)
#include "test_main_page_view.moc"
