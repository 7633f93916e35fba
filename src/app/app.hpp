// The application object: owns the window and the page on show, passes every message to the
// page one at a time, shows the page's widgets, and turns the workers' news into StatusUpdated.
// Threads: GUI thread only, except the status-stream thread it starts once, which only posts to
// the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "base/status_channel.hpp"
#include "pages/main_page/app_message.hpp"
#include "pages/main_page/qt/page.hpp"

namespace brightpass {

class MainWindow;

inline constexpr int WINDOW_WIDTH = 1024;
inline constexpr int WINDOW_HEIGHT = 768;

class App : public QObject {
  Q_OBJECT

 public:
  // Creates the page with a clone of `sender` (the given one is dropped) and keeps `receiver`
  // until the status stream takes it.
  App(StatusSender sender, StatusReceiver receiver, const PageFactory& make_page);
  ~App() override;

  static QString title();

  MainWindow& window() { return *window_; }
  Page& page() { return *page_; }

  // Hands one message to the page. A message that arrives while another is being handled (a
  // worker's news during a message box) waits and is handled after it, in order.
  void dispatch(AppMessage message);

  // The status subscription: the first call starts the one stream thread with the receiving
  // end; later calls find the receiver gone and do nothing.
  void start_status_stream();
  bool status_stream_running() const { return status_stream_.joinable(); }
  // Messages that arrived during the one being handled, waiting for their turn.
  size_t waiting_messages() const { return waiting_.size(); }

 private:
  void handle(const AppMessage& message);
  void render();
  void run(Command command);

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Page> page_;
  std::optional<StatusReceiver> status_receiver_;
  std::function<void()> stop_status_stream_;
  std::thread status_stream_;
  std::deque<AppMessage> waiting_;
  bool handling_ = false;
};

}  // namespace brightpass
