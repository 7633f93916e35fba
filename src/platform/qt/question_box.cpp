#include "platform/qt/question_box.hpp"

#include <atomic>

#include "platform/qt/message_box.hpp"

namespace brightpass {

namespace {

std::atomic<QuestionAnswerer> answerer{nullptr};

}  // namespace

void set_question_answerer(QuestionAnswerer a) { answerer = a; }

std::expected<bool, std::string> ask_question_box(std::string_view title, std::string_view text) {
  if (const QuestionAnswerer a = answerer.load()) {
    if (const auto answer = a(title)) return *answer;
  }
  return show_message_box(MessageBoxForm::Question, title, text);
}

}  // namespace brightpass
