#include "base/status_channel.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace brightpass {

namespace detail {
struct StatusChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<WorkerNews> queue;
  int senders = 0;
  bool receiver_closed = false;
};

namespace {

// Closes the receiving side for good: a blocked receive() wakes, queued news goes, sends fail.
void close_receiving(StatusChannelState& state) {
  {
    std::lock_guard lock(state.mutex);
    state.receiver_closed = true;
    state.queue.clear();
  }
  state.ready.notify_all();
}

}  // namespace
}  // namespace detail

StatusSender::StatusSender(std::shared_ptr<detail::StatusChannelState> state) : state_(std::move(state)) {
  std::lock_guard lock(state_->mutex);
  ++state_->senders;
}

StatusSender::StatusSender(const StatusSender& other) : state_(other.state_) {
  if (state_) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
}

StatusSender& StatusSender::operator=(const StatusSender& other) {
  if (this != &other) {
    StatusSender copy(other);
    *this = std::move(copy);
  }
  return *this;
}

StatusSender::StatusSender(StatusSender&& other) noexcept : state_(std::move(other.state_)) {}

StatusSender& StatusSender::operator=(StatusSender&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

StatusSender::~StatusSender() { release(); }

void StatusSender::release() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    --state_->senders;
  }
  // The receiver may be waiting for the channel to close.
  state_->ready.notify_all();
  state_.reset();
}

bool StatusSender::send(WorkerNews news) const {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver_closed) return false;
    state_->queue.push_back(std::move(news));
  }
  state_->ready.notify_one();
  return true;
}

StatusReceiver::StatusReceiver(std::shared_ptr<detail::StatusChannelState> state) : state_(std::move(state)) {}

StatusReceiver& StatusReceiver::operator=(StatusReceiver&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

StatusReceiver::~StatusReceiver() { close(); }

void StatusReceiver::close() {
  if (state_) detail::close_receiving(*state_);
}

std::optional<WorkerNews> StatusReceiver::receive() {
  if (!state_) return std::nullopt;
  std::unique_lock lock(state_->mutex);
  state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0 || state_->receiver_closed; });
  if (state_->receiver_closed || state_->queue.empty()) return std::nullopt;
  WorkerNews news = std::move(state_->queue.front());
  state_->queue.pop_front();
  return news;
}

std::optional<WorkerNews> StatusReceiver::try_receive() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->receiver_closed || state_->queue.empty()) return std::nullopt;
  WorkerNews news = std::move(state_->queue.front());
  state_->queue.pop_front();
  return news;
}

std::function<void()> StatusReceiver::stopper() const {
  return [state = state_] {
    if (state) detail::close_receiving(*state);
  };
}

std::pair<StatusSender, StatusReceiver> make_status_channel() {
  auto state = std::make_shared<detail::StatusChannelState>();
  return {StatusSender(state), StatusReceiver(state)};
}

}  // namespace brightpass
