// The Configuration page as the shell drives it: the page state, its update handler with the
// real effects, and its widget tree.
// Threads: GUI thread only.
#pragma once

#include <filesystem>
#include <memory>

#include "base/settings.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/page_effects.hpp"
#include "pages/main_page/qt/page.hpp"

namespace brightpass {

class MainPageView;

class MainPageScreen final : public Page {
 public:
  MainPageScreen(StatusSender sender, MessageSink sink, Settings settings, std::unique_ptr<PageEffects> effects);
  ~MainPageScreen() override;

  PageUpdate update(const AppMessage& message) override;
  // The one widget tree of the page, brought up to date with the state.
  QWidget* view() override;

  const MainPage& state() const { return state_; }

 private:
  MainPage state_;
  Settings settings_;
  std::unique_ptr<PageEffects> effects_;
  std::unique_ptr<MainPageView> view_;
};

// The page with the real effects: Qt message boxes, the desktop's URI launcher, restarts of
// `executable` (the path recorded at start-up), and device workers on detached threads.
std::unique_ptr<Page> make_main_page_screen(StatusSender sender, MessageSink sink, const Settings& settings,
                                            std::filesystem::path executable);

}  // namespace brightpass
