/*
 * Builds service errors from local codes or from an answer's JSON body, and writes them back in
 * the same nested shape.
 */
#include "core/base/ApiError.h"

namespace ravu::core
{

ApiError::ApiError (ErrorCode c, const juce::String& messageText, const juce::String& fieldText)
    : code (c), httpStatus (errorCodeStatus (c)), message (messageText), field (fieldText)
{
}

ApiError ApiError::fromResponse (int status, const juce::var& body)
{
    // Starts from the default constructor so that the status stays the answer's own, even when the
    // body is unreadable.
    ApiError error;
    error.httpStatus = status;

    // The framework counts an array as an object: an "error" array reads as a body with no keys.
    const auto& inner = body["error"];
    if (! inner.isObject())
    {
        error.code = ErrorCode::badResponse;
        return error;
    }

    error.code = errorCodeFromName (inner["code"].toString());
    error.message = inner["message"].toString();
    error.field = inner["field"].toString();
    // Void when the body has no such key, and toJson then leaves it out.
    error.suspension = inner["suspension"];
    return error;
}

bool ApiError::unserved() const
{
    // A local error carries its code's own status, so the status tests can match it too.
    return code == ErrorCode::network || code == ErrorCode::timeout || httpStatus >= 500 || httpStatus == 429;
}

juce::var toJson (const ApiError& error)
{
    auto* inner = new juce::DynamicObject();
    inner->setProperty ("code", errorCodeName (error.code));
    inner->setProperty ("message", error.message);

    if (error.field.isNotEmpty())
        inner->setProperty ("field", error.field);

    if (! error.suspension.isVoid())
        inner->setProperty ("suspension", error.suspension);

    auto* outer = new juce::DynamicObject();
    // The var takes shared ownership of the raw object, so nothing is deleted by hand.
    outer->setProperty ("error", juce::var (inner));
    return juce::var (outer);
}

} // namespace ravu::core
