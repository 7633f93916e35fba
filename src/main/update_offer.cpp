/*
 * Asks the user the update question; false is a real No, because a failed box panics instead.
 */
#include "main/update_offer.hpp"

#include "main/fault.hpp"
#include "platform/question_box.hpp"

namespace brightpass {

bool offer_update() {
  const auto accepted = ask_question_box(UPDATE_OFFER_TITLE, UPDATE_OFFER_TEXT);
  if (!accepted) panic("Could not show message box: " + accepted.error());
  return *accepted;
}

}  // namespace brightpass
