// The update offer as the user sees it: a real question box, answered by clicking its buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "main/update_offer.hpp"
#include "auto_answer.hpp"
#include "platform/question_box.hpp"

namespace brightpass {

class TestUpdateOffer : public QObject {
  Q_OBJECT

 private:
  // The defaults for shown, has_parent and icon differ from what the offer test expects, so a box
  // that was never recorded cannot pass.
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool has_parent = true;
    bool shown = false;
  };

  // Waits for the box that `show` opens, records it and clicks `answer`.
  static std::pair<bool, Seen> answer_box(QMessageBox::StandardButton answer, const std::function<bool()>& show) {
    Seen seen;
    // The box blocks inside show(), so the click has to come from a timer that the box's own event
    // loop runs. An interval of 0 fires whenever that loop is idle.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      // Stopping before the click ensures one box is recorded and answered only once.
      poll.stop();
      seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget() != nullptr, true};
      box->button(answer)->click();
    });
    poll.start();
    // Returns after the timer has clicked the button, or at once if no box opens, in which case
    // seen.shown stays false.
    const bool result = show();
    return {result, seen};
  }

 private slots:
  void initTestCase() { set_question_answerer(&testing::answer_from_environment); }
  // Qt Test runs this before each test function and data row, so an answer set by one test cannot
  // suppress the box in the next.
  void init() { qunsetenv(testing::TEST_AUTO_ANSWER_VARIABLE); }

  // Each row runs the test of the same name once. The button travels as an int and is cast back
  // there.
  void offer_is_an_information_question_owned_by_no_window_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Yes installs") << static_cast<int>(QMessageBox::Yes) << true;
    QTest::newRow("No does not") << static_cast<int>(QMessageBox::No) << false;
  }

  void offer_is_an_information_question_owned_by_no_window() {
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    const auto [result, seen] = answer_box(static_cast<QMessageBox::StandardButton>(answer), [] { return offer_update(); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Brightpass Update available"));
    QCOMPARE(seen.text,
             QStringLiteral("An update for the Brightpass Configuration App is available. Would you like to install it?"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!seen.has_parent);
    QCOMPARE(result, accepted);
  }

  // The test programs' answerer: "yes" and "no" answer without a box; anything else does not.
  void test_hook_answers_only_yes_or_no() {
    // No poller runs for these two calls, so a box opening here would wait for a click that never
    // comes.
    qputenv(testing::TEST_AUTO_ANSWER_VARIABLE, "yes");
    QVERIFY(offer_update());
    qputenv(testing::TEST_AUTO_ANSWER_VARIABLE, "no");
    QVERIFY(!offer_update());

    // Text that merely begins like an answer must not count as one, so the real box opens and
    // answer_box has to click it.
    qputenv(testing::TEST_AUTO_ANSWER_VARIABLE, "YES please");
    const auto [result, seen] = answer_box(QMessageBox::No, [] { return offer_update(); });
    QVERIFY(seen.shown);
    QVERIFY(!result);
  }
};

}  // namespace brightpass

QTEST_MAIN(brightpass::TestUpdateOffer)
#include "test_update_offer.moc"
