/*
 * Checks the syntax test for email addresses against one table of named cases. A row gives an
 * address and whether it must be accepted, and a single parameterized test compares that with the
 * answer of is_valid_email_address. The strings for the length limits are built above the table,
 * in the same file, so that they are initialised before the table uses them.
 */
#include "platform/email_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brightpass {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The address is a std::string because the length cases are put together at run time.
struct EmailCase {
  const char* name;
  std::string address;
  bool valid;
};

// Prints the name alone, which keeps the long addresses out of the parameter listing. The check
// itself adds the address when it fails.
std::ostream& operator<<(std::ostream& out, const EmailCase& c) { return out << c.name; }

class EmailAddressTest : public testing::TestWithParam<EmailCase> {};

TEST_P(EmailAddressTest, ChecksSyntax) {
  EXPECT_EQ(is_valid_email_address(GetParam().address), GetParam().valid) << GetParam().address;
}

// The longest local part that is accepted and the first that is too long.
const std::string LOCAL_64(64, 'a');
const std::string LOCAL_65(65, 'a');
// Labels of 63 letters joined by dots: 4 * 63 + 3 = 255 bytes; drop one letter for 254.
const std::string DOMAIN_255 = std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(63, 'd') + "." +
                               std::string(63, 'e');
// Taking the letter from the front shortens the first label to 62, so no label in either domain is
// over 63 and the total length is what separates the two cases.
const std::string DOMAIN_254 = DOMAIN_255.substr(1);

// Quotes count towards the local part's length: 62 letters and two quotes make 64 and pass, 63
// letters make 65 and fail. In QuotedLoneBackslash the backslash escapes the closing quote, so the
// quoted part has no end. The literal in NonAscii is split because the hex escape would otherwise
// take in the following c.
INSTANTIATE_TEST_SUITE_P(
    Table, EmailAddressTest,
    testing::Values(
        // Ordinary dot-atoms.
        EmailCase{"Plain", "tech@example.com", true},
        EmailCase{"DottedLocal", "first.last@school.example.org", true},
        EmailCase{"SingleLabelDomain", "admin@localhost", true},
        EmailCase{"EveryAtextSymbol", "!#$%&'*+-/=?^_`{|}~@example.com", true},
        EmailCase{"PlusTag", "enrol+devices@example.com", true},
        EmailCase{"DigitsOnly", "1@2", true},
        // Quoted local parts.
        EmailCase{"QuotedWithSpace", "\"john smith\"@example.com", true},
        EmailCase{"QuotedWithAtSign", "\"a@b\"@example.com", true},
        EmailCase{"QuotedDoubleDot", "\"a..b\"@example.com", true},
        EmailCase{"QuotedEscapedQuote", "\"say \\\"hi\\\"\"@example.com", true},
        EmailCase{"QuotedEscapedBackslash", "\"back\\\\slash\"@example.com", true},
        EmailCase{"QuotedEmpty", "\"\"@example.com", true},
        EmailCase{"QuotedUnescapedQuote", "\"a\"b\"@example.com", false},
        EmailCase{"QuotedLoneBackslash", "\"a\\\"@example.com", false},
        EmailCase{"QuotedUnterminated", "\"abc@example.com", false},
        EmailCase{"QuotedThenAtom", "\"abc\".d@example.com", false},
        EmailCase{"QuotedLineBreak", "\"a\r\nb\"@example.com", false},
        // Domain literals.
        EmailCase{"Ipv4Literal", "user@[192.168.0.1]", true},
        EmailCase{"Ipv6Literal", "user@[IPv6:2001:db8::1]", true},
        EmailCase{"EmptyLiteral", "user@[]", true},
        EmailCase{"LiteralUnclosed", "user@[192.168.0.1", false},
        EmailCase{"LiteralNested", "user@[a[b]]", false},
        EmailCase{"LiteralBackslash", "user@[a\\b]", false},
        // Split at the last at sign: an at sign inside a literal leaves "user@[a" as local part.
        EmailCase{"AtInLiteral", "user@[a@b]", false},
        EmailCase{"TwoAtSignsUnquoted", "a@b@example.com", false},
        EmailCase{"NoAtSign", "tech.example.com", false},
        EmailCase{"AtOnly", "@", false},
        EmailCase{"EmptyLocal", "@example.com", false},
        EmailCase{"EmptyDomain", "tech@", false},
        EmailCase{"Empty", "", false},
        // White space and other characters outside quotes.
        EmailCase{"ThreeSpaces", "   ", false},
        EmailCase{"LeadingSpace", " tech@example.com", false},
        EmailCase{"TrailingSpace", "tech@example.com ", false},
        EmailCase{"SpaceInside", "te ch@example.com", false},
        EmailCase{"Comment", "tech(comment)@example.com", false},
        EmailCase{"DisplayName", "Tech <tech@example.com>", false},
        EmailCase{"NonAscii", "t\xc3\xa9" "ch@example.com", false},
        EmailCase{"LeadingDot", ".tech@example.com", false},
        EmailCase{"TrailingDot", "tech.@example.com", false},
        EmailCase{"DoubleDot", "te..ch@example.com", false},
        EmailCase{"DomainTrailingDot", "tech@example.com.", false},
        EmailCase{"DomainDoubleDot", "tech@example..com", false},
        EmailCase{"DomainComma", "tech@example,com", false},
        // Length limits, in bytes.
        EmailCase{"Local64", LOCAL_64 + "@example.com", true},
        EmailCase{"Local65", LOCAL_65 + "@example.com", false},
        EmailCase{"Domain254", "tech@" + DOMAIN_254, true},
        EmailCase{"Domain255", "tech@" + DOMAIN_255, false},
        EmailCase{"QuotedLocal64", "\"" + std::string(62, 'q') + "\"@example.com", true},
        EmailCase{"QuotedLocal65", "\"" + std::string(63, 'q') + "\"@example.com", false}),
    [](const testing::TestParamInfo<EmailCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brightpass
