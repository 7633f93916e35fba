#include "pages/main_page/update.hpp"

#include "main/overloaded.hpp"

namespace brightpass {

Command update(MainPage& page, const AppMessage& message, PageEffects& effects, const Settings& settings) {
  (void)effects;
  (void)settings;
  return std::visit(overloaded{
                        [](const FocusNext&) { return Command::FocusNext; },
                        [](const FocusPrevious&) { return Command::FocusPrevious; },
                        [&](const PageMessage& m) {
                          if (const auto* status = std::get_if<StatusUpdated>(&m)) page.status = status->value;
                          return Command::None;
                        },
                    },
                    message);
}

}  // namespace brightpass
