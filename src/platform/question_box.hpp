// The native question box: information icon, Yes and No, owned by no window.
//
// Test builds only (BRIGHTPASS_TEST_HOOKS, set when the tests are built; never in the app
// preset): with BRIGHTPASS_TEST_AUTO_ANSWER set to "yes" or "no" in the environment, the box is
// not shown and that answer is returned, and the question's title goes to standard error. It
// lets the end-to-end test answer the update offer and the restart question of a real app that
// runs offscreen, where nobody can click. It answers questions only; it changes nothing else.
// Threads: GUI thread only.
#pragma once

#include <string_view>

namespace brightpass {

inline constexpr const char* TEST_AUTO_ANSWER_VARIABLE = "BRIGHTPASS_TEST_AUTO_ANSWER";

// Blocks until answered; true for Yes.
bool ask_question_box(std::string_view title, std::string_view text);

}  // namespace brightpass
