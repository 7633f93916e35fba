// The status channel: the only road by which worker threads (device uploads, the update
// installer) talk to the window. It carries their news (base/worker_news.hpp), whole and in each
// sender's order. Unbounded, many senders, one receiver.
// Threads: a StatusSender may be used and copied on any thread; the StatusReceiver belongs to
// the one status-stream thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/worker_news.hpp"

namespace brightpass {

namespace detail {
struct StatusChannelState;
}

class StatusSender {
 public:
  StatusSender(const StatusSender& other);
  StatusSender& operator=(const StatusSender& other);
  StatusSender(StatusSender&& other) noexcept;
  StatusSender& operator=(StatusSender&& other) noexcept;
  ~StatusSender();

  // Never blocks. Returns false, dropping the news, when the receiving end is gone
  // (the application is shutting down).
  bool send(WorkerNews news) const;

  // Whether both senders feed the same channel.
  bool same_channel(const StatusSender& other) const { return state_ == other.state_; }
  // Senders of one channel are interchangeable: equal as values.
  bool operator==(const StatusSender& other) const { return same_channel(other); }

 private:
  friend std::pair<StatusSender, class StatusReceiver> make_status_channel();
  explicit StatusSender(std::shared_ptr<detail::StatusChannelState> state);
  void release();

  std::shared_ptr<detail::StatusChannelState> state_;
};

class StatusReceiver {
 public:
  StatusReceiver(StatusReceiver&&) noexcept = default;
  StatusReceiver& operator=(StatusReceiver&&) noexcept;
  StatusReceiver(const StatusReceiver&) = delete;
  StatusReceiver& operator=(const StatusReceiver&) = delete;
  ~StatusReceiver();

  // Blocks until news arrives. Empty once every sender is gone and the queue is drained, or
  // after the stopper has been called.
  std::optional<WorkerNews> receive();
  // Never blocks: the next queued news, if any.
  std::optional<WorkerNews> try_receive();

  // A callable that any thread may use to close the receiving side for good: a blocked
  // receive() wakes and returns empty, and later sends are dropped. Lets the window close
  // without waiting for workers that still hold senders.
  std::function<void()> stopper() const;

 private:
  friend std::pair<StatusSender, StatusReceiver> make_status_channel();
  explicit StatusReceiver(std::shared_ptr<detail::StatusChannelState> state);
  void close();

  std::shared_ptr<detail::StatusChannelState> state_;
};

std::pair<StatusSender, StatusReceiver> make_status_channel();

}  // namespace brightpass
