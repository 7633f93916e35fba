// The Configuration page's own widgets and looks: text with the page's line height, the logo, and
// the text inputs, lists, buttons and check box captions sized to the page's padding. The page's
// layout (which widget stands where) is main_page_view.cpp's; nothing here knows the form.
// Threads: GUI thread, but for the logo's artwork, which is decoded on a thread of its own.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTextDocument>
#include <future>
#include <optional>
#include <vector>

class QScrollArea;

namespace brightpass::page_widgets {

// Makes the page's own accessibility interfaces known to Qt; idempotent.
void install_page_accessibility();

// Only the attributes set here override the inherited font, so the face stays the app's.
void style_text(QWidget* widget, int pixels, QFont::Weight weight = QFont::Normal, bool italic = false);

// Read-only text whose lines stand the page's line height apart. QLabel keeps the font's own line
// spacing, and only rich text could change that, which would read a worker's status text as
// markup; so the plain text is laid out here, in a document of its own, and QLabel keeps the
// text, alignment and accessibility.
class Text : public QLabel {
 public:
  explicit Text(const QString& content = {});

  int heightForWidth(int width) const override;
  // As QLabel: a wrapping text asks for its unwrapped width up to about 80 characters.
  QSize sizeHint() const override;
  // As QLabel: a wrapping text narrows down to its longest word, and its height is that of its
  // unwrapped lines.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // What the text measures wrapped at one width.
  struct Measure {
    qreal width;
    qreal height;
    qreal ideal_width;
  };

  // Rebuilds the document, and forgets the measures, when the text, font or alignment changed.
  void keep_up() const;
  // The document holding the current text, font and alignment, wrapped at `width` (-1: unwrapped).
  const QTextDocument& laid_out(qreal width) const;
  // The measures at `width` (-1: unwrapped). Layouts ask for the same few widths over and over,
  // and each new width means shaping the whole text again: each is laid out once per text.
  const Measure& measured(qreal width) const;
  const Measure& remember(Measure measure) const;
  // How far right the unwrapped layout is drawn to stand where a layout at `width` would put it;
  // nothing where it would not draw the same (the text wraps at `width`, or its centred or
  // right-aligned lines would each need a shift of their own).
  std::optional<qreal> unwrapped_shift(int width) const;

  mutable QTextDocument document_;
  mutable std::vector<Measure> measures_;
  mutable bool built_ = false;
  mutable QString built_text_;
  mutable QFont built_font_;
  mutable Qt::Alignment built_alignment_;
};

// A Text of `pixels` size in the given weight and slant.
QLabel* text(const QString& content, int pixels, QFont::Weight weight = QFont::Normal, bool italic = false);
// A help line above a field.
QLabel* help(const char* content);
// A section's title.
QLabel* heading(const char* content);

// A frameless scroll area with thin scroll bars, resizing `content` to its width.
QScrollArea* scroll_area(QWidget* content, Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical);

// The logo at its own size when that fits, else scaled down with its aspect ratio kept.
// Decoding the artwork is a few milliseconds of the start-up, and only painting needs it: it is
// decoded on a thread of its own while the rest of the page is built, which needs only its size.
class Logo final : public QWidget {
 public:
  // `resource`: where the PNG artwork sits among the compiled-in resources.
  explicit Logo(const QString& resource);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  static constexpr int MINIMUM_WIDTH = 120;
  QSize natural_;
  std::future<QImage> decoding_;
  QPixmap image_;
};

// A one-line text input with the page's padding: the style's frame and Qt's own inner margin
// count towards the padding before the text, and the height is a line of text plus the padding
// above and below. Drawn with the page's boundary.
class TextInput final : public QLineEdit {
 public:
  TextInput();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // QLineEdit keeps this many pixels between its contents rectangle and the text; it is not
  // published by Qt.
  static constexpr int QT_INNER_MARGIN = 2;

  QSize with_padded_height(QSize size) const;
  void fit_padding();
};

// A list that leaves the mouse wheel to the form's scrolling (turning the wheel over a list while
// scrolling must not pick another entry), that shows its label at the page's padding, and that
// ends a label too long for its share with an ellipsis instead of cutting it off mid-letter.
// Drawn with the page's boundary. Screen readers know it by its accessible name (the question it
// answers); its current entry is its value.
class ChoiceList final : public QComboBox {
 public:
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QSize with_padded_height(QSize size) const;
};

// Shows `label` on a button as written. QPushButton takes "&" as the marker of a keyboard shortcut
// and hides it, so a label such as "R&D" or an address with "&" in it is escaped first.
void show_label(QPushButton* button, const QString& label);

// A push button as wide as its label plus the padding on either side, and a line of text plus
// the padding high (Fusion would make it at least 80 pixels wide). Enter presses it as well as
// space does.
class Button final : public QPushButton {
 public:
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The look of a link on the page: a button drawn as coloured text.
QString link_style();

// The box alone: without the label spacing Fusion keeps even for a check box without text.
QString check_box_style();

// A check box drawn with the page's boundary around its box, ticked by Enter as well as space.
class CheckBox final : public QCheckBox {
 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The status line: its text is its accessible name, so a screen reader reads the current status
// and hears every new one (Qt announces a label's name change); it is the window's status bar.
class StatusText final : public Text {
 public:
  StatusText();
};

// A check box's caption that wraps at its width (QCheckBox's own text never wraps); clicking it
// clicks the box.
class Caption final : public Text {
 public:
  explicit Caption(QCheckBox* box);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCheckBox* box_;
};

}  // namespace brightpass::page_widgets
