/*
 * Finds rows by scanning the table linearly and comparing identifier text.
 */
#include "ParameterTable.h"

namespace params
{
int indexOf (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (*table[i].id == id)
            return i;
    return -1;
}

float defaultOf (const juce::String& id)
{
    const int i = indexOf (id);
    // An unknown identifier gives -1, which must never index the table.
    return i < 0 ? 0.0f : table[i].defaultValue;
}
} // namespace params
