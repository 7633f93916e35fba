// The reply headers as the HTTP client hands them over: any lines a server sends.
//
// The input is split into lines (each keeps its line feed), fed to ReplyHeaders in order, then a
// known reply is fed after them.
// Invariant: the content type kept never holds a line break or a NUL and never starts or ends
// with a blank; a status line forgets the last reply's content type and reopens the headers; a blank
// line ends them. Whatever came before, a reply "HTTP/1.1 200 OK", a Content-Type header and a
// blank line leave exactly that reply's content type (its name in any case), headers ended.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/http.hpp"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void check_kept(const brightpass::ReplyHeaders& headers) {
  const std::string& type = headers.content_type;
  FUZZ_CHECK(type.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  if (!type.empty()) FUZZ_CHECK(!is_blank(type.front()) && !is_blank(type.back()));
}

void feed(brightpass::ReplyHeaders& headers, std::string_view line) {
  headers.read_line(line);
  check_kept(headers);
  if (line == "\r\n" || line == "\n") FUZZ_CHECK(headers.ended);
  if (line.starts_with("HTTP/")) FUZZ_CHECK(headers.content_type.empty() && !headers.ended);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  brightpass::ReplyHeaders headers;
  std::string last_line;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = end == std::string_view::npos ? text : text.substr(0, end + 1);
    text.remove_prefix(line.size());
    feed(headers, line);
    last_line = line;
  }

  // A known reply after whatever came: its value is the last line's bytes with no line break,
  // no NUL and no blank at either end, so it must come back whole.
  std::string value;
  for (const char c : last_line) {
    if (c != '\r' && c != '\n' && c != '\0') value += c;
  }
  while (!value.empty() && is_blank(value.front())) value.erase(0, 1);
  while (!value.empty() && is_blank(value.back())) value.pop_back();
  const char* const names[] = {"Content-Type", "content-type", "CONTENT-TYPE"};
  feed(headers, "HTTP/1.1 200 OK\r\n");
  feed(headers, std::string(names[size % 3]) + ":" + value + "\r\n");
  FUZZ_CHECK(headers.content_type == value && !headers.ended);
  feed(headers, "\r\n");
  FUZZ_CHECK(headers.content_type == value && headers.ended);
  return 0;
}
