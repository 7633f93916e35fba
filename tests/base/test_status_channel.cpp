#include "base/status_channel.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "worker_news_printing.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;

// The texts of the status notes received; any other kind fails the test.
std::vector<std::string> drain(StatusReceiver& receiver) {
  std::vector<std::string> texts;
  while (auto news = receiver.receive()) texts.push_back(testing::note_text_of(*news));
  return texts;
}

TEST(StatusChannel, KeepsEachSendersOrderAcrossThreadsAndClosesWithTheLastSender) {
  auto [sender, receiver] = make_status_channel();
  constexpr int PER_THREAD = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([t, s = StatusSender(sender)] {
      for (int i = 0; i < PER_THREAD; ++i) {
        EXPECT_TRUE(s.send(StatusNote{std::to_string(t) + ":" + std::to_string(i)}));
      }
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
  sender.send(StatusNote{"first"});
  sender.send(StatusNote{"second"});
  EXPECT_EQ(receiver.try_receive(), WorkerNews{StatusNote{"first"}});
  EXPECT_EQ(receiver.try_receive(), WorkerNews{StatusNote{"second"}});
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

// What arrives is what was sent, kind and every field: nothing is turned into a bare text.
TEST(StatusChannel, CarriesEveryKindOfNewsWhole) {
  const std::vector<WorkerNews> sent = {
      WaitBegun{"plug it in", std::nullopt}, WaitBegun{"settling", 3s},          StatusNote{"a step"},
      DeviceWritten{"done", true},           DeviceWritten{"done again", false}, UpdateInstalled{"installed"},
  };
  auto [sender, receiver] = make_status_channel();
  for (const WorkerNews& news : sent) EXPECT_TRUE(sender.send(news));
  { StatusSender last = std::move(sender); }
  std::vector<WorkerNews> received;
  while (auto news = receiver.receive()) received.push_back(std::move(*news));
  EXPECT_EQ(received, sent);
}

TEST(StatusChannel, SendFailsQuietlyOnceTheReceiverIsGone) {
  auto [sender, receiver] = make_status_channel();
  { StatusReceiver gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(StatusNote{"late"}));
}

TEST(StatusChannel, StopperWakesABlockedReceiveWhileSendersRemain) {
  auto [sender, receiver] = make_status_channel();
  const auto stop = receiver.stopper();
  std::optional<WorkerNews> got = StatusNote{"not yet"};
  std::thread waiting([&, r = std::move(receiver)]() mutable { got = r.receive(); });
  stop();
  waiting.join();
  EXPECT_EQ(got, std::nullopt);
  EXPECT_FALSE(sender.send(StatusNote{"after stop"}));
}

TEST(StatusChannel, MovedFromSenderNeitherSendsNorKeepsTheChannelOpen) {
  auto [sender, receiver] = make_status_channel();
  StatusSender moved = std::move(sender);
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is the point
  EXPECT_FALSE(sender.send(StatusNote{"x"}));
  EXPECT_TRUE(moved.send(StatusNote{"y"}));
  { StatusSender last = std::move(moved); }
  EXPECT_EQ(receiver.receive(), WorkerNews{StatusNote{"y"}});
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

}  // namespace
}  // namespace brightpass
