// The question box: information icon, Yes and No, owned by no window (the system's message box,
// message_box.hpp), with a switch for test programs to answer it instead of a person.
// Threads: GUI thread only.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace brightpass {

// Blocks until answered; true for Yes. The error says why the box could not be shown.
std::expected<bool, std::string> ask_question_box(std::string_view title, std::string_view text);

// Lets a test program answer questions instead of a person (no answer: the box is shown). The
// app itself never sets one; only test programs link code that does.
using QuestionAnswerer = std::optional<bool> (*)(std::string_view title);
void set_question_answerer(QuestionAnswerer answerer);

}  // namespace brightpass
