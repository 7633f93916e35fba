// The ticket record sent to the Autotask ticketing service, and its JSON body. Keys are the
// field names of Autotask's Ticket entity, written in the order of the table below; a key that
// is not always present is left out unless set, and no key is ever written as null.
// Threads: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brightpass {

// One table drives both the struct and the JSON writer, so the key order cannot drift.
// FIELD(C++ type, member name, JSON key). Types without std::optional are always written.
#define BRIGHTPASS_TICKET_FIELDS(FIELD)                                                        \
  FIELD(std::optional<std::int64_t>, id, "id")                                                 \
  FIELD(std::optional<std::int32_t>, api_vendor_id, "apiVendorID")                             \
  FIELD(std::optional<std::int32_t>, assigned_resource_id, "assignedResourceID")               \
  FIELD(std::optional<std::int32_t>, billing_code_id, "billingCodeID")                         \
  FIELD(std::optional<std::int64_t>, change_approval_board, "changeApprovalBoard")             \
  FIELD(std::optional<std::int64_t>, change_approval_status, "changeApprovalStatus")           \
  FIELD(std::optional<std::int64_t>, change_approval_type, "changeApprovalType")               \
  FIELD(std::optional<std::string>, change_info_field1, "changeInfoField1")                    \
  FIELD(std::optional<std::string>, change_info_field2, "changeInfoField2")                    \
  FIELD(std::optional<std::string>, change_info_field3, "changeInfoField3")                    \
  FIELD(std::optional<std::string>, change_info_field4, "changeInfoField4")                    \
  FIELD(std::optional<std::string>, change_info_field5, "changeInfoField5")                    \
  FIELD(std::int32_t, company_id, "companyID")                                                 \
  FIELD(std::optional<std::int32_t>, company_location_id, "companyLocationID")                 \
  FIELD(std::optional<std::int32_t>, completed_by_resource_id, "completedByResourceID")        \
  FIELD(std::optional<std::string>, completed_date, "completedDate")                           \
  FIELD(std::optional<std::int32_t>, configuration_item_id, "configurationItemID")             \
  FIELD(std::optional<std::int32_t>, contact_id, "contactID")                                  \
  FIELD(std::optional<std::int32_t>, contract_id, "contractID")                                \
  FIELD(std::optional<std::int64_t>, contract_service_bundle_id, "contractServiceBundleID")    \
  FIELD(std::optional<std::int64_t>, contract_service_id, "contractServiceID")                 \
  FIELD(std::optional<std::string>, create_date, "createDate")                                 \
  FIELD(std::optional<std::int32_t>, created_by_resource_id, "createdByResourceID")            \
  FIELD(std::optional<std::int32_t>, creator_type, "creatorType")                              \
  FIELD(std::optional<std::int32_t>, current_service_thermometer_rating,                       \
        "currentServiceThermometerRating")                                                     \
  FIELD(std::optional<std::string>, description, "description")                                \
  FIELD(std::string, due_date_time, "dueDateTime")                                             \
  FIELD(std::optional<float>, estimated_hours, "estimatedHours")                               \
  FIELD(std::optional<std::string>, external_id, "externalID")                                 \
  FIELD(std::optional<std::int32_t>, first_response_assigned_resource_id,                      \
        "firstResponseAssignedResourceID")                                                     \
  FIELD(std::optional<std::string>, first_response_date_time, "firstResponseDateTime")         \
  FIELD(std::optional<std::string>, first_response_due_date_time, "firstResponseDueDateTime")  \
  FIELD(std::optional<std::int32_t>, first_response_initiating_resource_id,                    \
        "firstResponseInitiatingResourceID")                                                   \
  FIELD(std::optional<float>, hours_to_be_scheduled, "hoursToBeScheduled")                     \
  FIELD(std::optional<std::int32_t>, impersonator_creator_resource_id,                         \
        "impersonatorCreatorResourceID")                                                       \
  FIELD(std::optional<bool>, is_assigned_to_comanaged, "isAssignedToComanaged")                \
  FIELD(std::optional<std::int32_t>, issue_type, "issueType")                                  \
  FIELD(std::optional<bool>, is_visible_to_comanaged, "isVisibleToComanaged")                  \
  FIELD(std::optional<std::string>, last_activity_date, "lastActivityDate")                    \
  FIELD(std::optional<std::int32_t>, last_activity_person_type, "lastActivityPersonType")      \
  FIELD(std::optional<std::int32_t>, last_activity_resource_id, "lastActivityResourceID")      \
  FIELD(std::optional<std::string>, last_customer_notification_date_time,                      \
        "lastCustomerNotificationDateTime")                                                    \
  FIELD(std::optional<std::string>, last_customer_visible_activity_date_time,                  \
        "lastCustomerVisibleActivityDateTime")                                                 \
  FIELD(std::optional<std::string>, last_tracked_modification_date_time,                       \
        "lastTrackedModificationDateTime")                                                     \
  FIELD(std::optional<std::int64_t>, monitor_id, "monitorID")                                  \
  FIELD(std::optional<std::int32_t>, monitor_type_id, "monitorTypeID")                         \
  FIELD(std::optional<std::int32_t>, opportunity_id, "opportunityID")                          \
  FIELD(std::optional<std::int32_t>, previous_service_thermometer_rating,                      \
        "previousServiceThermometerRating")                                                    \
  FIELD(std::int32_t, priority, "priority")                                                    \
  FIELD(std::optional<std::int32_t>, problem_ticket_id, "problemTicketId")                     \
  FIELD(std::optional<std::int32_t>, project_id, "projectID")                                  \
  FIELD(std::optional<std::string>, purchase_order_number, "purchaseOrderNumber")              \
  FIELD(std::optional<std::int32_t>, queue_id, "queueID")                                      \
  FIELD(std::optional<std::string>, resolution, "resolution")                                  \
  FIELD(std::optional<std::string>, resolution_plan_date_time, "resolutionPlanDateTime")       \
  FIELD(std::optional<std::string>, resolution_plan_due_date_time, "resolutionPlanDueDateTime") \
  FIELD(std::optional<std::string>, resolved_date_time, "resolvedDateTime")                    \
  FIELD(std::optional<std::string>, resolved_due_date_time, "resolvedDueDateTime")             \
  FIELD(std::optional<std::int32_t>, rma_status, "rmaStatus")                                  \
  FIELD(std::optional<std::int32_t>, rma_type, "rmaType")                                      \
  FIELD(std::optional<std::string>, rmm_alert_id, "rMMAlertID")                                \
  FIELD(std::optional<bool>, service_level_agreement_has_been_met,                             \
        "serviceLevelAgreementHasBeenMet")                                                     \
  FIELD(std::optional<std::int32_t>, service_level_agreement_id, "serviceLevelAgreementID")    \
  FIELD(std::optional<float>, service_level_agreement_paused_next_event_hours,                 \
        "serviceLevelAgreementPausedNextEventHours")                                           \
  FIELD(std::optional<std::int32_t>, service_thermometer_temperature,                          \
        "serviceThermometerTemperature")                                                       \
  FIELD(std::optional<std::int32_t>, source, "source")                                         \
  FIELD(std::int32_t, status, "status")                                                        \
  FIELD(std::optional<std::int32_t>, sub_issue_type, "subIssueType")                           \
  FIELD(std::optional<std::int32_t>, ticket_category, "ticketCategory")                        \
  FIELD(std::optional<std::string>, ticket_number, "ticketNumber")                             \
  FIELD(std::optional<std::int32_t>, ticket_type, "ticketType")                                \
  FIELD(std::string, title, "title")

// Every field unset; the always-written ones start at 0 and the empty text.
struct Ticket {
#define BRIGHTPASS_TICKET_MEMBER(type, member, key) type member{};
  BRIGHTPASS_TICKET_FIELDS(BRIGHTPASS_TICKET_MEMBER)
#undef BRIGHTPASS_TICKET_MEMBER

  bool operator==(const Ticket&) const = default;
};

// The ticket as compact JSON (no white space between tokens), keys in table order, unset keys
// left out. Floating-point fields are written in their shortest single-precision form ("1.1",
// not "1.100000023841858"); a non-finite one has no JSON form and is left out rather than
// written as null. Text that is not valid UTF-8 is written with U+FFFD in place of the bad
// bytes, so that a crash report never fails to serialise.
std::string ticket_json(const Ticket& ticket);

}  // namespace brightpass
