/*
 * Rewrites bytes of a few encodings as UTF-8. For a reply body the charset is cut out of the
 * content type and its name picks one decoder; for a file only a UTF-16 mark matters. The decoders
 * walk the input once, turn it into code points and encode these through one shared routine. That
 * routine does not check what it is given, so a decoder must put U+FFFD in place of anything that
 * is not a character before calling it. No state is kept between calls.
 */
#include "platform/text_decoding.hpp"

#include "platform/ascii.hpp"

namespace brightpass {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Writes one to four bytes by the size of the code point: U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29,
// that is C3 A9. Surrogates and values above U+10FFFF would be encoded as they come, so callers
// must filter them out.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Each maximal ill-formed subsequence becomes one U+FFFD, as the Unicode standard recommends.
std::string decode_utf8(std::string_view in) {
  if (in.starts_with(UTF8_BYTE_ORDER_MARK)) in.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int trailing = 0;
    // The range allowed for the next trailing byte. Some lead bytes narrow it for the first
    // trailing byte only; the loop below widens it again after that one.
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    // C0 and C1 could only begin overlong forms, so they end in the last branch, along with stray
    // trailing bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
      trailing = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      trailing = 2;
      c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      trailing = 3;
      c = b & 0x07;
      // A smaller second byte would spell a code point below U+10000, which has a shorter form.
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      append_utf8(out, REPLACEMENT);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 0; k < trailing; ++k, ++j) {
      const auto t = j < in.size() ? static_cast<unsigned char>(in[j]) : 0;
      if (j >= in.size() || t < low || t > high) {
        complete = false;
        break;
      }
      low = 0x80;
      high = 0xBF;
      c = (c << 6) | (t & 0x3F);
    }
    append_utf8(out, complete ? c : REPLACEMENT);
    // A refused byte is not consumed but read again as a possible start. E2 82 41 stops at 41 and
    // gives one U+FFFD, then "A". As j is at least i + 1, the loop still moves on.
    i = j;
  }
  return out;
}

std::string decode_latin1(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  // The cast matters where char is signed: E9 would otherwise widen to a huge code point instead
  // of U+00E9.
  for (const char b : in) append_utf8(out, static_cast<unsigned char>(b));
  return out;
}

enum class ByteOrder { BigEndian, LittleEndian };

std::string decode_utf16(std::string_view in, ByteOrder order) {
  // Reads two bytes, so the caller must have checked that i + 1 is inside the input.
  const auto unit_at = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
    return static_cast<char32_t>(order == ByteOrder::BigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i + 1 < in.size()) {
    const char32_t unit = unit_at(i);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < in.size()) {
      const char32_t next = unit_at(i);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // Each half carries ten bits: D83D DD11 gives 0x10000 + (0x3D << 10) + 0x111 = U+1F511.
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Reached with a high surrogate when no low one follows. The unit after it has not been
    // consumed, so it is decoded on its own in the next round.
    append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? REPLACEMENT : unit);
  }
  if (i < in.size()) append_utf8(out, REPLACEMENT);  // a lone last byte
  return out;
}

// "UTF-16" without an order in its name: the byte-order mark tells it, else big-endian.
std::string decode_utf16_by_mark(std::string_view in) {
  if (in.starts_with("\xFF\xFE")) return decode_utf16(in.substr(2), ByteOrder::LittleEndian);
  if (in.starts_with("\xFE\xFF")) return decode_utf16(in.substr(2), ByteOrder::BigEndian);
  return decode_utf16(in, ByteOrder::BigEndian);
}

// The charset parameter of a content type, lower case; empty when there is none.
std::string charset_of(std::string_view content_type) {
  const auto semicolon = content_type.find(';');
  if (semicolon == std::string_view::npos) return {};
  std::string_view parameters = content_type.substr(semicolon + 1);
  while (!parameters.empty()) {
    const auto end = parameters.find(';');
    const std::string_view parameter = parameters.substr(0, end);
    parameters = end == std::string_view::npos ? std::string_view{} : parameters.substr(end + 1);
    const auto equals = parameter.find('=');
    // Parameters without "=" or with another name are passed over; the first charset found wins.
    if (equals == std::string_view::npos || ascii_lower(trim(parameter.substr(0, equals))) != "charset") continue;
    std::string_view value = trim(parameter.substr(equals + 1));
    // The size check keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return ascii_lower(value);
  }
  return {};
}

}  // namespace

std::string decode_body_text(std::string_view body, std::string_view content_type) {
  const std::string charset = charset_of(content_type);
  if (charset == "iso-8859-1" || charset == "iso8859-1" || charset == "iso_8859-1" || charset == "latin1" ||
      charset == "l1" || charset == "us-ascii" || charset == "ascii") {
    return decode_latin1(body);
  }
  if (charset == "utf-16") return decode_utf16_by_mark(body);
  if (charset == "utf-16be") return decode_utf16(body, ByteOrder::BigEndian);
  if (charset == "utf-16le") return decode_utf16(body, ByteOrder::LittleEndian);
  return decode_utf8(body);
}

std::string decode_file_text(std::string_view bytes) {
  // The mark is left in place here, because the called function needs it to choose the order and
  // removes it itself.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return decode_utf16_by_mark(bytes);
  return std::string(bytes);
}

}  // namespace brightpass
