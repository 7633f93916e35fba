/*
 * Keeps earlier-numbered upload attempts ahead of later ones through one mutex-guarded map shared
 * by every turn. Taking a turn enters it under the next number, progress calls update its entry,
 * and the destructor removes it. Each change wakes the waiters, which then test the entries
 * numbered below their own again.
 */
#include "functions/leonardo/write_turns.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace brightpass {

namespace detail {

struct WriteTurnsState {
  enum class Phase { Discovering, PortFound };
  struct Attempt {
    Phase phase = Phase::Discovering;
    std::uint64_t listings = 0;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t next_number = 0;
  std::map<std::uint64_t, Attempt> running;  // an ended attempt is no longer here
};

}  // namespace detail

WriteTurns::WriteTurns() : state_(std::make_shared<detail::WriteTurnsState>()) {}

WriteTurn WriteTurns::take() {
  const std::lock_guard lock(state_->mutex);
  const std::uint64_t number = state_->next_number++;
  state_->running.emplace(number, detail::WriteTurnsState::Attempt{});
  return WriteTurn(state_, number);
}

WriteTurn::WriteTurn(std::shared_ptr<detail::WriteTurnsState> state, std::uint64_t number)
    : state_(std::move(state)), number_(number) {}

WriteTurn::WriteTurn(WriteTurn&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), number_(other.number_) {}

WriteTurn& WriteTurn::operator=(WriteTurn&& other) noexcept {
  if (this != &other) {
    // The claim held so far moves into a local whose destructor ends it when this block closes;
    // overwriting state_ directly would leave the old number in the map and block later turns.
    WriteTurn ended(std::move(*this));
    state_ = std::exchange(other.state_, nullptr);
    number_ = other.number_;
  }
  return *this;
}

WriteTurn::~WriteTurn() {
  // A moved-from turn has no state and must not erase the entry its successor now owns.
  if (!state_) return;
  {
    const std::lock_guard lock(state_->mutex);
    state_->running.erase(number_);
  }
  state_->changed.notify_all();
}

void WriteTurn::listing_started() {
  {
    const std::lock_guard lock(state_->mutex);
    ++state_->running.at(number_).listings;
  }
  state_->changed.notify_all();
}

void WriteTurn::port_found() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->running.at(number_).phase = detail::WriteTurnsState::Phase::PortFound;
  }
  state_->changed.notify_all();
}

void WriteTurn::wait_for_earlier_writes() {
  using Phase = detail::WriteTurnsState::Phase;
  std::unique_lock lock(state_->mutex);
  const auto& running = state_->running;
  // How far each earlier attempt that is still discovering had listed when this one began to wait.
  std::map<std::uint64_t, std::uint64_t> listed_before;
  for (const auto& [number, attempt] : running) {
    if (number < number_ && attempt.phase == Phase::Discovering) listed_before.emplace(number, attempt.listings);
  }
  // An attempt at 3 listings when the wait began stops blocking at 5. One with its port blocks
  // until its entry is erased, however many listings it made.
  state_->changed.wait(lock, [&] {
    for (const auto& [number, attempt] : running) {
      // The map is ordered by number, so no earlier attempt follows.
      if (number >= number_) break;
      if (attempt.phase == Phase::PortFound) return false;
      const auto before = listed_before.find(number);
      if (before != listed_before.end() && attempt.listings < before->second + 2) return false;
    }
    return true;
  });
}

}  // namespace brightpass
