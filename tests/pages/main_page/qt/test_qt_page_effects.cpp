// The parts of the real page effects that run without a user: the restart after an update, the
// fault path, and the message boxes (the real ones, answered by a stand-in for the user). The
// desktop's launcher needs a person and is not run here.
#include "pages/main_page/qt/qt_page_effects.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <mutex>
#include <vector>

#include "base/fault.hpp"
#include "box_watcher.hpp"

namespace brightpass {

class QtPageEffectsTest : public QObject {
  Q_OBJECT

 private slots:
  void restart_failures_name_their_step_data();
  void restart_failures_name_their_step();
  void restart_starts_the_recorded_executable_without_arguments();
  void reported_fault_runs_the_handler_and_returns();
  void boxes_are_the_system_boxes_of_their_form_data();
  void boxes_are_the_system_boxes_of_their_form();
};

void QtPageEffectsTest::restart_failures_name_their_step_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QString>("prefix");
  QTest::newRow("no path recorded") << QByteArray() << "Could not get current exe: ";
  QTest::newRow("path not UTF-8") << QByteArray("/tmp/brightpass-\xff-app") << "Failed to convert current exe to str";
  QTest::newRow("file gone") << QByteArray("/nonexistent/brightpass/app") << "Failed to start updated process: ";
}

void QtPageEffectsTest::restart_failures_name_their_step() {
#ifdef Q_OS_UNIX
  QFETCH(QByteArray, path);
  QFETCH(QString, prefix);
  QtPageEffects effects{std::filesystem::path(path.toStdString())};
  const auto started = effects.start_new_instance();
  QVERIFY(!started);
  const QString error = QString::fromStdString(started.error());
  QVERIFY2(error.startsWith(prefix), qPrintable(error));
  if (prefix.endsWith(": ")) QVERIFY2(error.size() > prefix.size(), "the cause is missing");
#else
  QSKIP("Builds the failing paths the Unix way");
#endif
}

void QtPageEffectsTest::restart_starts_the_recorded_executable_without_arguments() {
#ifdef Q_OS_UNIX
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString marker = dir.filePath("started");
  const QString program = dir.filePath("updated app");  // a space, as in "Program Files"
  QFile script(program);
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\n"
                              "echo \"$# $BRIGHTPASS_RESTART_TEST $(pwd)\" > '%1.tmp'\n"
                              "mv '%1.tmp' '%1'\n")
                   .arg(marker)
                   .toUtf8());
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  qputenv("BRIGHTPASS_RESTART_TEST", "inherited");

  QtPageEffects effects{std::filesystem::path(program.toStdString())};
  const auto started = effects.start_new_instance();
  QVERIFY2(started, started ? "" : started.error().c_str());

  const auto marker_text = [&] {
    QFile file(marker);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  };
  QTRY_COMPARE(marker_text(), QStringLiteral("0 inherited %1").arg(QDir::currentPath()));
#else
  QSKIP("Uses a shell script as the updated executable");
#endif
}

void QtPageEffectsTest::reported_fault_runs_the_handler_and_returns() {
  std::vector<std::string> reported;
  const FaultHandler previous = install_fault_handler([&](const Fault& fault) { reported.push_back(fault.message); });
  QtPageEffects effects{std::filesystem::path{}};
  effects.report_fault("Could not open email application", std::source_location::current());
  install_fault_handler(previous);
  QCOMPARE(reported, std::vector<std::string>{"Could not open email application"});
}

void QtPageEffectsTest::boxes_are_the_system_boxes_of_their_form_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("icon");
  QTest::addColumn<QString>("buttons");
  QTest::addColumn<bool>("yes");
  QTest::newRow("error") << "error" << int(testing::BoxAnswer::Ok) << "error" << "ok" << false;
  QTest::newRow("notice") << "notice" << int(testing::BoxAnswer::Ok) << "information" << "ok" << false;
  QTest::newRow("question answered Yes") << "question" << int(testing::BoxAnswer::Yes) << "information" << "yes-no"
                                         << true;
  QTest::newRow("question answered No") << "question" << int(testing::BoxAnswer::No) << "information" << "yes-no"
                                        << false;
}

void QtPageEffectsTest::boxes_are_the_system_boxes_of_their_form() {
  QFETCH(QString, form);
  QFETCH(int, answer);
  QFETCH(QString, icon);
  QFETCH(QString, buttons);
  QFETCH(bool, yes);
  std::vector<testing::SeenBox> seen;
  std::mutex mutex;
  const testing::BoxWatcher watcher([&](const testing::SeenBox& box) {
    std::lock_guard lock(mutex);
    seen.push_back(box);
    return static_cast<testing::BoxAnswer>(answer);
  });
  std::vector<std::string> faults;
  const FaultHandler previous = install_fault_handler([&](const Fault& fault) { faults.push_back(fault.message); });
  QtPageEffects effects{std::filesystem::path{}};

  bool result = false;
  if (form == "error") effects.show_error("Please make sure all fields are filled");
  if (form == "notice") effects.show_notice("Config Cleared", "This configuration has been cleared.");
  if (form == "question") result = effects.ask_question("Update complete", "Would you like to restart the app?");
  install_fault_handler(previous);

  std::lock_guard lock(mutex);
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].title, std::string(form == "error" ? "Error" : form == "notice" ? "Config Cleared" : "Update complete"));
  QCOMPARE(seen[0].icon, icon.toStdString());
  QCOMPARE(seen[0].buttons, buttons.toStdString());
  QVERIFY(!seen[0].owned);
  QCOMPARE(result, yes);
  QVERIFY(faults.empty());
}

}  // namespace brightpass

QTEST_MAIN(brightpass::QtPageEffectsTest)
#include "test_qt_page_effects.moc"
