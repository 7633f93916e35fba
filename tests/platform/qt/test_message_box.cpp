// The system's message box in its three forms, shown for real and answered as a person would.
#include "platform/qt/message_box.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "box_watcher.hpp"

namespace brightpass {
namespace {

using testing::BoxAnswer;
using testing::SeenBox;

struct BoxCase {
  const char* name;
  MessageBoxForm form;
  const char* title;
  const char* text;
  BoxAnswer answer;
  const char* icon;
  const char* buttons;
  bool result;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

// Every box seen while it lives, each answered with `answer`.
class Watched {
 public:
  explicit Watched(BoxAnswer answer)
      : watcher_([this, answer](const SeenBox& box) {
          std::lock_guard lock(mutex_);
          seen_.push_back(box);
          return answer;
        }) {}
  std::vector<SeenBox> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<SeenBox> seen_;
  testing::BoxWatcher watcher_;
};

class MessageBox : public ::testing::TestWithParam<BoxCase> {
 protected:
  testing::ApplicationForBoxes application;

  void expect_seen_once(const std::vector<SeenBox>& seen) {
    const BoxCase& c = GetParam();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, c.title);
    EXPECT_EQ(seen[0].text, c.text);
    EXPECT_EQ(seen[0].icon, c.icon);
    EXPECT_EQ(seen[0].buttons, c.buttons);
    EXPECT_FALSE(seen[0].owned);
    EXPECT_TRUE(seen[0].plain_text);
  }
};

TEST_P(MessageBox, ShowsItsFormAndReturnsTheAnswer) {
  const BoxCase& c = GetParam();
  Watched watched(c.answer);

  const auto result = show_message_box(c.form, c.title, c.text);

  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, c.result);
  expect_seen_once(watched.seen());
}

// A worker's box (a fault in a device worker): only that thread waits for it.
TEST_P(MessageBox, FromAnotherThreadOnlyThatThreadWaitsAndTheWindowsStayUsable) {
  const BoxCase& c = GetParam();
  Watched watched(c.answer);

  std::expected<bool, std::string> result = std::unexpected(std::string("not shown"));
  application.run_on_other_thread([&] { result = show_message_box(c.form, c.title, c.text); });

  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, c.result);
  const std::vector<SeenBox> seen = watched.seen();
  expect_seen_once(seen);
  EXPECT_FALSE(seen[0].holds_other_windows);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MessageBox,
    ::testing::Values(
        BoxCase{"error", MessageBoxForm::Error, "Error", "The proxy port is not a valid number", BoxAnswer::Ok, "error",
                "ok", false},
        BoxCase{"error_report_as_written", MessageBoxForm::Error, "Error",
                "A panic has occurred in application version 1.4.5. File <b>src/a.cpp</b> line no. 3\n"
                " 0# std::vector<int>::at caf\xC3\xA9 \xE2\x9C\x93",
                BoxAnswer::Ok, "error", "ok", false},
        BoxCase{"notice", MessageBoxForm::Notice, "Config Cleared", "This configuration has been cleared.", BoxAnswer::Ok,
                "information", "ok", false},
        BoxCase{"question_yes", MessageBoxForm::Question, "Update complete",
                "An update was installed. Would you like to restart the app to apply the changes?", BoxAnswer::Yes,
                "information", "yes-no", true},
        BoxCase{"question_no", MessageBoxForm::Question, "Brightpass Update available",
                "An update for the Brightpass Configuration App is available. Would you like to install it?",
                BoxAnswer::No, "information", "yes-no", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brightpass
