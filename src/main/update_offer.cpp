#include "main/update_offer.hpp"

#include "platform/question_box.hpp"

namespace brightpass {

bool offer_update() { return ask_question_box(UPDATE_OFFER_TITLE, UPDATE_OFFER_TEXT); }

}  // namespace brightpass
