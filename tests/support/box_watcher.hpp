// Stands in for the user at the app's message boxes (platform/qt/message_box.hpp): notes each box
// as it opens and presses the button asked for. The boxes are the real ones; only the click is
// stood in for.
//  - Qt's boxes: watches the QApplication's windows; create the watcher on the GUI thread once the
//    application exists. `on_box` runs on the GUI thread, and the click is queued to it.
//  - The system's own (Windows): watches every window this process opens for the system's
//    dialog, from a thread of its own. `on_box` runs on the box's own thread once the box runs its
//    message loop, and the click is posted to the box.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace brightpass::testing {

struct SeenBox {
  std::string title;
  std::string text;
  std::string icon;     // "error", "information" or "other"
  std::string buttons;  // "ok", "yes-no" or "other"
  bool owned = true;    // whether a window owns it
  bool plain_text = false;           // whether its text is shown as written, never as markup
  bool holds_other_windows = false;  // whether the app's other windows take no input meanwhile
};

enum class BoxAnswer { Ok, Yes, No, LeaveOpen };

class BoxWatcher {
 public:
  explicit BoxWatcher(std::function<BoxAnswer(const SeenBox&)> on_box);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// What a box needs to be shown from a test program that has no window of its own: Qt's boxes a
// QApplication on the tests' Qt platform; the system's own, nothing.
class ApplicationForBoxes {
 public:
  ApplicationForBoxes();
  ~ApplicationForBoxes();
  ApplicationForBoxes(const ApplicationForBoxes&) = delete;
  ApplicationForBoxes& operator=(const ApplicationForBoxes&) = delete;

  // Runs `work` on a thread of its own and returns once it has ended, while this (the GUI)
  // thread goes on handling events, such as showing the boxes `work` asks for.
  void run_on_other_thread(const std::function<void()>& work);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace brightpass::testing
