// The program's entry point: the start-up order, then Qt's event loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/app.hpp"
#include "app/fault_box.hpp"
#include "app/installation.hpp"
#include "app/main_window.hpp"
#include "app/theme.hpp"
#include "base/fault.hpp"
#include "base/settings.hpp"
#include "base/status_channel.hpp"
#include "functions/crash_reports/crash_reporter.hpp"
#if BRIGHTPASS_SELF_UPDATE
#include "app/update_offer.hpp"
#include "functions/self_updater/update_startup.hpp"
#endif
#include "pages/main_page/qt/main_page_screen.hpp"
#include "platform/current_executable.hpp"
#include "platform/process_end.hpp"
#include "platform/qt/font_configuration.hpp"

namespace {

// Qt reports a platform it cannot start (no display, no plugin) as a fatal message and then
// aborts; the app ends with status 1 and the description instead.
void startup_message_handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "Error: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

QtMessageHandler qt_handler = nullptr;

// Once the toolkit runs, a fatal message from it is a fault like any other: reported, then the
// usual ending.
void running_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) brightpass::panic("Qt: " + message.toStdString());
  if (qt_handler) qt_handler(type, context, message);
}

}  // namespace

int main(int, char** argv) {
  using namespace brightpass;
  route_terminate_to_fault_handler();

  const auto executable = current_executable_path();
  const auto settings_path = settings_file(executable);
  const Settings settings = settings_path ? load_settings(*settings_path) : Settings{};
  // First of the start-up steps, so that every later fault is filed and shown.
  install_crash_reporter(crash_reporter_config(settings, show_fault_box));
  std::jthread font_configuration = read_font_configuration_ahead();

  auto [sender, receiver] = make_status_channel();

  // Message boxes before the window (the update offer, a crash report) need the toolkit, so it
  // starts before the update check. Only its start is watched for a platform that cannot start;
  // later fatal messages are faults.
  const QtMessageHandler previous_handler = qInstallMessageHandler(startup_message_handler);
  // The app reads no command line: Qt sees only the program's name, so no option of its own
  // (platform, style, geometry) can be slipped in.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  // Lets the desktop match the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.talvor.Brightpass"));
  qt_handler = previous_handler;
  qInstallMessageHandler(running_message_handler);
  apply_theme(application);
  // Before the first text is shown: an update offer's box is one.
  if (font_configuration.joinable()) font_configuration.join();

#if BRIGHTPASS_SELF_UPDATE
  // Asks the update service before the window opens; an accepted update installs on its own
  // thread and reports through the status channel.
  run_startup_update(settings, executable, sender, offer_update);
#endif

  App app(std::move(sender), std::move(receiver),
          [&](StatusSender page_sender, MessageSink sink) {
            return make_main_page_screen(std::move(page_sender), std::move(sink), settings,
                                         executable.value_or(std::filesystem::path{}));
          });
  app.window().show();
  const int status = application.exec() == 0 ? 0 : 1;

  // Device workers and the update installer may still be running; they end with the process,
  // without running static destructors under their feet, but an executable swap under way is
  // finished first (on Windows the executable is missing between its two moves).
  end_process(status);
}
