/*
 * Splits a request's path and query into the decoded parts the routes match on. The constructor
 * cuts the text at its separators first and decodes the pieces afterwards, so an escaped separator
 * stays inside its piece.
 */
#include "core/fake/FakeRequestCall.h"

namespace ravu::core
{

FakeRavuServer::Call::Call (const HttpRequest& request)
    : method (request.method), body (request.body)
{
    const auto pathPart = request.path.upToFirstOccurrenceOf ("?", false, false);

    // "/rooms//a%2Fb?x=1" gives the segments "rooms" and "a/b", and the joined path "rooms/a/b".
    for (const auto& piece : juce::StringArray::fromTokens (pathPart, "/", {}))
        if (piece.isNotEmpty())
            segments.add (decode (piece));

    path = segments.joinIntoString ("/");

    // Values are cut at the first "=", so "a=b=c" stores "b=c" under "a"; a repeated key keeps its
    // last value.
    if (request.path.containsChar ('?'))
        for (const auto& piece : juce::StringArray::fromTokens (request.path.fromFirstOccurrenceOf ("?", false, false), "&", {}))
            if (piece.isNotEmpty())
                query[piece.upToFirstOccurrenceOf ("=", false, false)] = decode (piece.fromFirstOccurrenceOf ("=", false, false));
}

juce::String FakeRavuServer::Call::decode (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toStdString();

    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const char c = utf8[i];
        if (c == '+')
            bytes.writeByte (' ');
        else if (c == '%' && i + 2 < utf8.size() && std::isxdigit (static_cast<unsigned char> (utf8[i + 1]))
                 && std::isxdigit (static_cast<unsigned char> (utf8[i + 2])))
        {
            // "%41" gives 4 * 16 + 1 = 65, the byte of "A"; an incomplete or non-hex escape is
            // copied as it stands.
            bytes.writeByte (static_cast<char> (juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (utf8[i + 1])) * 16
                                                + juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (utf8[i + 2]))));
            i += 2;
        }
        else
            bytes.writeByte (c);
    }

    return bytes.toUTF8();
}

} // namespace ravu::core
