#include "app/main_window.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace brightpass {

MainWindow::MainWindow(MessageSink sink) : sink_(std::move(sink)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The window has no minimum size: the page's scroll areas take what the content needs.
  layout_->setSizeConstraint(QLayout::SetNoConstraint);
}

void MainWindow::set_content(QWidget* content) {
  if (content == content_) return;
  if (content_) layout_->removeWidget(content_);
  content_ = content;
  if (content_) layout_->addWidget(content_);
}

void MainWindow::move_focus(bool next) { QWidget::focusNextPrevChild(next); }

// Qt calls this on the window when a focused widget lets Tab or Shift+Tab (without Control or
// Alt) through; a widget that takes the key never gets here.
bool MainWindow::focusNextPrevChild(bool next) {
  if (!keys_as_messages_) return QWidget::focusNextPrevChild(next);
  sink_(next ? AppMessage{FocusNext{}} : AppMessage{FocusPrevious{}});
  return true;
}

// Control+Tab skips Qt's own focus handling and reaches the window only when no widget has
// accepted it on the way up.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  const bool tab = event->key() == Qt::Key_Tab;
  const bool backtab = event->key() == Qt::Key_Backtab;
  if (!tab && !backtab) {
    QWidget::keyPressEvent(event);
    return;
  }
  const bool previous = backtab || event->modifiers().testFlag(Qt::ShiftModifier);
  sink_(previous ? AppMessage{FocusPrevious{}} : AppMessage{FocusNext{}});
  event->accept();
}

// Qt would keep running while any other top-level window is visible, and a worker's error box is
// one (it belongs to no window so that the form stays usable). The app ends with its window.
void MainWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) QCoreApplication::quit();
}

}  // namespace brightpass
