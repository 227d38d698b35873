#include "jamnet/Wire.h"

#include "jamnet/BigEndian.h"
#include "jamnet/OscWriter.h"

#include <juce_cryptography/juce_cryptography.h>

namespace jamnet::wire
{

bool isUtf8 (std::string_view text) noexcept
{
    return juce::CharPointer_UTF8::isValidString (text.data(), int (text.size()));
}

std::string passwordHash (std::string_view text)
{
    return juce::MD5 (text.data(), text.size()).toHexString().toUpperCase().toStdString();
}

std::vector<uint8_t> login (const Login& f)
{
    return OscWriter (serverLogin)
        .string (f.user).string (f.passwordHash)
        .string (f.publicIp).int32 (f.publicPort)
        .string (f.localIp).int32 (f.localPort)
        .int64 (f.token)
        .bytes();
}

std::vector<uint8_t> groupJoin (std::string_view group, std::string_view hash)
{
    return OscWriter (serverGroupJoin).string (group).string (hash).boolean (false).bytes();
}

std::vector<uint8_t> groupLeave (std::string_view group)
{
    return OscWriter (serverGroupLeave).string (group).bytes();
}

ShortMessage peerHandshakePing (int64_t ownToken) noexcept
{
    constexpr std::string_view tags = ",h";
    constexpr auto tokenAt = oscStringSize (peerPing.size()) + oscStringSize (tags.size());
    static_assert (tokenAt + sizeof (ownToken) <= ShortMessage::capacity);

    ShortMessage message (peerPing, tags);
    bigEndian::write (message.buffer.data() + tokenAt, uint64_t (ownToken), int (sizeof (ownToken)));
    message.length = uint8_t (tokenAt + sizeof (ownToken));
    return message;
}

} // namespace jamnet::wire
