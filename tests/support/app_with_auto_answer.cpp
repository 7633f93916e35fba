// Linked beside the app's own main() into the test copy of the app: installs the environment's
// answers to question boxes before main() runs.
#include "auto_answer.hpp"

namespace {

const bool installed = [] {
  brightpass::set_question_answerer(&brightpass::testing::answer_from_environment);
  return true;
}();

}  // namespace
