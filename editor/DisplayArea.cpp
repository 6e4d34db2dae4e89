#include "DisplayArea.h"

#include "PlatformServices.h"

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
    return PlatformServices::get().getDisplayArea();
}

void setUserAreaSource (std::function<juce::Rectangle<int>()> source)
{
    userAreaSource() = std::move (source);
}
} // namespace displays
