/*
 * Places cards in columns and keeps their places from one call to the next. Known cards are
 * counted into the column heights first, then new ones are placed, then empty columns move to the
 * end and departed rooms are forgotten.
 */
#include "ui/screens/CardColumns.h"

#include <algorithm>
#include <set>

namespace ravu::ui
{

std::vector<juce::StringArray> CardColumns::assign (const std::vector<Entry>& entries, int columnCount)
{
    const int n = std::max (1, columnCount);
    if (n != columns)
    {
        columns = n;
        remembered.clear();
    }

    std::vector<int> heights ((size_t) n, 0);
    // Every known card is summed before a new one is placed, so a new room listed first still sees
    // full heights: with 0, 109 and 59 it goes to column 0.
    for (const auto& e : entries)
        if (auto it = remembered.find (e.roomId); it != remembered.end() && it->second < n)
            heights[(size_t) it->second] += e.height + gap;

    for (const auto& e : entries)
    {
        if (auto it = remembered.find (e.roomId); it != remembered.end() && it->second < n)
            continue;
        const auto shortest = (int) (std::min_element (heights.begin(), heights.end()) - heights.begin());
        remembered[e.roomId] = shortest;
        heights[(size_t) shortest] += e.height + gap;
    }

    std::vector<juce::StringArray> byIndex ((size_t) n);
    for (const auto& e : entries)
        byIndex[(size_t) remembered[e.roomId]].add (e.roomId);

    std::vector<juce::StringArray> result;
    for (const auto& column : byIndex)
        if (! column.isEmpty())
            result.push_back (column);
    for (const auto& column : byIndex)
        if (column.isEmpty())
            result.push_back (column);

    std::set<juce::String> present;
    for (size_t i = 0; i < result.size(); ++i)
        for (const auto& id : result[i])
        {
            // Indexes follow the closed-up order: when column 0 of 3 has emptied, the cards of 1
            // and 2 now belong to 0 and 1.
            remembered[id] = (int) i;
            present.insert (id);
        }
    for (auto it = remembered.begin(); it != remembered.end();)
        it = present.count (it->first) != 0 ? std::next (it) : remembered.erase (it);
    return result;
}

void CardColumns::clear()
{
    columns = 0;
    remembered.clear();
}

} // namespace ravu::ui
