#include "DisplayArea.h"

namespace displays
{
namespace
{
std::function<juce::Rectangle<int>()>& userAreaSource()
{
    static std::function<juce::Rectangle<int>()> source;
    return source;
}
} // namespace

juce::Rectangle<int> getTotalUserArea()
{
    if (auto& source = userAreaSource())
        return source();
    return juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
}

void setUserAreaSource (std::function<juce::Rectangle<int>()> source)
{
    userAreaSource() = std::move (source);
}
} // namespace displays
