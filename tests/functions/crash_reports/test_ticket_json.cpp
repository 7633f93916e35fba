/*
 * Checks the JSON text that ticket_json writes for a Ticket, both for tickets built by
 * crash_ticket and for tickets filled by hand. Some tests compare the whole text byte for byte.
 * The others parse it back and look at the key order, or search it for nulls and for numbers at
 * the edge of their range. Parsing throws on malformed JSON, so these tests also fail on a broken
 * body.
 */
#include "functions/crash_reports/ticket.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "functions/crash_reports/crash_report.hpp"

namespace brightpass {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Json = nlohmann::ordered_json;

// Autotask's Ticket keys in the order they are written.
const std::vector<std::string> ALL_KEYS = {
    "id", "apiVendorID", "assignedResourceID", "billingCodeID", "changeApprovalBoard", "changeApprovalStatus",
    "changeApprovalType", "changeInfoField1", "changeInfoField2", "changeInfoField3", "changeInfoField4",
    "changeInfoField5", "companyID", "companyLocationID", "completedByResourceID", "completedDate",
    "configurationItemID", "contactID", "contractID", "contractServiceBundleID", "contractServiceID", "createDate",
    "createdByResourceID", "creatorType", "currentServiceThermometerRating", "description", "dueDateTime",
    "estimatedHours", "externalID", "firstResponseAssignedResourceID", "firstResponseDateTime",
    "firstResponseDueDateTime", "firstResponseInitiatingResourceID", "hoursToBeScheduled",
    "impersonatorCreatorResourceID", "isAssignedToComanaged", "issueType", "isVisibleToComanaged",
    "lastActivityDate", "lastActivityPersonType", "lastActivityResourceID", "lastCustomerNotificationDateTime",
    "lastCustomerVisibleActivityDateTime", "lastTrackedModificationDateTime", "monitorID", "monitorTypeID",
    "opportunityID", "previousServiceThermometerRating", "priority", "problemTicketId", "projectID",
    "purchaseOrderNumber", "queueID", "resolution", "resolutionPlanDateTime", "resolutionPlanDueDateTime",
    "resolvedDateTime", "resolvedDueDateTime", "rmaStatus", "rmaType", "rMMAlertID",
    "serviceLevelAgreementHasBeenMet", "serviceLevelAgreementID", "serviceLevelAgreementPausedNextEventHours",
    "serviceThermometerTemperature", "source", "status", "subIssueType", "ticketCategory", "ticketNumber",
    "ticketType", "title"};

// Returns the top-level keys in the order of the text. That relies on ordered_json: the plain
// nlohmann::json sorts its keys, so a wrong order would go unseen.
std::vector<std::string> keys_of(const std::string& body) {
  const Json json = Json::parse(body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// Searches depth first through arrays and object values. An empty object or array holds no null.
bool holds_null(const Json& json) {
  if (json.is_null()) return true;
  if (!json.is_structured()) return false;
  for (const auto& item : json) {
    if (holds_null(item)) return true;
  }
  return false;
}

// Gives every field of the table a value of its type.
template <class T>
void fill(T& field) {
  // The types must match exactly, because an optional float would also accept 7. Whatever is left
  // over lands in the last branch and must take an integer.
  if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::string>) {
    field = "t";
  } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
    field = true;
  } else if constexpr (std::is_same_v<T, std::optional<float>>) {
    // 1.1 has no exact binary form: widened to double it would print as 1.10000002384..., which
    // the estimatedHours check would catch.
    field = 1.1f;
  } else {
    field = 7;
  }
}

TEST(TicketJson, CrashTicketIsTheEightKeysCompactAndEscaped) {
  const Ticket ticket = crash_ticket("A panic has occurred in application version 1.4.5. File C:\\src\\a \"b\".cpp line no. 9\n"
                                     "disabled backtrace\t\x01 caf\xC3\xA9 </x>");
  EXPECT_EQ(ticket_json(ticket),
            R"({"companyID":0,"description":"Description: A panic has occurred in application version 1.4.5. )"
            R"(File C:\\src\\a \"b\".cpp line no. 9\ndisabled backtrace\t\u0001 caf)"
            "\xC3\xA9"
            R"( </x>","dueDateTime":"2023-01-01T00:00:00","priority":1,"source":17,"status":8,)"
            R"("ticketCategory":136,"title":"An error has occurred in Brightpass Desktop App"})");
}

TEST(TicketJson, CrashTicketsNeverHoldNullOrAnotherKey) {
  // An empty report must still give a description key. The parser rejects invalid UTF-8, so the
  // third report passes only if the bytes FF FE do not reach the body as they are.
  for (const std::string& report : {std::string(), std::string(5999, 'x'), report_text("f.cpp", 1, "\xFF\xFE bad")}) {
    const std::string body = ticket_json(crash_ticket(report));
    EXPECT_THAT(keys_of(body), ElementsAre("companyID", "description", "dueDateTime", "priority", "source", "status",
                                           "ticketCategory", "title"));
    EXPECT_FALSE(holds_null(Json::parse(body))) << body;
  }
}

TEST(TicketJson, EveryKeyWhenAllAreSetInTableOrder) {
  Ticket ticket;
// Expands to one fill call per table row, so a new row is filled without an edit here and then
// fails the comparison with ALL_KEYS until its key is listed.
#define FILL(type, member, key) fill(ticket.member);
  BRIGHTPASS_TICKET_FIELDS(FILL)
#undef FILL
  ticket.id = std::numeric_limits<std::int64_t>::max();
  ticket.ticket_type = std::numeric_limits<std::int32_t>::min();
  const std::string body = ticket_json(ticket);
  EXPECT_THAT(keys_of(body), ElementsAreArray(ALL_KEYS));
  EXPECT_FALSE(holds_null(Json::parse(body)));
  // This number, 2^63 - 1, has no exact double; a detour through double would change its digits.
  EXPECT_NE(body.find(R"("id":9223372036854775807,)"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("ticketType":-2147483648,)"), std::string::npos) << body;
  // Single-precision values keep their short decimal form.
  EXPECT_NE(body.find(R"("estimatedHours":1.1,)"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("isVisibleToComanaged":true,)"), std::string::npos) << body;
}

TEST(TicketJson, UnsetTicketWritesOnlyTheAlwaysPresentKeys) {
  // Zero and the empty string are written as values here, while an unset optional leaves no key.
  EXPECT_EQ(ticket_json(Ticket{}), R"({"companyID":0,"dueDateTime":"","priority":0,"status":0,"title":""})");
}

TEST(TicketJson, NonFiniteHoursAreLeftOutRatherThanNull) {
  Ticket ticket;
  ticket.estimated_hours = std::numeric_limits<float>::quiet_NaN();
  ticket.hours_to_be_scheduled = std::numeric_limits<float>::infinity();
  // A finite value beside the other two shows that hours are dropped for their value, not for
  // their type.
  ticket.service_level_agreement_paused_next_event_hours = 0.5f;
  const std::string body = ticket_json(ticket);
  EXPECT_FALSE(holds_null(Json::parse(body))) << body;
  EXPECT_THAT(keys_of(body), ElementsAre("companyID", "dueDateTime", "priority",
                                         "serviceLevelAgreementPausedNextEventHours", "status", "title"));
}

}  // namespace
}  // namespace brightpass
