#include "platform/question_box.hpp"

#include <QMessageBox>
#include <QString>

#ifdef BRIGHTPASS_TEST_HOOKS
#include <cstdio>
#include <cstdlib>
#include <optional>
#endif

namespace brightpass {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

#ifdef BRIGHTPASS_TEST_HOOKS
std::optional<bool> test_auto_answer() {
  const char* value = std::getenv(TEST_AUTO_ANSWER_VARIABLE);
  if (!value) return std::nullopt;
  const std::string_view answer(value);
  if (answer == "yes") return true;
  if (answer == "no") return false;
  return std::nullopt;
}
#endif

}  // namespace

bool ask_question_box(std::string_view title, std::string_view text) {
#ifdef BRIGHTPASS_TEST_HOOKS
  if (const auto answer = test_auto_answer()) {
    std::fprintf(stderr, "%s: answered %s: %.*s\n", TEST_AUTO_ANSWER_VARIABLE, *answer ? "Yes" : "No",
                 static_cast<int>(title.size()), title.data());
    std::fflush(stderr);
    return *answer;
  }
#endif
  QMessageBox box(QMessageBox::Information, q(title), q(text), QMessageBox::Yes | QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace brightpass
