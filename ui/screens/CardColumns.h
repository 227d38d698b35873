#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace ravu::ui
{

/** Keeps every room card in its column of the lobby's masonry while rooms come and go: a new room
    goes to the shortest column (the leftmost on ties), a column that empties closes up, and a new
    column count starts over. A plain value of the home screen; message thread only. */
class CardColumns
{
public:
    struct Entry
    {
        juce::String roomId;
        int height = 0;
    };

    /** One list of room ids per column, non-empty columns first, in index order. */
    std::vector<juce::StringArray> assign (const std::vector<Entry>& entries, int columnCount);

    void clear();

    static constexpr int gap = 9;

private:
    int columns = 0;
    std::map<juce::String, int> remembered;
};

} // namespace ravu::ui
