// The interface through which the shell drives the page on show.
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "base/status_channel.hpp"
#include "pages/main_page/app_message.hpp"
#include "pages/main_page/command.hpp"

class QWidget;

namespace brightpass {

class Page;

struct PageUpdate {
  Command command = Command::None;
  std::unique_ptr<Page> successor;  // replaces the page on show when set
};

class Page {
 public:
  virtual ~Page() = default;
  // Handles one message and returns the command for the window to run.
  virtual PageUpdate update(const AppMessage& message) = 0;
  // The widget tree showing the current state. The page owns it and may hand out the same tree
  // every time, brought up to date.
  virtual QWidget* view() = 0;
};

// Where widgets send the messages of user actions.
using MessageSink = std::function<void(AppMessage)>;

using PageFactory = std::function<std::unique_ptr<Page>(StatusSender sender, MessageSink sink)>;

}  // namespace brightpass
