// The application's one window. Turns Tab and Shift+Tab presses that no widget has taken into
// focus messages, and moves the focus only when the page asks for it. Closing it ends the
// application's event loop, whatever other windows (a worker's error box) are still open.
// Threads: GUI thread only.
#pragma once

#include <QWidget>

#include "pages/main_page/qt/page.hpp"

class QVBoxLayout;

namespace brightpass {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(MessageSink sink);

  // Shows `content` as the window's whole area (the window takes no ownership beyond Qt's
  // parent relation; the page keeps its widget).
  void set_content(QWidget* content);
  // The real focus move, run for the page's focus commands.
  void move_focus(bool next);
  // While false, focus moves that Qt starts on its own (a focused row being hidden) are not
  // taken for Tab presses.
  void set_keys_as_messages(bool on) { keys_as_messages_ = on; }

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  MessageSink sink_;
  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
  bool keys_as_messages_ = true;
};

}  // namespace brightpass
