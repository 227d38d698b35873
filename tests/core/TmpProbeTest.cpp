/*
 * Prints JSON round trips of non-ASCII text and of a chat message to standard output, where the
 * comparisons are read by eye, as nothing here is asserted.
 */
#include "core/ChatMessage.h"
#include <gtest/gtest.h>
#include <iostream>
TEST (TmpProbe, Json)
{
  auto s = juce::String::fromUTF8("안녕 👋");
  // The var below shares ownership by reference count, so this raw pointer needs no delete.
  auto* o = new juce::DynamicObject(); o->setProperty("t", s);
  auto txt = juce::JSON::toString(juce::var(o));
  std::cout << txt.toRawUTF8() << "\n";
  auto back = juce::JSON::parse(txt)["t"].toString();
  std::cout << (back == s) << " " << back.length() << " " << s.length() << "\n";
  ravu::core::ChatMessage m { "m1", "r1", { "u1", "mina", juce::String::fromUTF8 ("미나"), {}, {} }, "x", "t", {} };
  std::cout << juce::JSON::toString (toJson (m)).toRawUTF8() << "\n";
  ravu::core::ChatMessage b;
  std::cout << fromJson (juce::JSON::parse (juce::JSON::toString (toJson (m))), b) << " " << b.sender.part.has_value() << " " << (b.sender == m.sender) << (b.text == m.text) << (b.id==m.id) << (b.sentAt == m.sentAt) << (b.clientId==m.clientId) << (b.roomId==m.roomId) << "\n";
}
