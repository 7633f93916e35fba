#include "pages/main_page/main_page_view.hpp"
#include "platform/qt_text.hpp"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <limits>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <functional>

#include "main/app_version.hpp"

namespace brightpass {

namespace {

// Paddings are written (top, right, bottom, left); Qt's margins start on the left.
QMargins padding(int top, int right, int bottom, int left) { return {left, top, right, bottom}; }

// A stack or a row with no spacing of its own: every gap on the page is explicit.
template <typename Layout>
Layout* bare(QWidget* owner = nullptr, QMargins margins = {}) {
  auto* layout = new Layout(owner);
  layout->setSpacing(0);
  layout->setContentsMargins(margins);
  return layout;
}

// Only the attributes set here override the inherited font, so the face stays the app's.
void style_text(QWidget* widget, int pixels, QFont::Weight weight = QFont::Normal, bool italic = false) {
  QFont font;
  font.setPixelSize(pixels);
  if (weight != QFont::Normal) font.setWeight(weight);
  if (italic) font.setItalic(true);
  widget->setFont(font);
}

// The widget's width comes from its row's shares alone, never from its content.
template <typename Widget>
Widget* share_width(Widget* widget) {
  // Only the horizontal policy is replaced. The vertical one and the height-for-width flag stay,
  // so a text that wraps can still ask for the height it needs.
  QSizePolicy policy = widget->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  widget->setSizePolicy(policy);
  return widget;
}

// Inputs, lists and buttons keep this much room between their edges and their text on every side.
constexpr int PADDING = 5;
// The distance between two lines of text, as a multiple of the text's size.
constexpr qreal LINE_HEIGHT = 1.3;

int pixel_size(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

// Read-only text whose lines stand 1.3 times its size apart. QLabel keeps the font's own line
// spacing, and only rich text could change that, which would read a worker's status text as
// markup; so the plain text is laid out here, in a document of its own, and QLabel keeps the
// text, alignment and accessibility.
class Text : public QLabel {
 public:
  explicit Text(const QString& content = {}) : QLabel(content) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
  }

  int heightForWidth(int width) const override {
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    return qCeil(laid_out(inner).size().height()) + margins.top() + margins.bottom();
  }

  // As QLabel: a wrapping text asks for its unwrapped width up to about 80 characters.
  QSize sizeHint() const override {
    const QMargins margins = contentsMargins();
    qreal width = laid_out(-1).idealWidth();
    if (wordWrap()) width = std::min(width, 80.0 * fontMetrics().averageCharWidth());
    const int outer = qCeil(width) + margins.left() + margins.right();
    return {outer, heightForWidth(outer)};
  }

  // As QLabel: a wrapping text narrows down to its longest word, and its height is that of its
  // unwrapped lines.
  QSize minimumSizeHint() const override {
    const QMargins margins = contentsMargins();
    const int width = qCeil(laid_out(wordWrap() ? 0 : -1).idealWidth());
    const int height = qCeil(laid_out(-1).size().height());
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QTextDocument& document = laid_out(area.width());
    const int used = qCeil(document.size().height());
    int top = area.top() + (area.height() - used) / 2;
    if (alignment() & Qt::AlignTop) top = area.top();
    if (alignment() & Qt::AlignBottom) top = area.bottom() + 1 - used;
    painter.translate(area.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    document.documentLayout()->draw(&painter, context);
  }

 private:
  // The document holding the current text, font and alignment, wrapped at `width` (-1: unwrapped).
  const QTextDocument& laid_out(qreal width) const {
    if (!built_ || built_text_ != text() || built_font_ != font() || built_alignment_ != alignment()) {
      document_.setUndoRedoEnabled(false);
      document_.setDocumentMargin(0);
      document_.setDefaultFont(font());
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
    }
    if (document_.textWidth() != width) document_.setTextWidth(width);
    return document_;
  }

  mutable QTextDocument document_;
  mutable bool built_ = false;
  mutable QString built_text_;
  mutable QFont built_font_;
  mutable Qt::Alignment built_alignment_;
};

QLabel* text(const QString& content, int pixels, QFont::Weight weight = QFont::Normal, bool italic = false) {
  auto* label = new Text(content);
  style_text(label, pixels, weight, italic);
  return label;
}

QLabel* help(const char* content) { return text(QString::fromUtf8(content), 12); }

QLabel* heading(const char* content) { return text(QString::fromUtf8(content), 15, QFont::Bold); }

// Field row of the Wi-Fi and proxy sections: the widget takes four fifths, flush left.
QHBoxLayout* row_a(QWidget* widget) {
  auto* row = bare<QHBoxLayout>();
  row->addWidget(share_width(widget), 4);
  row->addStretch(1);
  return row;
}

// Field row of the enrolment section: the widget takes the middle six ninths.
QHBoxLayout* row_b(QWidget* widget) {
  auto* row = bare<QHBoxLayout>();
  row->addStretch(1);
  row->addWidget(share_width(widget), 6);
  row->addStretch(2);
  return row;
}

QVBoxLayout* holder(QWidget* widget, QMargins margins) {
  auto* layout = bare<QVBoxLayout>(nullptr, margins);
  layout->addWidget(widget);
  return layout;
}

QVBoxLayout* holder(QLayout* inner, QMargins margins) {
  auto* layout = bare<QVBoxLayout>(nullptr, margins);
  layout->addLayout(inner);
  return layout;
}

// Thin scroll bars: a 10-pixel bar that is all scroller, no arrows, no margin.
constexpr const char* SCROLL_BAR_STYLE =
    "QScrollBar { background: transparent; border: none; margin: 0; }"
    "QScrollBar:vertical { width: 10px; }"
    "QScrollBar:horizontal { height: 10px; }"
    "QScrollBar::handle { background: #5B5F66; border-radius: 5px; }"
    "QScrollBar::handle:vertical { min-height: 24px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #767A82; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

QScrollArea* scroll_area(QWidget* content, Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  area->setHorizontalScrollBarPolicy(horizontal);
  area->setVerticalScrollBarPolicy(vertical);
  area->horizontalScrollBar()->setStyleSheet(QString::fromLatin1(SCROLL_BAR_STYLE));
  area->verticalScrollBar()->setStyleSheet(QString::fromLatin1(SCROLL_BAR_STYLE));
  area->setWidgetResizable(true);
  area->setWidget(content);
  return area;
}

// The logo at its own size when that fits, else scaled down with its aspect ratio kept.
class Logo final : public QWidget {
 public:
  Logo() : image_(to_qstring(LOGO_RESOURCE)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("Brightpass logo"));
  }

  QSize sizeHint() const override { return natural(); }
  QSize minimumSizeHint() const override { return {MINIMUM_WIDTH, heightForWidth(MINIMUM_WIDTH)}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QSize size = natural();
    if (size.isEmpty()) return 0;
    return std::min(width, size.width()) * size.height() / size.width();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown = natural().scaled(size(), Qt::KeepAspectRatio).boundedTo(natural());
    painter.drawPixmap(QRect(QPoint(0, 0), shown), image_);
  }

 private:
  static constexpr int MINIMUM_WIDTH = 120;
  QSize natural() const { return image_.deviceIndependentSize().toSize(); }
  QPixmap image_;
};

// A one-line text input with the page's padding: the style's frame and Qt's own inner margin
// count towards the 5 pixels before the text, and the height is a line of text plus 5 above and
// below.
class TextInput final : public QLineEdit {
 public:
  TextInput() { fit_padding(); }

  QSize sizeHint() const override { return with_padded_height(QLineEdit::sizeHint()); }
  QSize minimumSizeHint() const override { return with_padded_height(QLineEdit::minimumSizeHint()); }

 protected:
  void changeEvent(QEvent* event) override {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange) fit_padding();
  }

 private:
  // QLineEdit keeps this many pixels between its contents rectangle and the text; it is not
  // published by Qt.
  static constexpr int QT_INNER_MARGIN = 2;

  QSize with_padded_height(QSize size) const {
    size.setHeight(fontMetrics().height() + 2 * PADDING);
    return size;
  }

  void fit_padding() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int left = PADDING - QT_INNER_MARGIN - (contents.left() - option.rect.left());
    const int right = PADDING - QT_INNER_MARGIN - (option.rect.right() - contents.right());
    setTextMargins(std::max(0, left), 0, std::max(0, right), 0);
  }
};

// A list that leaves the mouse wheel to the form's scrolling (turning the wheel over a list while
// scrolling must not pick another entry), that shows its label at the page's padding, and that
// ends a label too long for its share with an ellipsis instead of cutting it off mid-letter.
class ChoiceList final : public QComboBox {
 public:
  QSize sizeHint() const override { return with_padded_height(QComboBox::sizeHint()); }
  QSize minimumSizeHint() const override { return with_padded_height(QComboBox::minimumSizeHint()); }

 protected:
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }

  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString label = option.currentText;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The label runs from the padding to where the style's field ends, before the arrow.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QRect area(QPoint(PADDING, PADDING), QPoint(field.right(), height() - 1 - PADDING));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(label, Qt::ElideRight, area.width()));
  }

 private:
  QSize with_padded_height(QSize size) const {
    size.setHeight(fontMetrics().height() + 2 * PADDING);
    return size;
  }
};

// Shows `label` on a button as written. QPushButton takes "&" as the marker of a keyboard shortcut
// and hides it, so a label such as "R&D" or an address with "&" in it is escaped first.
void show_label(QPushButton* button, const QString& label) {
  const QString escaped = QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (button->text() == escaped) return;
  button->setText(escaped);
  button->setAccessibleName(label);
}

// A push button as wide as its label plus the padding on either side, and a line of text plus
// the padding high (Fusion would make it at least 80 pixels wide).
class Button final : public QPushButton {
 public:
  QSize sizeHint() const override {
    const QString label = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(label) + 2 * PADDING, metrics.height() + 2 * PADDING};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// A check box's caption that wraps at its width (QCheckBox's own text never wraps); clicking it
// clicks the box.
class Caption final : public Text {
 public:
  explicit Caption(QCheckBox* box) : box_(box) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) box_->click();
    Text::mouseReleaseEvent(event);
  }

 private:
  QCheckBox* box_;
};

// setText moves the cursor to the end and drops the selection. After a keystroke the field usually
// holds the state's text already, and the comparison then leaves the cursor where the user is
// typing.
template <typename Widget>
void show_text(Widget* widget, const std::string& value) {
  const QString shown = QString::fromStdString(value);
  if (widget->text() != shown) widget->setText(shown);
}

// No choice, and a value that is not among the labels, both give -1, which selects nothing.
// Setting the index from here does not emit activated, so no message goes out.
void show_choice(QComboBox* list, const Choice& choice) {
  const int index = choice ? list->findText(QString::fromStdString(*choice), Qt::MatchExactly) : -1;
  if (list->currentIndex() != index) list->setCurrentIndex(index);
}

// setChecked emits toggled but not clicked, and check_box listens to clicked, so showing a state
// sends nothing back.
void show_checked(QCheckBox* box, bool checked) {
  if (box->isChecked() != checked) box->setChecked(checked);
}

// isHidden looks at the widget's own flag; isVisible would also be false while a parent is hidden
// or the window is not open yet. Equal values mean a change is due: hidden is true and shown is
// true, so the widget is made visible.
void show_if(QWidget* widget, bool shown) {
  if (widget->isHidden() == shown) widget->setVisible(shown);
}

constexpr const char* PREPARATION =
    "For the Brightpass to work, please ensure that your Chromebooks:\n"
    "- Has no user signed in\n"
    "- Has been updated to the latest version of ChromeOS\n"
    "- Has been powerwashed.\n"
    "\n"
    "It should be at the \"Welcome to your Chromebook\" accessibility screen.";

constexpr const char* INTRODUCTION =
    "This App allows you to update the configuration on the Brightpass USB device which you can use to enrol or "
    "re-enrol a Chromebook to your preferred Google Workspace Tenant.";

constexpr const char* LINK_STYLE =
    "QPushButton { background: transparent; border: none; padding: 5px; color: #0066CC; text-align: left; }"
    "QPushButton:hover { color: #859EBC; }"
    "QPushButton:pressed, QPushButton:disabled { color: #0066CC; }";

// A limit for the form's scroll area only; the texts above and below it may use the panel's full
// width.
constexpr int FORM_MAX_WIDTH = 900;

}  // namespace

MainPageView::MainPageView(MessageSink sink, const Settings& settings, QWidget* parent)
    : QWidget(parent), sink_(std::move(sink)) {
  auto* root = bare<QHBoxLayout>(this);
  QScrollArea* information =
      scroll_area(build_information_panel(settings), Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded);
  root->addWidget(share_width(information), 2);
  root->addSpacing(20);
  root->addWidget(share_width(build_form_panel()), 3);

  // Widgets joined the window in whatever order the layouts adopted them; Tab follows the tree.
  for (std::size_t i = 1; i < inputs_.size(); ++i) QWidget::setTabOrder(inputs_[i - 1], inputs_[i]);
}

// Only hands the message on. The page state is not touched here; a change becomes visible with the
// next render.
void MainPageView::send(PageMessage message) const { sink_(AppMessage{std::move(message)}); }

template <typename Message>
QLineEdit* MainPageView::text_input(const char* placeholder, bool masked) {
  auto* input = new TextInput;
  const QString name = QString::fromUtf8(placeholder);
  input->setPlaceholderText(name);
  input->setAccessibleName(name);
  if (masked) input->setEchoMode(QLineEdit::Password);
  // Texts have no length limit; Qt's default of 32767 would cut a long paste short in silence.
  input->setMaxLength(std::numeric_limits<int>::max());
  input->setFocusPolicy(Qt::StrongFocus);
  style_text(input, 14);
  connect(input, &QLineEdit::textEdited, this, [this](const QString& value) { send(Message{value.toStdString()}); });
  inputs_.push_back(input);
  return input;
}

template <typename Message, typename List>
QComboBox* MainPageView::choice_list(const List& labels, const char* help_text) {
  auto* list = new ChoiceList;
  for (std::string_view label : labels) list->addItem(to_qstring(label));
  list->setCurrentIndex(-1);
  list->setAccessibleName(QString::fromUtf8(help_text));
  list->setFocusPolicy(Qt::NoFocus);
  // Long labels are cut rather than widening the field beyond its share.
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(6);
  style_text(list, 14);
  connect(list, &QComboBox::activated, this,
          [this, list](int index) { send(Message{list->itemText(index).toStdString()}); });
  return list;
}

template <typename Message>
QWidget* MainPageView::check_box(const char* label, QCheckBox*& box) {
  auto* row = new QWidget;
  auto* layout = bare<QHBoxLayout>(row);
  layout->setSpacing(10);
  box = new QCheckBox;
  box->setAccessibleName(QString::fromUtf8(label));
  box->setFocusPolicy(Qt::NoFocus);
  // The box alone: without the label spacing Fusion keeps even for a check box without text.
  box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 0px; } QCheckBox::indicator { width: 15px; height: 15px; }"));
  auto* caption = new Caption(box);
  caption->setText(QString::fromUtf8(label));
  style_text(caption, 12);
  layout->addWidget(box, 0, Qt::AlignTop);
  layout->addWidget(share_width(caption), 1);
  connect(box, &QCheckBox::clicked, this, [this](bool checked) { send(Message{checked}); });
  return row;
}

const QColor PRIMARY_COLOUR(0x5E, 0x7C, 0xE2);

template <typename Message>
QPushButton* MainPageView::button(const QString& caption) {
  auto* pressed = new Button;
  show_label(pressed, caption);
  pressed->setFocusPolicy(Qt::NoFocus);
  pressed->setAutoDefault(false);
  pressed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The primary look; the theme's own button colour is the neutral one that choice lists use.
  QPalette primary = pressed->palette();
  primary.setColor(QPalette::Button, PRIMARY_COLOUR);
  primary.setColor(QPalette::ButtonText, Qt::white);
  primary.setColor(QPalette::Disabled, QPalette::Button, PRIMARY_COLOUR.darker(200));
  primary.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A, 0x9A, 0x9A));
  pressed->setPalette(primary);
  connect(pressed, &QPushButton::clicked, this, [this] { send(Message{}); });
  return pressed;
}

QWidget* MainPageView::build_information_panel(const Settings& settings) {
  auto* panel = new QWidget;
  auto* stack = bare<QVBoxLayout>(panel, padding(0, 30, 0, 0));

  auto* logo = new Logo;
  stack->addLayout(holder(logo, padding(20, 0, 0, 15)));
  stack->addLayout(holder(text(QStringLiteral("App Version ") + to_qstring(APP_VERSION), 8), padding(0, 0, 0, 25)));
  stack->addLayout(holder(text(QStringLiteral("Device Version ") + to_qstring(DEVICE_VERSION), 8), padding(0, 0, 0, 25)));
  stack->addSpacing(50);
  stack->addLayout(holder(text(QString::fromUtf8(PREPARATION), 11), padding(0, 0, 0, 15)));
  stack->addSpacing(50);

  struct Link {
    const std::optional<std::string>& address;
    const char* lead;
    int width;
    std::function<QPushButton*(const QString&)> make;
  };
  const Link links[] = {
      {settings.support_website_url, "Please visit our site at", 200,
       [this](const QString& a) { return button<SupportWebsiteButtonPressed>(a); }},
      {settings.support_email_address, "Or email us at", 160,
       [this](const QString& a) { return button<EmailSupportButtonPressed>(a); }},
  };
  if (settings.support_website_url || settings.support_email_address) {
    auto* support = bare<QVBoxLayout>();
    support->addLayout(
        holder(text(QStringLiteral("If you require support with your Brightpass device or this app:"), 11),
               padding(5, 0, 0, 0)));
    for (const Link& link : links) {
      if (!link.address) continue;
      const QString address = QString::fromStdString(*link.address);
      QLabel* lead = text(QString::fromUtf8(link.lead), 11);
      // Its row is as wide as its content: the lead stays on one line beside its link.
      lead->setWordWrap(false);
      QPushButton* target = link.make(address);
      target->setAccessibleDescription(QString::fromUtf8(link.lead));
      target->setToolTip(address);
      target->setFixedWidth(link.width);
      target->setCursor(Qt::PointingHandCursor);
      target->setStyleSheet(QString::fromLatin1(LINK_STYLE));
      style_text(target, 11);
      auto* row = bare<QHBoxLayout>(nullptr, padding(0, 0, 0, 10));
      row->addWidget(lead, 0, Qt::AlignVCenter);
      row->addWidget(target, 0, Qt::AlignVCenter);
      row->addStretch(1);
      support->addLayout(row);
    }
    stack->addLayout(holder(support, padding(0, 0, 0, 15)));
  }
  stack->addStretch(1);
  return panel;
}

QWidget* MainPageView::build_form_panel() {
  auto* panel = new QWidget;
  auto* stack = bare<QVBoxLayout>(panel);
  stack->addLayout(holder(share_width(text(QString::fromUtf8(INTRODUCTION), 18)), padding(40, 0, 0, 0)));
  stack->addLayout(
      holder(share_width(text(
                 QStringLiteral("Before proceeding, ensure the Brightpass is not yet connected to this Device."), 15)),
             padding(20, 0, 0, 0)));
  stack->addSpacing(50);
  QScrollArea* form = scroll_area(build_form(), Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
  form->setMaximumWidth(FORM_MAX_WIDTH);
  stack->addWidget(share_width(form), 1);
  stack->addSpacing(20);
  stack->addLayout(holder(share_width(text(to_qstring(OWNER_NOTICE), 12)), padding(0, 0, 20, 50)));
  return panel;
}

QWidget* MainPageView::build_form() {
  auto* form = new QWidget;
  auto* stack = bare<QVBoxLayout>(form, padding(0, 0, 20, 50));
  auto* sections = bare<QHBoxLayout>();
  sections->addWidget(share_width(build_wifi_section()), 1);
  sections->addWidget(share_width(build_proxy_section()), 1);
  stack->addLayout(sections);
  stack->addWidget(build_enrolment_section());
  // Height the form does not need goes below it, not between its rows.
  stack->addStretch(1);
  return form;
}

QWidget* MainPageView::build_wifi_section() {
  auto* section = new QWidget;
  auto* stack = bare<QVBoxLayout>(section);
  stack->addLayout(holder(share_width(heading("WI-FI NETWORK CONFIGURATION")), padding(0, 0, 20, 0)));
  stack->addLayout(row_a(help("Enter the WI-FI SSID to allow the Chromebook to connect to the internet.")));
  wifi_ssid_ = text_input<WifiSsidChanged>("WI-FI SSID", false);
  stack->addLayout(row_a(wifi_ssid_));
  stack->addSpacing(10);
  const char* security_help = "Please select the required WI-FI network security method.";
  stack->addLayout(row_a(help(security_help)));
  wifi_security_ = choice_list<WifiSecurityUpdated>(WifiSecurity::LABELS, security_help);
  stack->addLayout(row_a(wifi_security_));
  stack->addSpacing(10);

  wifi_password_rows_ = new QWidget;
  auto* password = bare<QVBoxLayout>(wifi_password_rows_);
  password->addLayout(row_a(help("Enter the WI-FI password for the WI-FI SSID entered above.")));
  wifi_password_ = text_input<WifiPasswordChanged>("WI-FI Password", true);
  password->addLayout(row_a(wifi_password_));
  password->addSpacing(10);
  stack->addWidget(wifi_password_rows_);

  eap_block_ = build_eap_block();
  stack->addWidget(eap_block_);
  stack->addStretch(1);
  return section;
}

QWidget* MainPageView::build_eap_block() {
  auto* block = new QWidget;
  auto* stack = bare<QVBoxLayout>(block, padding(0, 0, 0, 20));

  const char* method_help = "Please select the EAP method.";
  stack->addLayout(row_a(help(method_help)));
  eap_method_ = choice_list<EapMethodUpdated>(EapMethod::LABELS, method_help);
  stack->addLayout(row_a(eap_method_));
  stack->addLayout(row_a(text(QStringLiteral("This version of Brightpass only allows for an EAP method of PEAP"), 10,
                              QFont::DemiBold, true)));
  stack->addSpacing(10);

  const char* auth_help = "Please select the EAP Phase 2 Authentication method.";
  stack->addLayout(row_a(help(auth_help)));
  eap_auth_method_ = choice_list<EapAuthMethodUpdated>(EapAuthMethod::LABELS, auth_help);
  stack->addLayout(row_a(eap_auth_method_));
  stack->addSpacing(10);

  const char* check_help = "Please select if a server side certificate check is required.";
  stack->addLayout(row_a(help(check_help)));
  eap_server_side_check_ = choice_list<EapServerSideCheckUpdated>(EapServerSideCheck::LABELS, check_help);
  stack->addLayout(row_a(eap_server_side_check_));
  stack->addSpacing(10);

  stack->addLayout(row_a(help("Please enter the account identity.")));
  eap_account_identity_ = text_input<EapAccountIdentityChanged>("Account Identity", false);
  stack->addLayout(row_a(eap_account_identity_));
  stack->addSpacing(10);

  stack->addLayout(row_a(help("Please enter the account identity password.")));
  eap_account_identity_password_ = text_input<EapAccountIdentityPasswordChanged>("Account Identity Password", true);
  stack->addLayout(row_a(eap_account_identity_password_));
  stack->addSpacing(10);

  stack->addLayout(row_a(check_box<PeapIdentitySameAsServiceAccountToggled>(
      "Is the PEAP identity and password the same as the Chromebook enrolment service account and password?",
      peap_identity_same_)));
  stack->addSpacing(10);
  return block;
}

QWidget* MainPageView::build_proxy_section() {
  auto* section = new QWidget;
  auto* stack = bare<QVBoxLayout>(section);
  stack->addLayout(holder(share_width(heading("PROXY CONNECTION CONFIGURATION")), padding(0, 0, 20, 0)));
  const char* type_help = "Please select the required Proxy Connection Type.";
  stack->addLayout(row_a(help(type_help)));
  proxy_connection_type_ = choice_list<ProxyConnectionTypeUpdated>(ProxyConnectionType::LABELS, type_help);
  stack->addLayout(row_a(proxy_connection_type_));

  proxy_auto_rows_ = new QWidget;
  auto* automatic = bare<QVBoxLayout>(proxy_auto_rows_);
  automatic->addLayout(row_a(help("Please enter the Auto Configuration URL.")));
  proxy_auto_config_url_ = text_input<ProxyAutoConfigUrlChanged>("Auto Configuration URL", false);
  automatic->addLayout(row_a(proxy_auto_config_url_));
  stack->addWidget(proxy_auto_rows_);

  proxy_manual_rows_ = new QWidget;
  auto* manual = bare<QVBoxLayout>(proxy_manual_rows_);
  manual->addSpacing(10);
  manual->addLayout(row_a(help("Please enter the Proxy and port details.")));
  auto* address_and_port = bare<QHBoxLayout>();
  proxy_manual_address_ = text_input<ProxyManualAddressChanged>("Proxy address", false);
  proxy_manual_port_ = text_input<ProxyManualPortChanged>("Proxy port", false);
  address_and_port->addWidget(share_width(proxy_manual_address_), 2);
  address_and_port->addWidget(share_width(proxy_manual_port_), 2);
  address_and_port->addStretch(1);
  manual->addLayout(address_and_port);
  stack->addWidget(proxy_manual_rows_);

  stack->addStretch(1);
  return section;
}

QWidget* MainPageView::build_enrolment_section() {
  auto* section = new QWidget;
  auto* stack = bare<QVBoxLayout>(section);
  QLabel* title = heading("CHROMEBOOK ENROLMENT ACCOUNT");
  title->setAlignment(Qt::AlignHCenter);
  stack->addLayout(holder(row_b(title), padding(10, 0, 20, 0)));

  stack->addLayout(row_b(help("Enter the service account email with permission to enrol devices.")));
  service_email_ = text_input<ServiceEmailChanged>("Service Email", false);
  stack->addLayout(row_b(service_email_));
  stack->addSpacing(10);
  stack->addLayout(row_b(check_box<SSOToggled>("This domain uses ADFS for Single Sign On access.", sso_)));
  stack->addSpacing(10);
  stack->addLayout(row_b(help("Enter the password for the service account entered above.")));
  service_password_ = text_input<ServicePasswordChanged>("Service Password", true);
  // Enter saves even while the Save button is disabled: the flow of the next device goes on
  // from the keyboard.
  connect(service_password_, &QLineEdit::returnPressed, this, [this] { send(SaveButtonPressed{}); });
  stack->addLayout(row_b(service_password_));
  stack->addSpacing(10);
  stack->addLayout(row_b(
      check_box<KeepValuesToggled>("Flash multiple Brightpass USB devices with this configuration.", keep_values_)));
  stack->addSpacing(10);

  auto* buttons = bare<QHBoxLayout>(nullptr, padding(0, 100, 0, 0));
  save_ = button<SaveButtonPressed>(to_qstring(SAVE_LABEL));
  QPushButton* clear = button<ClearButtonPressed>(QStringLiteral("Clear"));
  // The secondary look: a subdued grey instead of the primary colour.
  QPalette subdued = clear->palette();
  subdued.setColor(QPalette::Button, QColor(0x4A, 0x4E, 0x55));
  subdued.setColor(QPalette::ButtonText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  clear->setPalette(subdued);
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addSpacing(15);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  stack->addLayout(buttons);
  stack->addSpacing(10);

  flash_next_row_ = new QWidget;
  auto* flash_next = bare<QHBoxLayout>(flash_next_row_);
  flash_next->addStretch(1);
  flash_next->addWidget(button<SaveButtonPressed>(QStringLiteral("Flash Next Brightpass Device")));
  flash_next->addStretch(1);
  stack->addWidget(flash_next_row_);
  stack->addSpacing(10);

  status_ = share_width(text(QString(), 14, QFont::Bold));
  status_->setAlignment(Qt::AlignHCenter);
  status_->setAccessibleName(QStringLiteral("Status"));
  stack->addWidget(status_);
  return section;
}

void MainPageView::render(const MainPage& page) {
  show_text(wifi_ssid_, page.wifi_ssid);
  show_choice(wifi_security_, page.wifi_security);
  show_if(wifi_password_rows_, WifiSecurity::needs_password(page.wifi_security));
  show_text(wifi_password_, page.wifi_password);

  show_if(eap_block_, is_label(page.wifi_security, WifiSecurity::EAP));
  show_choice(eap_method_, page.eap_method);
  show_choice(eap_auth_method_, page.eap_auth_method);
  show_choice(eap_server_side_check_, page.eap_server_side_check);
  show_text(eap_account_identity_, page.eap_account_identity);
  show_text(eap_account_identity_password_, page.eap_account_identity_password);
  show_checked(peap_identity_same_, page.peap_identity_same_as_service_account);

  show_choice(proxy_connection_type_, page.proxy_connection_type);
  show_if(proxy_auto_rows_, is_label(page.proxy_connection_type, ProxyConnectionType::AUTOMATIC));
  show_text(proxy_auto_config_url_, page.proxy_auto_config_url);
  show_if(proxy_manual_rows_, is_label(page.proxy_connection_type, ProxyConnectionType::MANUAL));
  show_text(proxy_manual_address_, page.proxy_manual_address);
  show_text(proxy_manual_port_, page.proxy_manual_port);

  show_text(service_email_, page.service_email);
  show_checked(sso_, page.sso);
  show_text(service_password_, page.service_password);
  show_checked(keep_values_, page.keep_values);

  // While the next device is waiting, its own button takes over and Save has no message.
  const bool next_device = page.device_flashed && page.keep_values;
  show_label(save_, QString::fromStdString(page.save_button_label));
  save_->setEnabled(!next_device);
  show_if(flash_next_row_, next_device);
  show_text(status_, page.status);
}

}  // namespace brightpass
