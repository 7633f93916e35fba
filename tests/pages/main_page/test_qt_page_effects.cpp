// The parts of the real page effects that run without a user: the restart after an update and
// the fault path. Message boxes and the desktop's launcher need a person and are not run here.
#include "pages/main_page/qt_page_effects.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "main/fault.hpp"

namespace brightpass {

class QtPageEffectsTest : public QObject {
  Q_OBJECT

 private slots:
  void restart_failures_name_their_step_data();
  void restart_failures_name_their_step();
  void restart_starts_the_recorded_executable_without_arguments();
  void reported_fault_runs_the_handler_and_returns();
};

// A row pairs a recorded path with the start of the error it must give. A prefix that ends in a
// colon and a space tells the test that a cause has to follow it.
void QtPageEffectsTest::restart_failures_name_their_step_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QString>("prefix");
  QTest::newRow("no path recorded") << QByteArray() << "Could not get current exe: ";
  // The byte 0xff occurs nowhere in valid UTF-8. The hex escape ends at the hyphen, which is no
  // hex digit.
  QTest::newRow("path not UTF-8") << QByteArray("/tmp/brightpass-\xff-app") << "Failed to convert current exe to str";
  QTest::newRow("file gone") << QByteArray("/nonexistent/brightpass/app") << "Failed to start updated process: ";
}

void QtPageEffectsTest::restart_failures_name_their_step() {
#ifdef Q_OS_UNIX
  QFETCH(QByteArray, path);
  QFETCH(QString, prefix);
  // On Unix a filesystem path keeps the bytes it is given, so the 0xff of the second row gets
  // through unchanged.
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

// The started program is a script that reports its argument count, an inherited variable and its
// working directory, so one line of text proves all three.
void QtPageEffectsTest::restart_starts_the_recorded_executable_without_arguments() {
#ifdef Q_OS_UNIX
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString marker = dir.filePath("started");
  const QString program = dir.filePath("updated app");  // a space, as in "Program Files"
  QFile script(program);
  QVERIFY(script.open(QIODevice::WriteOnly));
  // The line goes to a .tmp file that is then renamed, so the polling below finds either no marker
  // or a complete one, not a half-written line.
  script.write(QStringLiteral("#!/bin/sh\n"
                              "echo \"$# $BRIGHTPASS_RESTART_TEST $(pwd)\" > '%1.tmp'\n"
                              "mv '%1.tmp' '%1'\n")
                   .arg(marker)
                   .toUtf8());
  // Closing writes out the buffered text and gives up the write handle. Linux can refuse to
  // execute a file that is still open for writing.
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // This must be set before the start, because a child gets the environment as it is at that
  // moment.
  qputenv("BRIGHTPASS_RESTART_TEST", "inherited");

  QtPageEffects effects{std::filesystem::path(program.toStdString())};
  const auto started = effects.start_new_instance();
  QVERIFY2(started, started ? "" : started.error().c_str());

  // Gives an empty string while the marker does not exist yet, which the retrying comparison takes
  // as not equal and tries again.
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
  // Restored before the comparison, because a failing QCOMPARE returns from the slot at once and
  // would leave a handler installed that refers to the dead local vector.
  install_fault_handler(previous);
  QCOMPARE(reported, std::vector<std::string>{"Could not open email application"});
}

}  // namespace brightpass

QTEST_MAIN(brightpass::QtPageEffectsTest)
#include "test_qt_page_effects.moc"
