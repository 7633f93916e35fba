#include "pages/main_page/qt/main_page_screen.hpp"

#include "pages/main_page/message_handler.hpp"
#include "pages/main_page/qt/main_page_view.hpp"
#include "pages/main_page/qt/qt_page_effects.hpp"

namespace brightpass {

MainPageScreen::MainPageScreen(StatusSender sender, MessageSink sink, Settings settings,
                               std::unique_ptr<PageEffects> effects)
    : state_(std::move(sender)),
      settings_(std::move(settings)),
      effects_(std::move(effects)),
      view_(std::make_unique<MainPageView>(std::move(sink), settings_)) {}

MainPageScreen::~MainPageScreen() = default;

PageUpdate MainPageScreen::update(const AppMessage& message) {
  return PageUpdate{brightpass::update(state_, message, *effects_, settings_), nullptr};
}

QWidget* MainPageScreen::view() {
  view_->render(state_);
  return view_.get();
}

std::unique_ptr<Page> make_main_page_screen(StatusSender sender, MessageSink sink, const Settings& settings,
                                            std::filesystem::path executable) {
  return std::make_unique<MainPageScreen>(std::move(sender), std::move(sink), settings,
                                          std::make_unique<QtPageEffects>(std::move(executable)));
}

}  // namespace brightpass
