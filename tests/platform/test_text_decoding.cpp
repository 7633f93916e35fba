/*
 * Runs tables of raw bytes through two decoders and compares the results with UTF-8 written out
 * byte by byte. The first table passes a body together with its content type to decode_body_text,
 * so that the named charset, or its absence, picks the decoding. The second passes bytes alone to
 * decode_file_text, where a UTF-16 byte-order mark is the one thing that changes the result. Each
 * row becomes a test of its own, named after the row.
 */
#include "platform/text_decoding.hpp"

#include <gtest/gtest.h>

namespace brightpass {
namespace {

// The views point into string literals and own nothing. One built from a plain literal ends at the
// first NUL, so rows with NUL bytes need the sv suffix, which keeps the full length.
struct Decoding {
  const char* name;
  std::string_view body;
  std::string_view content_type;
  std::string_view expected;  // UTF-8
};

// GoogleTest finds this by the argument's type and prints the row's name instead of its raw bytes.
void PrintTo(const Decoding& c, std::ostream* os) { *os << c.name; }

class BodyDecoding : public ::testing::TestWithParam<Decoding> {};

TEST_P(BodyDecoding, FollowsTheCharsetOfTheContentType) {
  const auto& c = GetParam();
  EXPECT_EQ(decode_body_text(c.body, c.content_type), c.expected);
}

using namespace std::string_view_literals;

// Adjacent literals are split where a digit or letter would otherwise join the escape before it:
// "\0" "1" is two bytes, "\01" is one. The bytes e2 82 begin a valid three-byte sequence and give
// one replacement, while c0 cannot begin any, so c0 ae gives two. The pair d83d de00 is 0x10000 +
// (0x3d << 10) + 0x200 = U+1F600. Row names must be unique and made of letters and digits, since
// they become test names.
INSTANTIATE_TEST_SUITE_P(
    Table, BodyDecoding,
    ::testing::Values(
        Decoding{"NoContentTypeIsUtf8", "1.4.6 \xc3\xa9", "", "1.4.6 \xc3\xa9"},
        Decoding{"Utf8Named", "\xc3\xa9", "text/plain; charset=utf-8", "\xc3\xa9"},
        Decoding{"Latin1", "\xe9", "text/plain; charset=ISO-8859-1", "\xc3\xa9"},
        Decoding{"Latin1Quoted", "\xe9", "text/plain;charset=\"latin1\"", "\xc3\xa9"},
        Decoding{"Latin1AmongParameters", "\xe9", "text/plain; format=flowed; Charset = iso-8859-1", "\xc3\xa9"},
        Decoding{"UnknownCharsetIsUtf8", "\xe9", "text/plain; charset=x-unknown", "\xef\xbf\xbd"},
        Decoding{"InvalidByteBecomesReplacement", "1.4.\xff", "text/plain", "1.4.\xef\xbf\xbd"},
        Decoding{"TruncatedSequenceIsOneReplacement", "a\xe2\x82z", "", "a\xef\xbf\xbdz"},
        Decoding{"OverlongIsReplaced", "\xc0\xae", "", "\xef\xbf\xbd\xef\xbf\xbd"},
        Decoding{"SurrogateIsReplaced", "\xed\xa0\x80", "", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        Decoding{"FourByteSequence", "\xf0\x9f\x98\x80", "", "\xf0\x9f\x98\x80"},
        Decoding{"Utf8ByteOrderMarkDropped", "\xef\xbb\xbf" "1.4.6", "", "1.4.6"},
        Decoding{"NulKept", "1\0"sv, "", "1\0"sv},
        // "utf-16": the byte-order mark decides and is dropped; without one, big-endian.
        Decoding{"Utf16WithoutMarkIsBigEndian", "\0" "1\0.\0" "4"sv, "text/plain; charset=utf-16", "1.4"},
        Decoding{"Utf16MarkSaysLittleEndian", "\xff\xfe" "1\0.\0" "4\0"sv, "text/plain; charset=utf-16", "1.4"},
        Decoding{"Utf16MarkSaysBigEndian", "\xfe\xff\0" "1\0.\0" "4"sv, "text/plain; charset=UTF-16", "1.4"},
        Decoding{"Utf16OnlyAMark", "\xfe\xff", "text/plain; charset=utf-16", ""},
        Decoding{"Utf16OddByte", "\0" "1" "2"sv, "text/plain; charset=utf-16", "1\xef\xbf\xbd"},
        // "utf-16be" and "utf-16le": the name decides; U+FEFF at the start is a character.
        Decoding{"Utf16LittleEndian", "1\0.\0" "4\0"sv, "text/plain; charset=utf-16le", "1.4"},
        Decoding{"Utf16BigEndian", "\0" "1\0.\0" "4"sv, "text/plain; charset=UTF-16BE", "1.4"},
        Decoding{"Utf16BigEndianKeepsALeadingFeff", "\xfe\xff\0" "1"sv, "text/plain; charset=utf-16be",
                 "\xef\xbb\xbf" "1"},
        Decoding{"Utf16LittleEndianKeepsALeadingFeff", "\xff\xfe" "1\0"sv, "text/plain; charset=utf-16le",
                 "\xef\xbb\xbf" "1"},
        Decoding{"Utf16SurrogatePair", "\xd8\x3d\xde\x00"sv, "text/plain; charset=utf-16be", "\xf0\x9f\x98\x80"},
        Decoding{"Utf16UnpairedSurrogate", "\xd8\x3d\0" "1"sv, "text/plain; charset=utf-16be", "\xef\xbf\xbd" "1"},
        Decoding{"Utf16LoneLowSurrogate", "\x00\xdc"sv, "text/plain; charset=utf-16le", "\xef\xbf\xbd"}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no content type here: a file's bytes have to speak for themselves.
struct FileDecoding {
  const char* name;
  std::string_view bytes;
  std::string_view expected;  // UTF-8
};

void PrintTo(const FileDecoding& c, std::ostream* os) { *os << c.name; }

class FileTextDecoding : public ::testing::TestWithParam<FileDecoding> {};

TEST_P(FileTextDecoding, Utf16ByItsByteOrderMarkElseTheBytesUnchanged) {
  EXPECT_EQ(decode_file_text(GetParam().bytes), GetParam().expected);
}

// In the surrogate row, 34 d8 1e dd after the little-endian mark reads as d834 dd1e, which is
// U+1D11E. A lone e9 is not valid UTF-8 and still comes back as it is, unlike in the table for
// bodies, where it becomes a replacement character.
INSTANTIATE_TEST_SUITE_P(
    Table, FileTextDecoding,
    ::testing::Values(
        FileDecoding{"Utf16LittleEndianMark", "\xff\xfe" "a\0=\0\xe9\0\r\0\n\0"sv, "a=\xc3\xa9\r\n"},
        FileDecoding{"Utf16BigEndianMark", "\xfe\xff\0" "a\0=\0\xe9"sv, "a=\xc3\xa9"},
        FileDecoding{"Utf16SurrogatePair", "\xff\xfe\x34\xd8\x1e\xdd"sv, "\xf0\x9d\x84\x9e"},
        FileDecoding{"Utf16OddByte", "\xff\xfe" "a\0b"sv, "a\xef\xbf\xbd"},
        FileDecoding{"Utf8Unchanged", "a=\xc3\xa9\n", "a=\xc3\xa9\n"},
        FileDecoding{"Utf8MarkKept", "\xef\xbb\xbf" "a", "\xef\xbb\xbf" "a"},
        FileDecoding{"OtherBytesUnchanged", "a=\xe9\0"sv, "a=\xe9\0"sv},
        FileDecoding{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brightpass
