// The native question box: information icon, Yes and No, owned by no window.
// Threads: GUI thread only.
#pragma once

#include <optional>
#include <string_view>

namespace brightpass {

// Blocks until answered; true for Yes.
bool ask_question_box(std::string_view title, std::string_view text);

// Lets a test program answer questions instead of a person (no answer: the box is shown). The
// app itself never sets one; only test programs link code that does.
using QuestionAnswerer = std::optional<bool> (*)(std::string_view title);
void set_question_answerer(QuestionAnswerer answerer);

}  // namespace brightpass
