#include "pages/main_page/qt/page_widgets.hpp"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextLayout>
#include <QTextCursor>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "pages/main_page/qt/page_look.hpp"

namespace brightpass::page_widgets {

using namespace page_look;

namespace {

// A reader of the compiled-in PNG alone: left to find the format itself, Qt first loads every
// image format plugin installed to ask whether it can read the file.
void read_png_only(QImageReader& reader) {
  reader.setFormat("png");
  reader.setAutoDetectImageFormat(false);
}

int pixel_size(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

// Thin scroll bars: a bar that is all scroller, no arrows, no margin.
QString scroll_bar_style() {
  return QStringLiteral(
             "QScrollBar { background: transparent; border: none; margin: 0; }"
             "QScrollBar:vertical { width: %1px; }"
             "QScrollBar:horizontal { height: %1px; }"
             "QScrollBar::handle { background: %2; border-radius: %3px; }"
             "QScrollBar::handle:vertical { min-height: %4px; }"
             "QScrollBar::handle:horizontal { min-width: %4px; }"
             "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %5; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
      .arg(QString::number(SCROLL_BAR_WIDTH), SCROLL_HANDLE.name(), QString::number(SCROLL_BAR_WIDTH / 2),
           QString::number(SCROLL_HANDLE_MIN_LENGTH), SCROLL_HANDLE_ACTIVE.name());
}

bool is_enter(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat();
}

// A rounded line on the outermost pixels of `area`, over the style's own frame.
void draw_boundary(QPainter& painter, QRect area) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(BOUNDARY, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), BOUNDARY_RADIUS, BOUNDARY_RADIUS);
  painter.restore();
}

// On Linux, Qt names a list by its current entry and leaves the question to a label relation, so
// a screen reader that reads names hears "None" instead of what is asked. A ChoiceList is named by
// its accessible name; its current entry is its value, and its drop-down entries its child, as in
// Qt's own list interface.
class ChoiceListAccessible final : public QAccessibleWidget {
 public:
  explicit ChoiceListAccessible(ChoiceList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return list()->currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const bool open = list()->view()->isVisible();
    state.hasPopup = true;
    state.expandable = true;
    state.expanded = open;
    state.collapsed = !open;
    return state;
  }

  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == list()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      list()->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }
};

class StatusAccessible final : public QAccessibleWidget {
 public:
  explicit StatusAccessible(StatusText* status) : QAccessibleWidget(status, QAccessible::StatusBar) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* page_accessibility(const QString&, QObject* object) {
  if (auto* list = dynamic_cast<ChoiceList*>(object)) return new ChoiceListAccessible(list);
  if (auto* status = dynamic_cast<StatusText*>(object)) return new StatusAccessible(status);
  return nullptr;
}

}  // namespace

void install_page_accessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(page_accessibility);
    return true;
  }();
  (void)installed;
}

void style_text(QWidget* widget, int pixels, QFont::Weight weight, bool italic) {
  QFont font;
  font.setPixelSize(pixels);
  if (weight != QFont::Normal) font.setWeight(weight);
  if (italic) font.setItalic(true);
  widget->setFont(font);
}

Text::Text(const QString& content) : QLabel(content) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

int Text::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int inner = std::max(0, width - margins.left() - margins.right());
  return qCeil(measured(inner).height) + margins.top() + margins.bottom();
}

QSize Text::sizeHint() const {
  const QMargins margins = contentsMargins();
  qreal width = measured(-1).ideal_width;
  if (wordWrap() && width > 0) width = std::min(width, 80.0 * fontMetrics().averageCharWidth());
  const int outer = qCeil(width) + margins.left() + margins.right();
  return {outer, heightForWidth(outer)};
}

QSize Text::minimumSizeHint() const {
  const QMargins margins = contentsMargins();
  const int width = qCeil(measured(wordWrap() ? 0 : -1).ideal_width);
  const int height = qCeil(measured(-1).height);
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void Text::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  // At or above its unwrapped width a text keeps its own lines, so the unwrapped layout draws it:
  // resizing the window then lays nothing out again.
  const std::optional<qreal> shift = unwrapped_shift(area.width());
  const QTextDocument& document = laid_out(shift ? -1 : area.width());
  const int used = qCeil(document.size().height());
  int top = area.top() + (area.height() - used) / 2;
  if (alignment() & Qt::AlignTop) top = area.top();
  if (alignment() & Qt::AlignBottom) top = area.bottom() + 1 - used;
  painter.translate(area.left() + shift.value_or(0), top);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
  document.documentLayout()->draw(&painter, context);
}

void Text::keep_up() const {
  if (built_ && built_text_ == text() && built_font_ == font() && built_alignment_ == alignment()) return;
  document_.setUndoRedoEnabled(false);
  document_.setDocumentMargin(0);
  // An empty text is one line of the fixed line height in any font: laid out in the
  // application's font, it loads no font of its own (the status line is empty at start).
  document_.setDefaultFont(text().isEmpty() ? QApplication::font() : font());
  QTextOption option;
  option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  document_.setDefaultTextOption(option);
  document_.setPlainText(text());
  QTextBlockFormat lines;
  lines.setLineHeight(LINE_HEIGHT * pixel_size(font()), QTextBlockFormat::FixedHeight);
  const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
  lines.setAlignment(horizontal ? horizontal : Qt::AlignLeft);
  QTextCursor all(&document_);
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(lines);
  built_text_ = text();
  built_font_ = font();
  built_alignment_ = alignment();
  built_ = true;
  measures_.clear();
}

const QTextDocument& Text::laid_out(qreal width) const {
  keep_up();
  // A new width lays the whole text out again at once.
  if (document_.textWidth() != width) document_.setTextWidth(width);
  return document_;
}

const Text::Measure& Text::measured(qreal width) const {
  keep_up();
  for (const Measure& known : measures_) {
    if (known.width == width) return known;
  }
  // At its unwrapped width or wider, a text keeps its own lines: nothing to lay out.
  if (width > 0 && wordWrap()) {
    const Measure unwrapped = measured(-1);
    if (width >= unwrapped.ideal_width) return remember(Measure{width, unwrapped.height, unwrapped.ideal_width});
  }
  const QTextDocument& document = laid_out(width);
  return remember(Measure{width, document.size().height(), document.idealWidth()});
}

std::optional<qreal> Text::unwrapped_shift(int width) const {
  if (width < measured(-1).ideal_width) return std::nullopt;
  // Right-to-left lines are aligned from the other side.
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    if (block.textDirection() != Qt::LeftToRight) return std::nullopt;
  }
  // Left-aligned lines start at the left edge at any width; so do justified ones, since a line
  // that ends its paragraph is never stretched.
  const Qt::Alignment horizontal = alignment() & (Qt::AlignRight | Qt::AlignHCenter);
  if (!horizontal) return 0.0;
  if (document_.blockCount() != 1) return std::nullopt;
  const QTextLayout& lines = *laid_out(-1).begin().layout();
  if (lines.lineCount() != 1) return std::nullopt;
  const QTextLine line = lines.lineAt(0);
  // Where Qt puts a line within a width: after the room left over, or half of it, halved in
  // its 1/64-pixel units and rounded towards zero as Qt does.
  const auto placed = [&](qreal line_width) {
    const qreal room = line_width - line.horizontalAdvance();
    return (horizontal & Qt::AlignRight) ? room : std::trunc(room * 32) / 64;
  };
  return placed(width) - placed(line.width());
}

const Text::Measure& Text::remember(Measure measure) const {
  // A window being resized asks for ever new widths: only the latest few are worth keeping.
  constexpr std::size_t KEPT = 16;
  if (measures_.size() == KEPT) measures_.erase(measures_.begin());
  measures_.push_back(measure);
  return measures_.back();
}

QLabel* text(const QString& content, int pixels, QFont::Weight weight, bool italic) {
  auto* label = new Text(content);
  style_text(label, pixels, weight, italic);
  return label;
}

QLabel* help(const char* content) { return text(QString::fromUtf8(content), 12); }

QLabel* heading(const char* content) { return text(QString::fromUtf8(content), 15, QFont::Bold); }

QScrollArea* scroll_area(QWidget* content, Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  area->setHorizontalScrollBarPolicy(horizontal);
  area->setVerticalScrollBarPolicy(vertical);
  const QString bar_style = scroll_bar_style();
  area->horizontalScrollBar()->setStyleSheet(bar_style);
  area->verticalScrollBar()->setStyleSheet(bar_style);
  area->setWidgetResizable(true);
  area->setWidget(content);
  return area;
}

Logo::Logo(const QString& resource) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(QStringLiteral("Brightpass logo"));
  // Missing artwork takes no room and draws nothing.
  if (!QFile::exists(resource)) return;
  QImageReader header(resource);
  read_png_only(header);
  const QSize size = header.size();
  natural_ = size.isValid() ? size : QSize();
  decoding_ = std::async(std::launch::async, [resource] {
    QImageReader reader(resource);
    read_png_only(reader);
    return reader.read();
  });
}

QSize Logo::sizeHint() const { return natural_; }

QSize Logo::minimumSizeHint() const { return {MINIMUM_WIDTH, heightForWidth(MINIMUM_WIDTH)}; }

bool Logo::hasHeightForWidth() const { return true; }

int Logo::heightForWidth(int width) const {
  if (natural_.isEmpty()) return 0;
  return std::min(width, natural_.width()) * natural_.height() / natural_.width();
}

void Logo::paintEvent(QPaintEvent*) {
  if (decoding_.valid()) image_ = QPixmap::fromImage(decoding_.get());
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize shown = natural_.scaled(size(), Qt::KeepAspectRatio).boundedTo(natural_);
  painter.drawPixmap(QRect(QPoint(0, 0), shown), image_);
}

TextInput::TextInput() { fit_padding(); }

QSize TextInput::sizeHint() const { return with_padded_height(QLineEdit::sizeHint()); }

QSize TextInput::minimumSizeHint() const { return with_padded_height(QLineEdit::minimumSizeHint()); }

void TextInput::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::StyleChange) fit_padding();
}

void TextInput::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  draw_boundary(painter, rect());
}

QSize TextInput::with_padded_height(QSize size) const {
  size.setHeight(fontMetrics().height() + 2 * FIELD_PADDING);
  return size;
}

void TextInput::fit_padding() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const int left = FIELD_PADDING - QT_INNER_MARGIN - (contents.left() - option.rect.left());
  const int right = FIELD_PADDING - QT_INNER_MARGIN - (option.rect.right() - contents.right());
  setTextMargins(std::max(0, left), 0, std::max(0, right), 0);
}

QSize ChoiceList::sizeHint() const { return with_padded_height(QComboBox::sizeHint()); }

QSize ChoiceList::minimumSizeHint() const { return with_padded_height(QComboBox::minimumSizeHint()); }

void ChoiceList::wheelEvent(QWheelEvent* event) { event->ignore(); }

void ChoiceList::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QString label = option.currentText;
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // The label runs from the padding to where the style's field ends, before the arrow.
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const QRect area(QPoint(FIELD_PADDING, FIELD_PADDING), QPoint(field.right(), height() - 1 - FIELD_PADDING));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(label, Qt::ElideRight, area.width()));
  draw_boundary(painter, rect());
}

QSize ChoiceList::with_padded_height(QSize size) const {
  size.setHeight(fontMetrics().height() + 2 * FIELD_PADDING);
  return size;
}

QString link_style() {
  return QStringLiteral(
             "QPushButton { background: transparent; border: none; padding: %1px; color: %2; text-align: left; }"
             "QPushButton:hover { color: %3; }"
             "QPushButton:pressed, QPushButton:disabled { color: %2; }")
      .arg(QString::number(FIELD_PADDING), LINK.name(), LINK_HOVER.name());
}

QString check_box_style() {
  return QStringLiteral("QCheckBox { spacing: 0px; } QCheckBox::indicator { width: %1px; height: %1px; }")
      .arg(CHECK_BOX_SIZE);
}

void show_label(QPushButton* button, const QString& label) {
  const QString escaped = QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (button->text() == escaped) return;
  button->setText(escaped);
  button->setAccessibleName(label);
}

QSize Button::sizeHint() const {
  const QString label = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
  const QFontMetrics metrics = fontMetrics();
  return {metrics.horizontalAdvance(label) + 2 * FIELD_PADDING, metrics.height() + 2 * FIELD_PADDING};
}

QSize Button::minimumSizeHint() const { return sizeHint(); }

// QPushButton takes Enter only as a dialog's default button; on the page it presses the focused one.
void Button::keyPressEvent(QKeyEvent* event) {
  if (!is_enter(event)) {
    QPushButton::keyPressEvent(event);
    return;
  }
  event->accept();
  click();
}

void CheckBox::keyPressEvent(QKeyEvent* event) {
  if (!is_enter(event)) {
    QCheckBox::keyPressEvent(event);
    return;
  }
  event->accept();
  click();
}

void CheckBox::paintEvent(QPaintEvent* event) {
  QCheckBox::paintEvent(event);
  QStyleOptionButton option;
  initStyleOption(&option);
  QPainter painter(this);
  draw_boundary(painter, style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this));
}

StatusText::StatusText() { setAccessibleDescription(QStringLiteral("Status")); }

Caption::Caption(QCheckBox* box) : box_(box) {}

void Caption::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) box_->click();
  Text::mouseReleaseEvent(event);
}

}  // namespace brightpass::page_widgets
