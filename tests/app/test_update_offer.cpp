// The update offer as the user sees it: the system's real question box, answered by pressing its
// buttons.
#include <QtTest>
#include <functional>
#include <mutex>

#include "app/update_offer.hpp"
#include "auto_answer.hpp"
#include "box_watcher.hpp"
#include "platform/qt/question_box.hpp"

namespace brightpass {

class TestUpdateOffer : public QObject {
  Q_OBJECT

 private:
  // Waits for the box that `show` opens, records it and presses `answer`.
  static std::pair<bool, std::vector<testing::SeenBox>> answer_box(testing::BoxAnswer answer,
                                                                    const std::function<bool()>& show) {
    std::mutex mutex;
    std::vector<testing::SeenBox> seen;
    const testing::BoxWatcher watcher([&](const testing::SeenBox& box) {
      std::lock_guard lock(mutex);
      seen.push_back(box);
      return answer;
    });
    const bool result = show();
    std::lock_guard lock(mutex);
    return {result, seen};
  }

 private slots:
  void initTestCase() { set_question_answerer(&testing::answer_from_environment); }
  void init() { qunsetenv(testing::TEST_AUTO_ANSWER_VARIABLE); }

  void offer_is_an_information_question_owned_by_no_window_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Yes installs") << static_cast<int>(testing::BoxAnswer::Yes) << true;
    QTest::newRow("No does not") << static_cast<int>(testing::BoxAnswer::No) << false;
  }

  void offer_is_an_information_question_owned_by_no_window() {
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    const auto [result, seen] = answer_box(static_cast<testing::BoxAnswer>(answer), [] { return offer_update(); });
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].title, std::string("Brightpass Update available"));
    QCOMPARE(seen[0].text,
             std::string("An update for the Brightpass Configuration App is available. Would you like to install it?"));
    QCOMPARE(seen[0].icon, std::string("information"));
    QCOMPARE(seen[0].buttons, std::string("yes-no"));
    QVERIFY(!seen[0].owned);
    QCOMPARE(result, accepted);
  }

  // The test programs' answerer: "yes" and "no" answer without a box; anything else does not.
  void test_hook_answers_only_yes_or_no() {
    qputenv(testing::TEST_AUTO_ANSWER_VARIABLE, "yes");
    QVERIFY(offer_update());
    qputenv(testing::TEST_AUTO_ANSWER_VARIABLE, "no");
    QVERIFY(!offer_update());

    qputenv(testing::TEST_AUTO_ANSWER_VARIABLE, "YES please");
    const auto [result, seen] = answer_box(testing::BoxAnswer::No, [] { return offer_update(); });
    QCOMPARE(seen.size(), std::size_t{1});
    QVERIFY(!result);
  }
};

}  // namespace brightpass

QTEST_MAIN(brightpass::TestUpdateOffer)
#include "test_update_offer.moc"
