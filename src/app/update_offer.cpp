#include "app/update_offer.hpp"

#include "base/fault.hpp"
#include "platform/qt/question_box.hpp"

namespace brightpass {

bool offer_update() {
  const auto accepted = ask_question_box(UPDATE_OFFER_TITLE, UPDATE_OFFER_TEXT);
  if (!accepted) panic("Could not show message box: " + accepted.error());
  return *accepted;
}

}  // namespace brightpass
