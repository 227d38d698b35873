/*
 * Turns a notification into JSON and back through one field table, so a row added there takes part
 * in both directions.
 */
#include "core/model/ServerNotification.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
// Forms combine with |: "user" is both lenient and omitted, while "unread" is lenient alone.
constexpr Field<ServerNotification> notificationFields[] = {
    field<&ServerNotification::id> ("id"),
    field<&ServerNotification::type> ("type"),
    field<&ServerNotification::createdAt> ("created_at"),
    field<&ServerNotification::unread, FieldForm::lenient> ("unread"),
    field<&ServerNotification::count, FieldForm::omitted> ("count"),
    field<&ServerNotification::user, FieldForm::lenient | FieldForm::omitted> ("user"),
};
} // namespace

juce::var toJson (const ServerNotification& n) { return writeFields (notificationFields, n); }
bool fromJson (const juce::var& value, ServerNotification& n) { return readFields (value, notificationFields, n); }

} // namespace ravu::core
