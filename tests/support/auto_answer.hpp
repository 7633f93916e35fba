// Answers the app's question boxes from the environment, for tests that run the real app where
// nobody can click: BRIGHTPASS_TEST_AUTO_ANSWER=yes or =no answers every question and writes its
// title to standard error; any other value, or none, leaves the box to be shown. Only test
// programs link this; the app itself has no such switch.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/qt/question_box.hpp"

namespace brightpass::testing {

inline constexpr const char* TEST_AUTO_ANSWER_VARIABLE = "BRIGHTPASS_TEST_AUTO_ANSWER";

inline std::optional<bool> answer_from_environment(std::string_view title) {
  const char* value = std::getenv(TEST_AUTO_ANSWER_VARIABLE);
  if (!value) return std::nullopt;
  const std::string_view answer(value);
  if (answer != "yes" && answer != "no") return std::nullopt;
  std::fprintf(stderr, "%s: answered %s: %.*s\n", TEST_AUTO_ANSWER_VARIABLE, answer == "yes" ? "Yes" : "No",
               static_cast<int>(title.size()), title.data());
  std::fflush(stderr);
  return answer == "yes";
}

}  // namespace brightpass::testing
