// The order in which upload attempts write to devices. Two Saves made close together start two
// attempts that find the same new port in the same pass; left alone, they would write within
// milliseconds of each other and whichever line came last would stay in the device. Each attempt
// holds a turn, taken when its Save is accepted, and writes only after every earlier attempt has
// written, failed, or shown that it is not waiting for the port this one writes to.
// Threads: take() on the thread that accepts Saves, in the order it accepts them; a Turn then
// belongs to its attempt's worker thread. Turns of one WriteTurns may live on any threads.
#pragma once

#include <cstdint>
#include <memory>

namespace brightpass {

namespace detail {
struct WriteTurnsState;
}

class WriteTurn {
 public:
  WriteTurn(WriteTurn&& other) noexcept;
  WriteTurn& operator=(WriteTurn&& other) noexcept;
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;
  // Ends the attempt's claim: later attempts no longer wait for it.
  ~WriteTurn();

  // Called as each port listing of the attempt's discovery begins.
  void listing_started();
  // The attempt has its port and will write to it.
  void port_found();
  // Blocks until no earlier attempt can still write before this one: each has ended, or is still
  // discovering and has begun two listings since this call (a listing begun after this one found
  // its port sees that port, and the next one begins only after the first found nothing for it).
  void wait_for_earlier_writes();

 private:
  friend class WriteTurns;
  WriteTurn(std::shared_ptr<detail::WriteTurnsState> state, std::uint64_t number);

  std::shared_ptr<detail::WriteTurnsState> state_;
  std::uint64_t number_ = 0;
};

class WriteTurns {
 public:
  WriteTurns();
  // The next turn: it writes after every turn taken before it.
  WriteTurn take();

 private:
  std::shared_ptr<detail::WriteTurnsState> state_;
};

}  // namespace brightpass
