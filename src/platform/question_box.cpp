#include "platform/question_box.hpp"
#include "platform/qt_text.hpp"

#include <QMessageBox>
#include <QString>
#include <atomic>

namespace brightpass {

namespace {

std::atomic<QuestionAnswerer> answerer{nullptr};

}  // namespace

void set_question_answerer(QuestionAnswerer a) { answerer = a; }

bool ask_question_box(std::string_view title, std::string_view text) {
  if (const QuestionAnswerer a = answerer.load()) {
    if (const auto answer = a(title)) return *answer;
  }
  QMessageBox box(QMessageBox::Information, to_qstring(title), to_qstring(text), QMessageBox::Yes | QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace brightpass
