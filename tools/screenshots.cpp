// Renders the app's window offscreen at 1024 × 768 (one narrow one aside) in named states and writes one PNG per state,
// for the README and for review:
//   build/tools/brightpass_screenshots [OUTPUT_DIR]      (default: screenshots)
// The states are built directly, so every one can be shown whatever the page's handler does.
// Threads: single-threaded command-line tool.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "app/app.hpp"
#include "app/main_window.hpp"
#include "app/theme.hpp"
#include "base/settings.hpp"
#include "base/status_channel.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/qt/main_page_view.hpp"

namespace {

using namespace brightpass;

// One entry of the table that main walks. Its fields are filled by position, so a new field
// belongs at the end with a default, or the existing entries shift.
struct Shot {
  const char* name;
  std::function<void(MainPage&)> set_up;
  // Scroll the form down to the status line, where these states show their outcome.
  bool show_status = false;
  // An entry that needs another size must also spell out show_status before it, as "narrow" does
  // with false.
  QSize size{WINDOW_WIDTH, WINDOW_HEIGHT};
};

// Sets only the fields most states share. Wi-Fi security, proxy and status keep the page's
// defaults until the calling entry sets them.
void fill_common(MainPage& page) {
  page.wifi_ssid = "Classroom-West";
  page.service_email = "enrol@school.example";
  page.service_password = "correct horse";
}

// Shots are rendered in this order. Each name becomes a file name, "wep" giving wep.png, so a
// repeated name would overwrite the earlier picture.
const Shot SHOTS[] = {
    {"fresh", [](MainPage&) {}},
    {"wep",
     [](MainPage& page) {
       fill_common(page);
       page.wifi_security = std::string(WifiSecurity::WEP);
       page.wifi_password = "0123456789";
     }},
    {"eap",
     [](MainPage& page) {
       fill_common(page);
       page.wifi_security = std::string(WifiSecurity::EAP);
       page.eap_method = std::string(EapMethod::PEAP);
       page.eap_auth_method = std::string(EapAuthMethod::MSCHAPV2);
       page.eap_server_side_check = std::string(EapServerSideCheck::DEFAULT_CHECK_SERVER);
       page.eap_account_identity = "wifi-enrol@school.example";
       page.eap_account_identity_password = "radius secret";
       page.peap_identity_same_as_service_account = true;
     }},
    {"automatic_proxy",
     [](MainPage& page) {
       fill_common(page);
       page.proxy_connection_type = std::string(ProxyConnectionType::AUTOMATIC);
       page.proxy_auto_config_url = "http://proxy.school.example/proxy.pac";
     }},
    {"manual_proxy",
     [](MainPage& page) {
       fill_common(page);
       page.wifi_security = std::string(WifiSecurity::PSK);
       page.wifi_password = "wpa passphrase";
       page.proxy_connection_type = std::string(ProxyConnectionType::MANUAL);
       page.proxy_manual_address = "10.20.0.1";
       page.proxy_manual_port = "3128";
     }},
    {"saved",
     [](MainPage& page) {
       fill_common(page);
       page.sso = true;
       page.save_button_label = "Config Saved!";
       page.status = "Please turn on CAPS LOCK and plug in the Brightpass Device to upload the Configuration data.";
     },
     true},
    {"flashed",
     [](MainPage& page) {
       fill_common(page);
       page.keep_values = true;
       page.device_flashed = true;
       page.save_button_label = "Config Saved!";
       page.status =
           "Done! You can now remove the Brightpass from this device and plug it in to your prepared Chromebooks.";
     },
     true},
    // Too narrow for both panels: the information panel scrolls sideways, the form narrows.
    {"narrow",
     [](MainPage& page) {
       fill_common(page);
       page.wifi_security = std::string(WifiSecurity::WEP);
     },
     false, QSize(720, 540)},
};

// Needs a laid-out view, because scrolling works from the label's current geometry. Without a
// matching label it does nothing and reports nothing.
void scroll_to_status(QWidget& view) {
  for (auto* label : view.findChildren<QLabel*>()) {
    // The label is recognised by its accessible description, so this text must stay equal to the
    // one the view sets.
    if (label->accessibleDescription() != QStringLiteral("Status")) continue;
    // The walk goes on to the top instead of stopping at the first scroll area, so nested areas
    // all bring the label into view, with a 20 pixel margin above and below.
    for (QWidget* up = label->parentWidget(); up; up = up->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(label, 0, 20);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin while it is constructed. A value
  // already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  apply_theme(application);

  // An option is never a directory name: "--help" once became a directory of screenshots.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    // A request for help prints to stdout and exits 0. Wrong use, such as "-x" or two directories,
    // prints the same text to stderr and exits 2.
    const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::fprintf(asked ? stdout : stderr, "usage: brightpass_screenshots [OUTPUT_DIR]   (default: screenshots)\n");
    return asked ? 0 : 2;
  }
  const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
  // Creates the directory with any missing parents, and also succeeds when it already exists.
  if (!output.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(output.path()));
    return 1;
  }

  Settings settings;
  settings.support_website_url = "https://talvor.example/support";
  settings.support_email_address = "support@talvor.example";
  auto [sender, receiver] = make_status_channel();

  for (const Shot& shot : SHOTS) {
    // A new page for each shot, so nothing set for one state leaks into the next.
    MainPage page(sender);
    shot.set_up(page);

    MainWindow window([](AppMessage) {});
    window.setWindowTitle(App::title());
    // Both handlers ignore their messages, so the page stays as set_up left it. This pointer keeps
    // ownership of the view while the window displays it.
    auto view = std::make_unique<MainPageView>([](AppMessage) {}, settings);
    view->render(page);
    window.set_content(view.get());
    window.resize(shot.size);
    window.show();
    // Word-wrapped rows settle over a few layout passes.
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    if (shot.show_status) {
      scroll_to_status(*view);
      // Lets the scrolled position take effect before the window is grabbed.
      QApplication::processEvents();
    }

    const QString file = output.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    // The format follows from the .png suffix. The first failure ends the run, leaving the
    // pictures already written.
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
    std::printf("%s\n", qPrintable(file));
    // Detaches the view before the end of the iteration, where it is destroyed ahead of the window
    // because it was declared later.
    window.set_content(nullptr);
  }
  return 0;
}
