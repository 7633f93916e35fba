#include "pages/main_page/qt/main_page_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

#include "base/app_version.hpp"
#include "pages/main_page/qt/page_look.hpp"
#include "pages/main_page/qt/page_widgets.hpp"
#include "platform/qt/qt_text.hpp"

namespace brightpass {

namespace {

using namespace page_widgets;
namespace look = page_look;

// Paddings are written (top, right, bottom, left); Qt's margins start on the left.
QMargins padding(int top, int right, int bottom, int left) { return {left, top, right, bottom}; }

// A stack or a row with no spacing of its own: every gap on the page is explicit.
template <typename Layout>
Layout* unspaced(QWidget* owner = nullptr, QMargins margins = {}) {
  auto* layout = new Layout(owner);
  layout->setSpacing(0);
  layout->setContentsMargins(margins);
  return layout;
}

// The widget's width comes from its row's shares alone, never from its content.
template <typename Widget>
Widget* share_width(Widget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  widget->setSizePolicy(policy);
  return widget;
}

// A row of the Wi-Fi and proxy sections: the widget takes four fifths, flush left.
QHBoxLayout* left_four_fifths_row(QWidget* widget) {
  auto* row = unspaced<QHBoxLayout>();
  row->addWidget(share_width(widget), 4);
  row->addStretch(1);
  return row;
}

// A row of the enrolment section: the widget takes the middle six ninths (one ninth before it, two after).
QHBoxLayout* middle_six_ninths_row(QWidget* widget) {
  auto* row = unspaced<QHBoxLayout>();
  row->addStretch(1);
  row->addWidget(share_width(widget), 6);
  row->addStretch(2);
  return row;
}

}  // namespace

// A stack of the form's labelled rows, each laid out in the stack's shape of row.
struct MainPageView::Column {
  QVBoxLayout* stack;
  QHBoxLayout* (*shape)(QWidget*);

  void add(QWidget* widget) const { stack->addLayout(shape(widget)); }
  void gap() const { stack->addSpacing(look::ROW_GAP); }
  void end_row(RowGap after) const {
    if (after == RowGap::Below) gap();
  }
};

namespace {

// `widget` alone, with `margins` around it.
QVBoxLayout* padded(QWidget* widget, QMargins margins) {
  auto* layout = unspaced<QVBoxLayout>(nullptr, margins);
  layout->addWidget(widget);
  return layout;
}

// `inner` alone, with `margins` around it.
QVBoxLayout* padded(QLayout* inner, QMargins margins) {
  auto* layout = unspaced<QVBoxLayout>(nullptr, margins);
  layout->addLayout(inner);
  return layout;
}

template <typename Widget>
void show_text(Widget* widget, const std::string& value) {
  const QString shown = QString::fromStdString(value);
  if (widget->text() != shown) widget->setText(shown);
}

void show_choice(QComboBox* list, const Choice& choice) {
  const int index = choice ? list->findText(QString::fromStdString(*choice), Qt::MatchExactly) : -1;
  if (list->currentIndex() != index) list->setCurrentIndex(index);
}

void show_checked(QCheckBox* box, bool checked) {
  if (box->isChecked() != checked) box->setChecked(checked);
}

// Rows that only some choices show. They start hidden, and render() shows the ones the page
// needs: the scroll areas measure their content as soon as they take it, and rows shown until
// then would have every text in them laid out (and its font loaded) for nothing.
QWidget* optional_rows() {
  auto* rows = new QWidget;
  rows->hide();
  return rows;
}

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

}  // namespace

MainPageView::MainPageView(MessageSink sink, const Settings& settings, QWidget* parent)
    : QWidget(parent), sink_(std::move(sink)) {
  install_page_accessibility();
  auto* root = unspaced<QHBoxLayout>(this);
  QScrollArea* information =
      scroll_area(build_information_panel(settings), Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded);
  root->addWidget(share_width(information), 2);
  root->addSpacing(look::PANEL_GAP);
  root->addWidget(share_width(build_form_panel()), 3);

  // Widgets joined the window in whatever order the layouts adopted them; Tab follows the reading
  // order: the support links, then the form's controls row by row, the Wi-Fi column before the
  // proxy column.
  for (std::size_t i = 1; i < controls_.size(); ++i) QWidget::setTabOrder(controls_[i - 1], controls_[i]);
}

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
  controls_.push_back(input);
  return input;
}

template <typename Message>
QLineEdit* MainPageView::text_row(const Column& column, const char* question, const char* name, RowGap after) {
  column.add(help(question));
  QLineEdit* input = text_input<Message>(name, false);
  column.add(input);
  column.end_row(after);
  return input;
}

template <typename Message>
QLineEdit* MainPageView::password_row(const Column& column, const char* question, const char* name, RowGap after) {
  column.add(help(question));
  QLineEdit* input = text_input<Message>(name, true);
  column.add(input);
  column.end_row(after);
  return input;
}

template <typename AddressMessage, typename PortMessage>
std::pair<QLineEdit*, QLineEdit*> MainPageView::address_and_port_row(const Column& column, const char* question,
                                                                     const char* address_name, const char* port_name) {
  column.add(help(question));
  QLineEdit* address = text_input<AddressMessage>(address_name, false);
  QLineEdit* port = text_input<PortMessage>(port_name, false);
  // Side by side, each two fifths of the row, whatever the column's shape.
  auto* row = unspaced<QHBoxLayout>();
  row->addWidget(share_width(address), 2);
  row->addWidget(share_width(port), 2);
  row->addStretch(1);
  column.stack->addLayout(row);
  return {address, port};
}

template <typename Message, typename List>
QComboBox* MainPageView::choice_row(const Column& column, const char* question_text, const List& labels, RowGap after) {
  QLabel* question = help(question_text);
  column.add(question);
  auto* list = new ChoiceList;
  for (std::string_view label : labels) list->addItem(to_qstring(label));
  list->setCurrentIndex(-1);
  // Named by its question; the question also labels it for screen readers that follow relations.
  list->setAccessibleName(question->text());
  question->setBuddy(list);
  list->setFocusPolicy(Qt::StrongFocus);
  // Long labels are cut rather than widening the field beyond its share.
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(6);
  style_text(list, 14);
  // Also sent for a pick from the keyboard (arrows, a letter) while the list is closed.
  connect(list, &QComboBox::activated, this,
          [this, list](int index) { send(Message{list->itemText(index).toStdString()}); });
  controls_.push_back(list);
  column.add(list);
  column.end_row(after);
  return list;
}

template <typename Message>
QCheckBox* MainPageView::check_box_row(const Column& column, const char* caption_text, RowGap after) {
  auto* row = new QWidget;
  auto* layout = unspaced<QHBoxLayout>(row);
  layout->setSpacing(look::CHECK_BOX_CAPTION_GAP);
  auto* box = new CheckBox;
  box->setAccessibleName(QString::fromUtf8(caption_text));
  box->setFocusPolicy(Qt::StrongFocus);
  box->setStyleSheet(check_box_style());
  auto* caption = new Caption(box);
  caption->setText(QString::fromUtf8(caption_text));
  style_text(caption, 12);
  layout->addWidget(box, 0, Qt::AlignTop);
  layout->addWidget(share_width(caption), 1);
  connect(box, &QCheckBox::clicked, this, [this](bool checked) { send(Message{checked}); });
  controls_.push_back(box);
  column.add(row);
  column.end_row(after);
  return box;
}

template <typename Message>
QPushButton* MainPageView::button(const QString& caption) {
  auto* pressed = new Button;
  show_label(pressed, caption);
  pressed->setFocusPolicy(Qt::StrongFocus);
  pressed->setAutoDefault(false);
  pressed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The primary look; the theme's own button colour is the neutral one that choice lists use.
  QPalette primary = pressed->palette();
  primary.setColor(QPalette::Button, look::PRIMARY);
  primary.setColor(QPalette::ButtonText, look::ON_PRIMARY);
  primary.setColor(QPalette::Disabled, QPalette::Button, look::PRIMARY_DISABLED);
  primary.setColor(QPalette::Disabled, QPalette::ButtonText, look::ON_PRIMARY_DISABLED);
  pressed->setPalette(primary);
  connect(pressed, &QPushButton::clicked, this, [this] { send(Message{}); });
  controls_.push_back(pressed);
  return pressed;
}

QWidget* MainPageView::build_information_panel(const Settings& settings) {
  auto* panel = new QWidget;
  auto* stack = unspaced<QVBoxLayout>(panel, padding(0, look::INFORMATION_RIGHT_PADDING, 0, 0));

  auto* logo = new Logo(to_qstring(LOGO_RESOURCE));
  stack->addLayout(padded(logo, padding(look::LOGO_TOP, 0, 0, look::INFORMATION_INDENT)));
  stack->addLayout(padded(text(QStringLiteral("App Version ") + to_qstring(APP_VERSION), 8),
                          padding(0, 0, 0, look::VERSION_INDENT)));
  stack->addLayout(padded(text(QStringLiteral("Device Version ") + to_qstring(DEVICE_VERSION), 8),
                          padding(0, 0, 0, look::VERSION_INDENT)));
  stack->addSpacing(look::INFORMATION_GAP);
  stack->addLayout(padded(text(QString::fromUtf8(PREPARATION), 11), padding(0, 0, 0, look::INFORMATION_INDENT)));
  stack->addSpacing(look::INFORMATION_GAP);

  struct Link {
    const std::optional<std::string>& address;
    const char* lead;
    int width;
    std::function<QPushButton*(const QString&)> make;
  };
  const Link links[] = {
      {settings.support_website_url, "Please visit our site at", look::WEBSITE_LINK_WIDTH,
       [this](const QString& a) { return button<SupportWebsiteButtonPressed>(a); }},
      {settings.support_email_address, "Or email us at", look::EMAIL_LINK_WIDTH,
       [this](const QString& a) { return button<EmailSupportButtonPressed>(a); }},
  };
  if (settings.support_website_url || settings.support_email_address) {
    auto* support = unspaced<QVBoxLayout>();
    support->addLayout(
        padded(text(QStringLiteral("If you require support with your Brightpass device or this app:"), 11),
               padding(look::SUPPORT_TOP, 0, 0, 0)));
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
      target->setStyleSheet(link_style());
      style_text(target, 11);
      auto* row = unspaced<QHBoxLayout>(nullptr, padding(0, 0, 0, look::SUPPORT_LINK_INDENT));
      row->addWidget(lead, 0, Qt::AlignVCenter);
      row->addWidget(target, 0, Qt::AlignVCenter);
      row->addStretch(1);
      support->addLayout(row);
    }
    stack->addLayout(padded(support, padding(0, 0, 0, look::INFORMATION_INDENT)));
  }
  stack->addStretch(1);
  return panel;
}

QWidget* MainPageView::build_form_panel() {
  auto* panel = new QWidget;
  auto* stack = unspaced<QVBoxLayout>(panel);
  stack->addLayout(
      padded(share_width(text(QString::fromUtf8(INTRODUCTION), 18)), padding(look::INTRODUCTION_TOP, 0, 0, 0)));
  stack->addLayout(
      padded(share_width(text(
                 QStringLiteral("Before proceeding, ensure the Brightpass is not yet connected to this Device."), 15)),
             padding(look::WARNING_TOP, 0, 0, 0)));
  stack->addSpacing(look::FORM_TOP);
  form_area_ = scroll_area(build_form(), Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
  form_area_->setMaximumWidth(look::FORM_MAX_WIDTH);
  stack->addWidget(share_width(form_area_), 1);
  stack->addSpacing(look::OWNER_NOTICE_TOP);
  stack->addLayout(padded(share_width(text(to_qstring(OWNER_NOTICE), 12)),
                          padding(0, 0, look::OWNER_NOTICE_BOTTOM, look::FORM_INDENT)));
  return panel;
}

QWidget* MainPageView::build_form() {
  auto* form = new QWidget;
  auto* stack = unspaced<QVBoxLayout>(form, padding(0, 0, look::FORM_BOTTOM_PADDING, look::FORM_INDENT));
  auto* sections = unspaced<QHBoxLayout>();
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
  auto* stack = unspaced<QVBoxLayout>(section);
  stack->addLayout(padded(share_width(heading("WI-FI NETWORK CONFIGURATION")), padding(0, 0, look::HEADING_GAP, 0)));
  const Column wifi{stack, left_four_fifths_row};
  wifi_ssid_ = text_row<WifiSsidChanged>(
      wifi, "Enter the WI-FI SSID to allow the Chromebook to connect to the internet.", "WI-FI SSID");
  wifi_security_ = choice_row<WifiSecurityUpdated>(wifi, "Please select the required WI-FI network security method.",
                                                   WifiSecurity::LABELS);

  wifi_password_rows_ = optional_rows();
  wifi_password_ =
      password_row<WifiPasswordChanged>(Column{unspaced<QVBoxLayout>(wifi_password_rows_), left_four_fifths_row},
                                        "Enter the WI-FI password for the WI-FI SSID entered above.", "WI-FI Password");
  stack->addWidget(wifi_password_rows_);

  eap_block_ = build_eap_block();
  stack->addWidget(eap_block_);
  stack->addStretch(1);
  return section;
}

QWidget* MainPageView::build_eap_block() {
  auto* block = optional_rows();
  const Column eap{unspaced<QVBoxLayout>(block, padding(0, 0, 0, look::EAP_INDENT)), left_four_fifths_row};

  eap_method_ = choice_row<EapMethodUpdated>(eap, "Please select the EAP method.", EapMethod::LABELS, RowGap::None);
  eap.add(text(QStringLiteral("This version of Brightpass only allows for an EAP method of PEAP"), 10, QFont::DemiBold,
               true));
  eap.gap();
  eap_auth_method_ = choice_row<EapAuthMethodUpdated>(eap, "Please select the EAP Phase 2 Authentication method.",
                                                      EapAuthMethod::LABELS);
  eap_server_side_check_ = choice_row<EapServerSideCheckUpdated>(
      eap, "Please select if a server side certificate check is required.", EapServerSideCheck::LABELS);
  eap_account_identity_ =
      text_row<EapAccountIdentityChanged>(eap, "Please enter the account identity.", "Account Identity");
  eap_account_identity_password_ = password_row<EapAccountIdentityPasswordChanged>(
      eap, "Please enter the account identity password.", "Account Identity Password");
  peap_identity_same_ = check_box_row<PeapIdentitySameAsServiceAccountToggled>(
      eap, "Is the PEAP identity and password the same as the Chromebook enrolment service account and password?");
  return block;
}

QWidget* MainPageView::build_proxy_section() {
  auto* section = new QWidget;
  auto* stack = unspaced<QVBoxLayout>(section);
  stack->addLayout(padded(share_width(heading("PROXY CONNECTION CONFIGURATION")), padding(0, 0, look::HEADING_GAP, 0)));
  // No gap below the list: the automatic address follows it directly, and the manual address's rows
  // open with a gap.
  const Column proxy{stack, left_four_fifths_row};
  proxy_connection_type_ = choice_row<ProxyConnectionTypeUpdated>(
      proxy, "Please select the required Proxy Connection Type.", ProxyConnectionType::LABELS, RowGap::None);

  proxy_auto_rows_ = optional_rows();
  proxy_auto_config_url_ = text_row<ProxyAutoConfigUrlChanged>(
      Column{unspaced<QVBoxLayout>(proxy_auto_rows_), left_four_fifths_row}, "Please enter the Auto Configuration URL.",
      "Auto Configuration URL", RowGap::None);
  stack->addWidget(proxy_auto_rows_);

  proxy_manual_rows_ = optional_rows();
  const Column manual{unspaced<QVBoxLayout>(proxy_manual_rows_), left_four_fifths_row};
  manual.gap();
  std::tie(proxy_manual_address_, proxy_manual_port_) =
      address_and_port_row<ProxyManualAddressChanged, ProxyManualPortChanged>(
          manual, "Please enter the Proxy and port details.", "Proxy address", "Proxy port");
  stack->addWidget(proxy_manual_rows_);

  stack->addStretch(1);
  return section;
}

QWidget* MainPageView::build_enrolment_section() {
  auto* section = new QWidget;
  auto* stack = unspaced<QVBoxLayout>(section);
  QLabel* title = heading("CHROMEBOOK ENROLMENT ACCOUNT");
  title->setAlignment(Qt::AlignHCenter);
  stack->addLayout(padded(middle_six_ninths_row(title), padding(look::ENROLMENT_HEADING_TOP, 0, look::HEADING_GAP, 0)));

  const Column enrolment{stack, middle_six_ninths_row};
  service_email_ = text_row<ServiceEmailChanged>(
      enrolment, "Enter the service account email with permission to enrol devices.", "Service Email");
  sso_ = check_box_row<SSOToggled>(enrolment, "This domain uses ADFS for Single Sign On access.");
  service_password_ = password_row<ServicePasswordChanged>(
      enrolment, "Enter the password for the service account entered above.", "Service Password");
  // Enter saves even while the Save button is disabled: the flow of the next device goes on
  // from the keyboard.
  connect(service_password_, &QLineEdit::returnPressed, this, [this] { send(SaveButtonPressed{}); });
  keep_values_ =
      check_box_row<KeepValuesToggled>(enrolment, "Flash multiple Brightpass USB devices with this configuration.");

  auto* buttons = unspaced<QHBoxLayout>(nullptr, padding(0, look::BUTTONS_RIGHT_PADDING, 0, 0));
  save_ = button<SaveButtonPressed>(to_qstring(SAVE_LABEL));
  QPushButton* clear = button<ClearButtonPressed>(QStringLiteral("Clear"));
  // The secondary look: a subdued grey instead of the primary colour.
  QPalette subdued = clear->palette();
  subdued.setColor(QPalette::Button, look::SECONDARY);
  subdued.setColor(QPalette::ButtonText, look::ON_SECONDARY);
  clear->setPalette(subdued);
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addSpacing(look::BUTTON_GAP);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  stack->addLayout(buttons);
  stack->addSpacing(look::ROW_GAP);

  flash_next_row_ = optional_rows();
  auto* flash_next = unspaced<QHBoxLayout>(flash_next_row_);
  flash_next->addStretch(1);
  flash_next->addWidget(button<SaveButtonPressed>(QStringLiteral("Flash Next Brightpass Device")));
  flash_next->addStretch(1);
  stack->addWidget(flash_next_row_);
  stack->addSpacing(look::ROW_GAP);

  status_ = share_width(new StatusText);
  style_text(status_, 14, QFont::Bold);
  status_->setAlignment(Qt::AlignHCenter);
  stack->addWidget(status_);
  return section;
}

void MainPageView::render(const MainPage& page) {
  show_text(wifi_ssid_, page.wifi_ssid);
  show_choice(wifi_security_, page.wifi_security);
  show_if(wifi_password_rows_, WifiSecurity::needs_password(page.wifi_security));
  show_text(wifi_password_, page.wifi_password);

  show_if(eap_block_, WifiSecurity::uses_eap_rows(page.wifi_security));
  show_choice(eap_method_, page.eap_method);
  show_choice(eap_auth_method_, page.eap_auth_method);
  show_choice(eap_server_side_check_, page.eap_server_side_check);
  show_text(eap_account_identity_, page.eap_account_identity);
  show_text(eap_account_identity_password_, page.eap_account_identity_password);
  show_checked(peap_identity_same_, page.peap_identity_same_as_service_account);

  show_choice(proxy_connection_type_, page.proxy_connection_type);
  show_if(proxy_auto_rows_, ProxyConnectionType::needs_auto_config_address(page.proxy_connection_type));
  show_text(proxy_auto_config_url_, page.proxy_auto_config_url);
  show_if(proxy_manual_rows_, ProxyConnectionType::needs_manual_address_and_port(page.proxy_connection_type));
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
  const QString status = QString::fromStdString(page.status);
  if (status_->text() != status) {
    status_->setText(status);
    if (!status.isEmpty()) reveal_status();
  }
}

void MainPageView::reveal_status() {
  // The label's new height and place are known once the layouts have run; the requests cascade
  // from the label up to the scroll area, one level per round.
  for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  form_area_->ensureWidgetVisible(status_, 0, 0);
}

void MainPageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The form is what a technician comes for: its first input has the focus at start, even though
  // the support links come before it in reading order.
  if (!shown_before_ && window()->focusWidget() == nullptr) wifi_ssid_->setFocus(Qt::OtherFocusReason);
  shown_before_ = true;
}

}  // namespace brightpass
