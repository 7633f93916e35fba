// Text that arrives as bytes, turned into UTF-8 for reading: an HTTP reply body by its content
// type, a text file by its byte-order mark.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

namespace brightpass {

// The body as UTF-8 text, always well-formed (bytes that do not decode become U+FFFD), decoded from the charset that the content type names:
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

// A text file's bytes as UTF-8, for files that Windows tools may have saved as UTF-16 (Notepad's
// "Unicode", Windows PowerShell's `>`): after a UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian) the text is decoded as UTF-16 of that order, without the mark, as decode_body_text
// does for "utf-16". Any other bytes come back unchanged, a UTF-8 byte-order mark included.
std::string decode_file_text(std::string_view bytes);

}  // namespace brightpass
