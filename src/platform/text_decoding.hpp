// Text that arrives as bytes with a content type (an HTTP reply body), turned into UTF-8 for
// reading. Every result is well-formed UTF-8: bytes that do not decode become U+FFFD.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

namespace brightpass {

// The body as UTF-8 text, decoded from the charset that the content type names:
// - UTF-8 when it names none, "utf-8", or one not known here; a leading UTF-8 byte-order mark is
//   not part of the text.
// - ISO-8859-1 (also named "latin1", "l1", "iso8859-1", "iso_8859-1") and US-ASCII: one
//   character per byte, a byte above 0x7F read as Latin-1.
// - "utf-16": the byte-order mark decides and is not part of the text; without one the body is
//   big-endian (RFC 2781).
// - "utf-16be", "utf-16le": the name decides; a U+FEFF at the start is a character of the text
//   like any other (RFC 2781), not a mark.
// A lone last byte of UTF-16 and an unpaired surrogate each become U+FFFD.
std::string decode_body_text(std::string_view body, std::string_view content_type);

}  // namespace brightpass
