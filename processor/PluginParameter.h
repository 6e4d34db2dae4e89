#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

/*  The plug-in's parameters: JUCE's float and switch parameters, which keep
    to the values and texts that the plug-in can stand by.

    Threads
    -------
    A value arrives on any thread: the host's audio thread for automation, the
    message thread for the editor, a restored state or a host's edit. Texts
    are asked for on any thread. tellHostIfReplaced runs on the message
    thread only.

    - A value that is not finite (a host's NaN) becomes the declared default
      inside setValue, before anyone hears of the change: the value-tree state,
      the chains, the texts and the saved state only ever see the default.
      (JUCE's setValue stores the value before this class sees it, so a
      reader on another thread may meet the NaN for that moment; the texts
      show the default for it all the same.)
      JUCE's wrappers do not pass on a change made while they deliver the
      host's own value, so the host would keep its NaN: the parameter marks
      the replacement in an atomic flag, and the processor's timer tells the
      host the default from the message thread, as an edit of the plug-in's
      own (tellHostIfReplaced).
    - A text that the host shows is the value-to-text function's; a typed text
      is read by its inverse, and a text that holds no reading gives the
      current value back, so that it changes nothing.
*/
namespace params
{
// A parameter's text for a value in its own units, and the value a typed text
// reads as (none: no reading).
using ValueToText = std::function<juce::String (float value, int maximumLength)>;
using TextToValue = std::function<std::optional<float> (const juce::String&)>;

class ReplacedValueNotice
{
public:
    virtual ~ReplacedValueNotice() = default;

    // Message thread: when a value was replaced since the last call, every
    // listener (the host's wrapper among them) hears the value now held.
    void tellHostIfReplaced()
    {
        if (replaced.exchange (false))
            announce();
    }

protected:
    void markReplaced() noexcept { replaced.store (true); }

private:
    virtual void announce() = 0;

    std::atomic<bool> replaced { false };
};

// JuceParameter is juce::AudioParameterFloat or juce::AudioParameterBool.
template <typename JuceParameter>
class PluginParameter final : public JuceParameter,
                              public ReplacedValueNotice
{
public:
    // The remaining arguments are those of JuceParameter's constructor.
    template <typename... JuceArguments>
    PluginParameter (ValueToText shows, TextToValue reads, JuceArguments&&... arguments)
        : JuceParameter (std::forward<JuceArguments> (arguments)...),
          valueToText (std::move (shows)),
          textToValue (std::move (reads))
    {
    }

private:
    using Value = decltype (std::declval<const JuceParameter&>().get());

    // JUCE's parameters keep their setValue, getValue and getDefaultValue
    // private: they are reached through the public base.
    juce::AudioProcessorParameter& base() noexcept { return *this; }
    const juce::AudioProcessorParameter& base() const noexcept { return *this; }

    // Called by JuceParameter::setValue once the value is stored, before
    // setValueNotifyingHost tells any listener: the listeners then read the
    // default from getValue.
    void valueChanged (Value) override
    {
        if (std::isfinite (base().getValue()))
            return;
        base().setValue (base().getDefaultValue());
        markReplaced();
    }

    void announce() override { this->setValueNotifyingHost (base().getValue()); }

    juce::String getText (float normalised, int maximumLength) const override
    {
        const float shown = std::isfinite (normalised) ? normalised : base().getDefaultValue();
        return valueToText (this->convertFrom0to1 (shown), maximumLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        if (const auto typed = textToValue (text))
            return this->convertTo0to1 (*typed);
        return base().getValue();
    }

    const ValueToText valueToText;
    const TextToValue textToValue;
};
} // namespace params
