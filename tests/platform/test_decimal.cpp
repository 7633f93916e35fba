/*
 * Runs one table of texts through the signed decimal parser at two widths, int16_t and int32_t. A
 * row holds the value expected at each width, or none where the text must be rejected, so it shows
 * where the narrower type gives up and the wider one still reads.
 */
#include "platform/decimal.hpp"

#include <gtest/gtest.h>

namespace brightpass {
namespace {

struct Reading {
  const char* text;
  std::optional<std::int64_t> as_16_bit;
  std::optional<std::int64_t> as_32_bit;
  // GoogleTest finds this by argument lookup. The quotes make blanks visible in rows such as " 1".
  friend void PrintTo(const Reading& r, std::ostream* os) { *os << '"' << r.text << '"'; }
};

class SignedDecimal : public ::testing::TestWithParam<Reading> {};

TEST_P(SignedDecimal, ReadsWholeTextsWithinTheRange) {
  const Reading& r = GetParam();
  const auto as_16 = parse_signed_decimal<std::int16_t>(r.text);
  const auto as_32 = parse_signed_decimal<std::int32_t>(r.text);
  // Widening to 64 bits lets both results meet one field type, and a rejected text stays distinct
  // from zero: "-0" gives 0, "" gives none.
  EXPECT_EQ(as_16 ? std::optional<std::int64_t>(*as_16) : std::nullopt, r.as_16_bit);
  EXPECT_EQ(as_32 ? std::optional<std::int64_t>(*as_32) : std::nullopt, r.as_32_bit);
}

constexpr auto NONE = std::nullopt;

// The limits come in pairs: 32767 fits both widths, 32768 only the wider one. Leading zeros do not
// count towards overflow, so the long row ending in 42 reads as 42 at both.
INSTANTIATE_TEST_SUITE_P(Table, SignedDecimal,
                         ::testing::Values(Reading{"0", 0, 0}, Reading{"8080", 8080, 8080}, Reading{"+7", 7, 7},
                                           Reading{"-7", -7, -7}, Reading{"-0", 0, 0}, Reading{"007", 7, 7},
                                           Reading{"32767", 32767, 32767}, Reading{"32768", NONE, 32768},
                                           Reading{"-32768", -32768, -32768}, Reading{"-32769", NONE, -32769},
                                           Reading{"2147483647", NONE, 2147483647},
                                           Reading{"2147483648", NONE, NONE},
                                           Reading{"-2147483648", NONE, -2147483648LL},
                                           Reading{"-2147483649", NONE, NONE},
                                           Reading{"000000000000000000042", 42, 42},
                                           Reading{"99999999999999999999999", NONE, NONE}, Reading{"", NONE, NONE},
                                           Reading{"+", NONE, NONE}, Reading{"-", NONE, NONE},
                                           Reading{"+-1", NONE, NONE}, Reading{"--1", NONE, NONE},
                                           Reading{" 1", NONE, NONE}, Reading{"1 ", NONE, NONE},
                                           Reading{"1\n", NONE, NONE}, Reading{"0x10", NONE, NONE},
                                           Reading{"1e3", NONE, NONE}, Reading{"1.0", NONE, NONE},
                                           Reading{"\xd9\xa1", NONE, NONE}));

}  // namespace
}  // namespace brightpass
