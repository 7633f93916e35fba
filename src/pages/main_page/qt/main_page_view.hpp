// The Configuration page's widget tree: the information panel on the left, the form on the right.
// Built once; render() then makes every widget show a MainPage and changes nothing else. Widgets
// report only what the user does (typing, picking an entry, clicking, Enter in the service
// password) as page messages through the sink, never what render() sets, so rendering from inside
// a message cannot feed back.
// Threads: GUI thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/settings.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/qt/page.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace brightpass {

inline constexpr std::string_view OWNER_NOTICE = "© Talvor. All rights reserved.";
// Where the logo artwork sits among the compiled-in resources.
inline constexpr std::string_view LOGO_RESOURCE = ":/brightpass/logo.png";

class MainPageView final : public QWidget {
 public:
  // The support links are labelled with the settings' values; a link whose setting is missing is
  // left out, with its line.
  MainPageView(MessageSink sink, const Settings& settings, QWidget* parent = nullptr);

  // Brings every widget up to date with `page`. Texts are replaced only where they differ, so a
  // text input being edited keeps its cursor and selection.
  void render(const MainPage& page);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void send(PageMessage message) const;
  // Scrolls the form just enough for the whole status line to be in sight.
  void reveal_status();

  // A stack of the form's rows and the shape each of its rows takes.
  struct Column;
  // Whether a row leaves the form's gap below it.
  enum class RowGap { Below, None };

  // A text input named `name`, which is also its placeholder; it sends Message with the whole
  // text at each edit, and takes its place in the Tab order.
  template <typename Message>
  QLineEdit* text_input(const char* name, bool masked);

  // The labelled rows of the form, one helper per kind: the question (or the caption) and its
  // control, laid out in the column's shape, then the gap. Each control takes the next place in
  // the Tab order and is named for screen readers by its question, its name or its caption.
  template <typename Message>
  QLineEdit* text_row(const Column& column, const char* question, const char* name, RowGap after = RowGap::Below);
  template <typename Message>
  QLineEdit* password_row(const Column& column, const char* question, const char* name, RowGap after = RowGap::Below);
  // Two text inputs side by side under one question; no gap below.
  template <typename AddressMessage, typename PortMessage>
  std::pair<QLineEdit*, QLineEdit*> address_and_port_row(const Column& column, const char* question,
                                                         const char* address_name, const char* port_name);
  // A list of `labels` in their order, starting without a choice; it sends Message with the label
  // picked.
  template <typename Message, typename List>
  QComboBox* choice_row(const Column& column, const char* question, const List& labels, RowGap after = RowGap::Below);
  // A check box with its caption beside it; it sends Message with its new state.
  template <typename Message>
  QCheckBox* check_box_row(const Column& column, const char* caption, RowGap after = RowGap::Below);

  template <typename Message>
  QPushButton* button(const QString& caption);

  QWidget* build_information_panel(const Settings& settings);
  QWidget* build_form_panel();
  QWidget* build_form();
  QWidget* build_wifi_section();
  QWidget* build_eap_block();
  QWidget* build_proxy_section();
  QWidget* build_enrolment_section();

  MessageSink sink_;

  QLineEdit* wifi_ssid_ = nullptr;
  QComboBox* wifi_security_ = nullptr;
  QWidget* wifi_password_rows_ = nullptr;
  QLineEdit* wifi_password_ = nullptr;
  QWidget* eap_block_ = nullptr;
  QComboBox* eap_method_ = nullptr;
  QComboBox* eap_auth_method_ = nullptr;
  QComboBox* eap_server_side_check_ = nullptr;
  QLineEdit* eap_account_identity_ = nullptr;
  QLineEdit* eap_account_identity_password_ = nullptr;
  QCheckBox* peap_identity_same_ = nullptr;
  QComboBox* proxy_connection_type_ = nullptr;
  QWidget* proxy_auto_rows_ = nullptr;
  QLineEdit* proxy_auto_config_url_ = nullptr;
  QWidget* proxy_manual_rows_ = nullptr;
  QLineEdit* proxy_manual_address_ = nullptr;
  QLineEdit* proxy_manual_port_ = nullptr;
  QLineEdit* service_email_ = nullptr;
  QCheckBox* sso_ = nullptr;
  QLineEdit* service_password_ = nullptr;
  QCheckBox* keep_values_ = nullptr;
  QPushButton* save_ = nullptr;
  QWidget* flash_next_row_ = nullptr;
  QLabel* status_ = nullptr;
  QScrollArea* form_area_ = nullptr;
  bool shown_before_ = false;

  // Every control in reading order: the Tab order.
  std::vector<QWidget*> controls_;
};

}  // namespace brightpass
