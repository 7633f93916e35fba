#include "base/status_channel.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace brightpass {
namespace {

std::vector<std::string> drain(StatusReceiver& receiver) {
  std::vector<std::string> texts;
  while (auto text = receiver.receive()) texts.push_back(*text);
  return texts;
}

TEST(StatusChannel, KeepsEachSendersOrderAcrossThreadsAndClosesWithTheLastSender) {
  auto [sender, receiver] = make_status_channel();
  constexpr int PER_THREAD = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([t, s = StatusSender(sender)] {
      for (int i = 0; i < PER_THREAD; ++i) EXPECT_TRUE(s.send(std::to_string(t) + ":" + std::to_string(i)));
    });
  }
  { StatusSender dropped = std::move(sender); }
  for (auto& t : threads) t.join();

  // receive() returns empty only after every sender is gone and the queue is drained.
  const auto texts = drain(receiver);
  ASSERT_EQ(texts.size(), 3u * PER_THREAD);
  int next[3] = {0, 0, 0};
  for (const auto& text : texts) {
    const int t = text[0] - '0';
    EXPECT_EQ(text, std::to_string(t) + ":" + std::to_string(next[t]));
    ++next[t];
  }
}

TEST(StatusChannel, TextsSentBeforeAnyoneReceivesWaitInOrder) {
  auto [sender, receiver] = make_status_channel();
  sender.send("first");
  sender.send("second");
  EXPECT_EQ(receiver.try_receive(), "first");
  EXPECT_EQ(receiver.try_receive(), "second");
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST(StatusChannel, SendFailsQuietlyOnceTheReceiverIsGone) {
  auto [sender, receiver] = make_status_channel();
  { StatusReceiver gone = std::move(receiver); }
  EXPECT_FALSE(sender.send("late"));
}

TEST(StatusChannel, StopperWakesABlockedReceiveWhileSendersRemain) {
  auto [sender, receiver] = make_status_channel();
  const auto stop = receiver.stopper();
  std::optional<std::string> got = "not yet";
  std::thread waiting([&, r = std::move(receiver)]() mutable { got = r.receive(); });
  stop();
  waiting.join();
  EXPECT_EQ(got, std::nullopt);
  EXPECT_FALSE(sender.send("after stop"));
}

TEST(StatusChannel, MovedFromSenderNeitherSendsNorKeepsTheChannelOpen) {
  auto [sender, receiver] = make_status_channel();
  StatusSender moved = std::move(sender);
  EXPECT_FALSE(sender.send("x"));  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_TRUE(moved.send("y"));
  { StatusSender last = std::move(moved); }
  EXPECT_EQ(receiver.receive(), "y");
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

}  // namespace
}  // namespace brightpass
