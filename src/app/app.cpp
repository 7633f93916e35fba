#include "app/app.hpp"

#include <QMetaObject>

#include "app/main_window.hpp"

namespace brightpass {

App::App(StatusSender sender, StatusReceiver receiver, const PageFactory& make_page)
    : window_(std::make_unique<MainWindow>([this](AppMessage m) { dispatch(std::move(m)); })),
      status_receiver_(std::move(receiver)) {
  window_->setWindowTitle(title());
  window_->resize(WINDOW_WIDTH, WINDOW_HEIGHT);
  page_ = make_page(StatusSender(sender), [this](AppMessage m) { dispatch(std::move(m)); });
  render();
  start_status_stream();
}

App::~App() {
  if (stop_status_stream_) stop_status_stream_();
  if (status_stream_.joinable()) status_stream_.join();
  page_.reset();
}

QString App::title() { return QStringLiteral("Talvor Brightpass Configuration App"); }

void App::dispatch(AppMessage message) {
  waiting_.push_back(std::move(message));
  if (handling_) return;
  handling_ = true;
  while (!waiting_.empty()) {
    AppMessage next = std::move(waiting_.front());
    waiting_.pop_front();
    handle(next);
  }
  handling_ = false;
}

void App::handle(const AppMessage& message) {
  PageUpdate result = page_->update(message);
  if (result.successor) page_ = std::move(result.successor);
  render();
  run(result.command);
  start_status_stream();
}

void App::render() {
  // Rows that render hides may hold the focus; Qt then moves it on its own, which is no Tab press.
  window_->set_keys_as_messages(false);
  window_->set_content(page_->view());
  window_->set_keys_as_messages(true);
}

void App::run(Command command) {
  switch (command) {
    case Command::None:
      break;
    case Command::FocusNext:
      window_->move_focus(true);
      break;
    case Command::FocusPrevious:
      window_->move_focus(false);
      break;
    case Command::CloseWindow:
      window_->close();
      break;
  }
}

void App::start_status_stream() {
  if (!status_receiver_) return;
  StatusReceiver receiver = std::move(*status_receiver_);
  status_receiver_.reset();
  stop_status_stream_ = receiver.stopper();
  status_stream_ = std::thread([this, receiver = std::move(receiver)]() mutable {
    while (auto news = receiver.receive()) {
      QMetaObject::invokeMethod(
          this, [this, news = std::move(*news)] { dispatch(PageMessage{StatusUpdated{news}}); },
          Qt::QueuedConnection);
    }
  });
}

}  // namespace brightpass
