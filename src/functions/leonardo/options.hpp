// The fixed option lists from which the form's choices are made. Each list is one table with a row
// per choice, in display order: its label, the device's code for it where the line carries one,
// and the rules that belong to the choice (which security methods take the Wi-Fi password and
// which the EAP rows; which proxy types need the auto-config address and which the manual address
// and port). The view lists the labels, and the page's handler, the view and the configuration
// line read the codes and rules, from these rows and nowhere else. A choice is held and passed on
// as its label text (or no choice), never as a position; every lookup compares label text, byte
// for byte.
// Threads: constants and pure functions; any thread.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brightpass {

// A label of one of the lists below, or no choice.
using Choice = std::optional<std::string>;

// Whether the choice is exactly `label`. No choice equals no label.
inline bool is_label(const Choice& choice, std::string_view label) { return choice && *choice == label; }

// The label text, or empty for no choice.
inline std::string label_or_empty(const Choice& choice) { return choice.value_or(std::string{}); }

// A row of a list: it has at least its label.
template <typename Row>
concept Labelled = requires(const Row& row) {
  { row.label } -> std::convertible_to<std::string_view>;
};

// A row of a list that the line carries as the device's code.
template <typename Row>
concept Coded = Labelled<Row> && requires(const Row& row) {
  { row.code } -> std::convertible_to<char>;
};

// Every row type has a constructor that takes all of its members and no default one: a row
// written without its code or one of its rules does not compile, where an aggregate would fill
// the gap with an empty label, a NUL code or a rule that is off.

// A choice the line carries as its label text.
struct LabelRow {
  constexpr LabelRow(std::string_view label) : label(label) {}
  std::string_view label;
};

// A choice the line carries as a code, with no rules of its own.
struct CodeRow {
  constexpr CodeRow(std::string_view label, char code) : label(label), code(code) {}
  std::string_view label;
  char code;
};

// The rules of a choice, a type each, so that a row cannot give them in the wrong order.
enum class WifiPassword : bool { NotAsked, Needed };
enum class EapRows : bool { Hidden, Used };
enum class AutoConfigAddress : bool { NotAsked, Needed };
enum class ManualAddressAndPort : bool { NotAsked, Needed };

struct WifiSecurityRow {
  constexpr WifiSecurityRow(std::string_view label, char code, WifiPassword password, EapRows eap_rows)
      : label(label), code(code), password(password), eap_rows(eap_rows) {}
  std::string_view label;
  char code;
  WifiPassword password;  // Needed: the form shows the password's input and Save wants it filled
  EapRows eap_rows;       // Used: the form shows the EAP rows; picking it gives their lists their start choices
};

struct ProxyTypeRow {
  constexpr ProxyTypeRow(std::string_view label, char code, AutoConfigAddress auto_config, ManualAddressAndPort manual)
      : label(label), code(code), auto_config(auto_config), manual(manual) {}
  std::string_view label;
  char code;
  AutoConfigAddress auto_config;  // Needed: the form shows its input and Save wants it filled
  ManualAddressAndPort manual;    // Needed: the form shows both inputs and Save wants both filled
};

// Whether the rows can stand in one list: every label a text of its own and not empty (the view
// would list two entries that look alike, and a lookup would only ever find the first), and, where
// the rows have codes, no NUL code and no code two labels share (the device could not tell them
// apart). The tables below are made only through `choices` and `coded_choices`, which check this
// when the program is built.
template <Labelled Row, std::size_t N>
constexpr bool distinct_rows(const std::array<Row, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].label.empty()) return false;
    if constexpr (Coded<Row>) {
      if (rows[i].code == '\0') return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (rows[i].label == rows[j].label) return false;
      if constexpr (Coded<Row>) {
        if (rows[i].code == rows[j].code) return false;
      }
    }
  }
  return true;
}

// A list's rows in display order.
template <Labelled Row, std::size_t N>
struct ChoiceTable {
  std::array<Row, N> rows;

  // What the view lists.
  constexpr std::array<std::string_view, N> labels() const {
    std::array<std::string_view, N> labels{};
    for (std::size_t i = 0; i < N; ++i) labels[i] = rows[i].label;
    return labels;
  }

  // The row whose label is exactly `label`, or none: another case or extra spaces name no row, and
  // so have no code and no rule.
  constexpr const Row* find(std::string_view label) const {
    for (const Row& candidate : rows) {
      if (candidate.label == label) return &candidate;
    }
    return nullptr;
  }
  // The same for a choice; no choice names no row.
  const Row* row(const Choice& choice) const { return choice ? find(*choice) : nullptr; }
};

// The device's code for a label that names no row of a coded list.
struct FallbackCode {
  char code;
};

// A coded list's rows. The device's codes are its own, not positions in the list.
template <Coded Row, std::size_t N>
struct CodedChoiceTable : ChoiceTable<Row, N> {
  FallbackCode fallback;

  constexpr char code_of_label(std::string_view label) const {
    const Row* found = this->find(label);
    return found ? found->code : fallback.code;
  }
  char code(const Choice& choice) const { return choice ? code_of_label(*choice) : fallback.code; }
};

namespace option_rows {
// Not constexpr: a table whose rows are not distinct_rows calls it while the program is built, and
// the compiler's message names it.
inline void two_rows_share_a_label_or_a_code_or_one_is_empty() {}
}  // namespace option_rows

// The table of `rows`; their number is theirs alone, so no row can be left out of a count.
template <Labelled Row, std::size_t N>
consteval ChoiceTable<Row, N> choices(const Row (&rows)[N]) {
  const ChoiceTable<Row, N> table{std::to_array(rows)};
  if (!distinct_rows(table.rows)) option_rows::two_rows_share_a_label_or_a_code_or_one_is_empty();
  return table;
}

template <Coded Row, std::size_t N>
consteval CodedChoiceTable<Row, N> coded_choices(const Row (&rows)[N], FallbackCode fallback) {
  const CodedChoiceTable<Row, N> table{{std::to_array(rows)}, fallback};
  if (!distinct_rows(table.rows)) option_rows::two_rows_share_a_label_or_a_code_or_one_is_empty();
  return table;
}

struct WifiSecurity {
  static constexpr std::string_view NONE = "None";
  static constexpr std::string_view WEP = "WEP";
  static constexpr std::string_view PSK = "PSK (WPA Or RSN)";
  static constexpr std::string_view EAP = "EAP";
  static constexpr auto TABLE = coded_choices<WifiSecurityRow>(
      {
          {NONE, '0', WifiPassword::NotAsked, EapRows::Hidden},
          {WEP, '1', WifiPassword::Needed, EapRows::Hidden},
          {PSK, '2', WifiPassword::Needed, EapRows::Hidden},
          {EAP, '3', WifiPassword::NotAsked, EapRows::Used},
      },
      FallbackCode{'0'});
  static constexpr auto LABELS = TABLE.labels();

  static bool needs_password(const Choice& choice) {
    const WifiSecurityRow* row = TABLE.row(choice);
    return row != nullptr && row->password == WifiPassword::Needed;
  }
  static bool uses_eap_rows(const Choice& choice) {
    const WifiSecurityRow* row = TABLE.row(choice);
    return row != nullptr && row->eap_rows == EapRows::Used;
  }
};

// The line carries the method as its label text, so it has no code.
struct EapMethod {
  static constexpr std::string_view PEAP = "PEAP";
  static constexpr auto TABLE = choices<LabelRow>({{PEAP}});
  static constexpr auto LABELS = TABLE.labels();
};

struct EapAuthMethod {
  static constexpr std::string_view AUTOMATIC = "Automatic";
  static constexpr std::string_view EAP_MD5 = "EAP-MD5";
  static constexpr std::string_view MSCHAPV2 = "MSCHAPv2";
  static constexpr auto TABLE =
      coded_choices<CodeRow>({{AUTOMATIC, '1'}, {EAP_MD5, '2'}, {MSCHAPV2, '3'}}, FallbackCode{'0'});
  static constexpr auto LABELS = TABLE.labels();
};

struct EapServerSideCheck {
  static constexpr std::string_view DEFAULT_CHECK_SERVER = "Default - Check Server";
  static constexpr std::string_view DO_NOT_CHECK = "Do Not Check";
  // The device checks the server unless told plainly not to.
  static constexpr auto TABLE =
      coded_choices<CodeRow>({{DEFAULT_CHECK_SERVER, '1'}, {DO_NOT_CHECK, '0'}}, FallbackCode{'1'});
  static constexpr auto LABELS = TABLE.labels();
};

struct ProxyConnectionType {
  static constexpr std::string_view DIRECT = "Direct Internet connection";
  static constexpr std::string_view AUTOMATIC = "Automatic proxy configuration";
  static constexpr std::string_view AUTO_DISCOVERY = "Web proxy auto-discovery";
  static constexpr std::string_view MANUAL = "Manual proxy configuration";
  static constexpr auto TABLE = coded_choices<ProxyTypeRow>(
      {
          {DIRECT, '0', AutoConfigAddress::NotAsked, ManualAddressAndPort::NotAsked},
          {AUTOMATIC, '1', AutoConfigAddress::Needed, ManualAddressAndPort::NotAsked},
          {AUTO_DISCOVERY, '2', AutoConfigAddress::NotAsked, ManualAddressAndPort::NotAsked},
          {MANUAL, '3', AutoConfigAddress::NotAsked, ManualAddressAndPort::Needed},
      },
      FallbackCode{'0'});
  static constexpr auto LABELS = TABLE.labels();

  static bool needs_auto_config_address(const Choice& choice) {
    const ProxyTypeRow* row = TABLE.row(choice);
    return row != nullptr && row->auto_config == AutoConfigAddress::Needed;
  }
  static bool needs_manual_address_and_port(const Choice& choice) {
    const ProxyTypeRow* row = TABLE.row(choice);
    return row != nullptr && row->manual == ManualAddressAndPort::Needed;
  }
};

}  // namespace brightpass
