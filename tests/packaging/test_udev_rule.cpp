// The shipped udev rule, read as udev reads it: which devices get the `uaccess` tag. udevadm
// test needs a real device, so a small evaluator of the rule's match keys stands in for udev,
// against sysfs chains as the kernel shows them for these boards (IDs in lower-case hex).
// Keys it does not know fail the test rather than being passed over.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One device in sysfs: the event's device, or one of its parents.
struct Node {
  std::string subsystem;
  std::string kernel;
  std::string driver;
  std::map<std::string, std::string> attributes;
};

// The event's device first, then its parents up to the root.
using Chain = std::vector<Node>;

struct Key {
  std::string name;
  std::string attribute;  // the part in braces, if any
  std::string op;
  std::string value;
};

using Rule = std::vector<Key>;

std::vector<Rule> parse_rules(const std::string& text) {
  std::vector<Rule> rules;
  std::istringstream lines(text);
  std::string line;
  std::string pending;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    line = pending + line;
    pending.clear();
    std::size_t i = 0;
    const auto skip = [&] {
      while (i < line.size() && (std::isspace(static_cast<unsigned char>(line[i])) || line[i] == ',')) ++i;
    };
    skip();
    if (i == line.size() || line[i] == '#') continue;
    Rule rule;
    while (i < line.size()) {
      Key key;
      while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) key.name += line[i++];
      if (i < line.size() && line[i] == '{') {
        const auto close = line.find('}', i);
        if (close == std::string::npos) throw std::runtime_error("unclosed brace: " + line);
        key.attribute = line.substr(i + 1, close - i - 1);
        i = close + 1;
      }
      for (const char* op : {"==", "!=", "+=", "-=", ":=", "="}) {
        if (line.compare(i, std::strlen(op), op) == 0) {
          key.op = op;
          i += key.op.size();
          break;
        }
      }
      if (key.name.empty() || key.op.empty() || i >= line.size() || line[i] != '"') {
        throw std::runtime_error("cannot read key at column " + std::to_string(i) + ": " + line);
      }
      const auto close = line.find('"', i + 1);
      if (close == std::string::npos) throw std::runtime_error("unclosed quote: " + line);
      key.value = line.substr(i + 1, close - i - 1);
      i = close + 1;
      rule.push_back(key);
      skip();
    }
    rules.push_back(rule);
  }
  return rules;
}

// udev's patterns: shell globs, alternatives separated by "|"; case matters.
bool matches(const std::string& pattern, const std::string& value) {
  std::size_t start = 0;
  while (true) {
    const auto bar = pattern.find('|', start);
    const std::string alternative = pattern.substr(start, bar - start);
    if (::fnmatch(alternative.c_str(), value.c_str(), 0) == 0) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

bool compare(const Key& key, const std::string* value) {
  const bool equal = value && matches(key.value, *value);
  return key.op == "==" ? equal : !equal;
}

const std::string* attribute(const Node& node, const std::string& name) {
  const auto found = node.attributes.find(name);
  return found == node.attributes.end() ? nullptr : &found->second;
}

// The keys that match on the event's device.
bool matches_device(const Key& key, const Node& device) {
  if (key.name == "SUBSYSTEM") return compare(key, &device.subsystem);
  if (key.name == "KERNEL") return compare(key, &device.kernel);
  if (key.name == "DRIVER") return compare(key, &device.driver);
  if (key.name == "ATTR") return compare(key, attribute(device, key.attribute));
  if (key.name == "ACTION") {
    static const std::string add = "add";  // the device appears
    return compare(key, &add);
  }
  throw std::runtime_error("the evaluator does not know the key " + key.name);
}

bool is_parent_key(const Key& key) {
  return key.name == "SUBSYSTEMS" || key.name == "KERNELS" || key.name == "DRIVERS" || key.name == "ATTRS";
}

// udev takes the parent keys of one rule together: all of them must match on one device of
// the chain.
bool matches_one_of_chain(const std::vector<Key>& keys, const Chain& chain) {
  if (keys.empty()) return true;
  for (const Node& node : chain) {
    bool all = true;
    for (const Key& key : keys) {
      const std::string* value = key.name == "SUBSYSTEMS" ? &node.subsystem
                                 : key.name == "KERNELS"  ? &node.kernel
                                 : key.name == "DRIVERS"  ? &node.driver
                                                          : attribute(node, key.attribute);
      all = all && compare(key, value);
    }
    if (all) return true;
  }
  return false;
}

struct Outcome {
  std::set<std::string> tags;
  std::vector<std::string> other_assignments;
};

Outcome apply(const std::vector<Rule>& rules, const Chain& chain) {
  Outcome outcome;
  for (const Rule& rule : rules) {
    std::vector<Key> parent_keys;
    std::vector<Key> assignments;
    bool match = true;
    for (const Key& key : rule) {
      if (key.op == "==" || key.op == "!=") {
        if (key.name == "TAG") {
          match = match && compare(key, outcome.tags.contains(key.value) ? &key.value : nullptr);
        } else if (is_parent_key(key)) {
          parent_keys.push_back(key);
        } else {
          match = match && matches_device(key, chain.front());
        }
      } else {
        assignments.push_back(key);
      }
    }
    if (!match || !matches_one_of_chain(parent_keys, chain)) continue;
    for (const Key& key : assignments) {
      if (key.name == "TAG" && key.op == "+=") {
        outcome.tags.insert(key.value);
      } else {
        outcome.other_assignments.push_back(key.name + key.attribute + key.op + key.value);
      }
    }
  }
  return outcome;
}

std::string read_rules() {
  std::ifstream in(UDEV_RULES_FILE);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Node usb_device(const std::string& vendor, const std::string& product) {
  return {"usb", "1-2", "usb", {{"idVendor", vendor}, {"idProduct", product}}};
}

// The port of a board with a native USB CDC-ACM interface (ttyACM*).
Chain acm_port(const std::string& vendor, const std::string& product) {
  return {{"tty", "ttyACM0", "", {{"dev", "166:0"}}},
          {"usb", "1-2:1.0", "cdc_acm", {{"bInterfaceClass", "02"}}},
          usb_device(vendor, product),
          {"usb", "usb1", "usb", {{"idVendor", "1d6b"}, {"idProduct", "0002"}}}};
}

struct Case {
  const char* name;
  Chain chain;
  bool seat_access;
};

TEST(UdevRule, TagsOnlyTheSerialPortsOfTheDeviceBoardsForTheSeat) {
  const auto rules = parse_rules(read_rules());
  ASSERT_FALSE(rules.empty());
  const Case cases[] = {
      {"Leonardo 2341:8036", acm_port("2341", "8036"), true},
      {"Leonardo bootloader 2341:0036", acm_port("2341", "0036"), true},
      {"board of vendor 2a03 (2a03:0043)", acm_port("2a03", "0043"), true},
      {"CDC-ACM modem of another vendor (1546:01a8)", acm_port("1546", "01a8"), false},
      {"FTDI USB serial adapter 0403:6001",
       {{"tty", "ttyUSB0", "", {}},
        {"usb-serial", "ttyUSB0", "ftdi_sio", {}},
        {"usb", "1-3:1.0", "ftdi_sio", {{"bInterfaceClass", "ff"}}},
        {"usb", "1-3", "usb", {{"idVendor", "0403"}, {"idProduct", "6001"}}}},
       false},
      {"the Leonardo's USB device node itself", {usb_device("2341", "8036")}, false},
      {"the Leonardo's HID interface (hidraw)",
       {{"hidraw", "hidraw0", "", {}},
        {"hid", "0003:2341:8036.0001", "hid-generic", {}},
        {"usb", "1-2:1.2", "usbhid", {{"bInterfaceClass", "03"}}},
        usb_device("2341", "8036")},
       false},
      {"built-in serial port ttyS0", {{"tty", "ttyS0", "", {}}, {"platform", "serial8250", "serial8250", {}}}, false},
  };
  for (const Case& c : cases) {
    const Outcome outcome = apply(rules, c.chain);
    EXPECT_EQ(outcome.tags.contains("uaccess"), c.seat_access) << c.name;
    EXPECT_TRUE(outcome.other_assignments.empty()) << c.name << ": " << outcome.other_assignments.front();
  }
}

// logind applies uaccess in 73-seat-late.rules; a rule ordered after it would set a tag nobody
// reads.
TEST(UdevRule, RunsBeforeTheSeatRules) {
  const std::string name = std::filesystem::path(UDEV_RULES_FILE).filename().string();
  ASSERT_TRUE(name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
              std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-')
      << name;
  EXPECT_LT(std::stoi(name.substr(0, 2)), 73) << name;
}

}  // namespace
