/*
    Q738 Artwork: draws every picture that the plug-in embeds.

    The pictures in resources/images are this program's output, committed so
    that the normal build never runs it. After changing the drawing code,
    rebuild and rerun it from the repository root:

        cmake --build build --target Q738Artwork
        build/tools/Q738Artwork_artefacts/Release/Q738Artwork resources \
            --preview build/artwork-preview.png

    It reads the fonts from resources/fonts, rewrites every PNG in
    resources/images and, with --preview, also writes a picture of the whole
    control strip assembled from the new artwork (at full and half size).
    Add --only NAME (a file name without ".png", repeatable) to redraw just
    those pictures. The output is deterministic: the same sources give the
    same files. Pictures with transparency are stored as 256-colour palette
    PNGs when that changes hardly any pixel (which keeps the long knob strips
    small), the others as 8-bit RGB or RGBA.

    Any PNG may be replaced by a drawn one with the same pixel size and frame
    count: frames are stacked vertically from the top, each the full width,
    and rotary strips run from the minimum (frame 0) to the maximum.
*/

#include "ArtPainters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

namespace
{
using layout::Box;
using layout::Rotary;

struct Output
{
    const char* name;
    std::function<juce::Image()> draw;
};

// The arc sliders: bounds and frame size as the control strip places them
// (a vertical arc's frame fills its bounds; the tremor arc's frame is drawn
// at the look's centre factor 0.8). Grab curves: 0 for the high- and
// low-pass arcs, 1 for the band gains, 2 for the tremor arc. The shelf gains
// are grabbed anywhere in their bounds and keep circles around their knobs.
constexpr float verticalArc = 1.0f;
const art::ArcDefinition lbGainArc { { { 312, 843, 124, 236 }, 124, 236, verticalArc }, layout::lbFreq,
                                     art::ArcSide::right, art::ArcColour::blue, art::UnlitTrail::dim, 92, 1 };
const art::ArcDefinition lmbGainArc { { { 303, 605, 119, 214 }, 119, 214, verticalArc }, layout::lmbFreq,
                                      art::ArcSide::right, art::ArcColour::blue, art::UnlitTrail::dim, 82, 1 };
const art::ArcDefinition hmbGainArc { { { 292, 381, 121, 203 }, 121, 203, verticalArc }, layout::hmbFreq,
                                      art::ArcSide::right, art::ArcColour::green, art::UnlitTrail::dim, 72, 1 };
const art::ArcDefinition hbGainArc { { { 284, 165, 119, 194 }, 119, 194, verticalArc }, layout::hbFreq,
                                     art::ArcSide::right, art::ArcColour::green, art::UnlitTrail::dim, 72, 1 };
const art::ArcDefinition hpArc { { { 43, 838, 124, 236 }, 124, 236, verticalArc }, layout::lbFreq,
                                 art::ArcSide::left, art::ArcColour::blue, art::UnlitTrail::grey, 92, 0 };
const art::ArcDefinition lpArc { { { 76, 164, 119, 194 }, 119, 194, verticalArc }, layout::hbFreq,
                                 art::ArcSide::left, art::ArcColour::green, art::UnlitTrail::grey, 72, 0 };
const art::ArcDefinition tremorArc { layout::tremor, layout::lbFreq, art::ArcSide::below, art::ArcColour::violet,
                                     art::UnlitTrail::dim, 91, 2 };
const art::ArcDefinition lsGainArc { { { 14, 1160, 109, 161 }, 109, 161, verticalArc }, layout::lsFreq,
                                     art::ArcSide::left, art::ArcColour::blue, art::UnlitTrail::grey, 54, -1,
                                     85.0f, 36.0f };
const art::ArcDefinition hsGainArc { { { 357, 1160, 109, 161 }, 109, 161, verticalArc }, layout::hsFreq,
                                     art::ArcSide::right, art::ArcColour::green, art::UnlitTrail::grey, 54, -1,
                                     85.0f, 36.0f };

std::vector<Output> outputs()
{
    using namespace art;
    return {
        // Buttons (the darker store-size key and the delta key are embedded
        // but drawn by no control).
        { "ICON_Close_BTN", closeButton },
        { "ICON_bypass", bypassButton },
        { "ICON_phase", phaseButton },
        { "ICON_os", oversamplingButton },
        { "ICON_dual_mono", dualMonoButton },
        { "PCT_flt_hicut", lowPassSymbol },
        { "PCT_flt_locut", highPassSymbol },
        { "PCT_shelf_low", lowShelfSymbol },
        { "PCT_shelf_high", highShelfSymbol },
        { "PCT_step", stepSymbol },
        { "LED_green", [] { return bandLed (ArcColour::green); } },
        { "LED_blue", [] { return bandLed (ArcColour::blue); } },
        { "ICON_Punch", hammerButton },
        { "ICON_state_switch", stateSwitchButton },
        { "ICON_state_copy", stateCopyButton },
        { "ICON_menu", menuButton },
        { "ICON_08_save", saveButton },
        { "ICON_12_save_as", saveAsButton },
        { "ICON_arrow_LEFT", [] { return arrowButton (true); } },
        { "ICON_arrow_RIGHT", [] { return arrowButton (false); } },
        { "S_button", [] { return storeSizeButton(); } },
        { "S_button_DRK", [] { return storeSizeButton (0.55f); } },
        { "ICON_03_delta", deltaButton },
        { "BTN_meter_mode_IN", [] { return meterModeButton (true); } },
        { "BTN_meter_mode_OUT", [] { return meterModeButton (false); } },
        { "PCT_hpf_hammer_mode", hpfPositionButton },
        { "PCT_hpf_hammer_mode_hold", hpfPositionHold },
        { "Q_button", graphPanelTab },
        { "ICONX_freq_spec", spectrumButton },

        // Knobs: band frequency (KB1 low band ... KB4 high band), shelf
        // frequency (KM1 low, KM2 high), voicing (KS1) and output (KS2).
        { "KB1", [] { return knobStrip (177, 178, 161); } },
        { "KB2", [] { return knobStrip (155, 156, 161); } },
        { "KB3", [] { return knobStrip (143, 142, 161); } },
        { "KB4", [] { return knobStrip (129, 129, 161); } },
        { "KM1", [] { return knobStrip (105, 105, 131); } },
        { "KM2", [] { return knobStrip (104, 105, 131); } },
        { "KS1", [] { return knobStrip (100, 74, 121); } },
        { "KS2", [] { return knobStrip (100, 74, 121); } },
        { "KNB_SCRW", [] { return screwStrip (70, 34, 140); } },

        // Arcs, lit (L) and unlit (D): band gains SL1 low ... SL4 high, high-
        // and low-pass frequency SL5 and SL6, tremor SL7, shelf gains SL8 low
        // and SL9 high.
        { "SL1L", [] { return arcStrip (lbGainArc, true); } },
        { "SL1D", [] { return arcStrip (lbGainArc, false); } },
        { "SL2L", [] { return arcStrip (lmbGainArc, true); } },
        { "SL2D", [] { return arcStrip (lmbGainArc, false); } },
        { "SL3L", [] { return arcStrip (hmbGainArc, true); } },
        { "SL3D", [] { return arcStrip (hmbGainArc, false); } },
        { "SL4L", [] { return arcStrip (hbGainArc, true); } },
        { "SL4D", [] { return arcStrip (hbGainArc, false); } },
        { "SL5L", [] { return arcStrip (hpArc, true); } },
        { "SL5D", [] { return arcStrip (hpArc, false); } },
        { "SL6L", [] { return arcStrip (lpArc, true); } },
        { "SL6D", [] { return arcStrip (lpArc, false); } },
        { "SL7L", [] { return arcStrip (tremorArc, true); } },
        { "SL7D", [] { return arcStrip (tremorArc, false); } },
        { "SL8L", [] { return arcStrip (lsGainArc, true); } },
        { "SL8D", [] { return arcStrip (lsGainArc, false); } },
        { "SL9L", [] { return arcStrip (hsGainArc, true); } },
        { "SL9D", [] { return arcStrip (hsGainArc, false); } },
        { "PCT_mode", bandTypeStrip },
        { "Q_zoom", rangeScale },

        // Panels: the faceplate (also on a canvas as wide as the open editor),
        // the band overlays (xOVER1 high ... xOVER4 low) and the maker's logo.
        { "_Q738_background", faceplate },
        { "_Q738_background_long", faceplateOnWideCanvas },
        { "xOVER1", [] { return bandOverlay (layout::hbFreq); } },
        { "xOVER2", [] { return bandOverlay (layout::hmbFreq); } },
        { "xOVER3", [] { return bandOverlay (layout::lmbFreq); } },
        { "xOVER4", [] { return bandOverlay (layout::lbFreq); } },
        { "logo", logo },
    };
}

// ---------------------------------------------------------------------------
// Preview: the control strip assembled from the pictures just drawn.

juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const int fh = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * fh, strip.getWidth(), fh });
}

juce::Image frameAt (const juce::Image& strip, int frames, float proportion)
{
    return frameOf (strip, frames, (int) std::round ((float) (frames - 1) * proportion));
}

void place (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> area)
{
    g.drawImage (frame, area, juce::RectanglePlacement::stretchToFit);
}

void placeBox (juce::Graphics& g, const juce::Image& frame, const Box& b)
{
    place (g, frame, { b.x, b.y, b.w, b.h });
}

void placeRotary (juce::Graphics& g, const juce::Image& frame, const Rotary& r)
{
    place (g, frame, r.picture());
}

juce::Image preview (const std::map<juce::String, juce::Image>& images)
{
    auto img = [&images] (const char* name) { return images.at (name); };
    juce::Image strip (juce::Image::RGB, 480, 1378, true, juce::SoftwareImageType());
    {
        juce::Graphics g (strip);
        g.drawImageAt (img ("_Q738_background"), 0, 0);

        // The low-mid band switched off, with its gain at 70 %: its red ring.
        g.setOpacity (0.4f + 0.6f * 0.7f);
        g.drawImageAt (img ("xOVER3"), 0, 0);
        g.setOpacity (1.0f);

        placeBox (g, frameAt (img ("KNB_SCRW"), 140, 0.8f), { 408, 68 + 0.5f * 35 - 17, 70, 34 });
        placeBox (g, frameAt (img ("SL6L"), 72, 0.8f), { 76, 164, 119, 194 });
        placeBox (g, frameOf (img ("PCT_flt_hicut"), 2, 1), { 101, 136, 65, 38 });
        placeBox (g, frameOf (img ("LED_green"), 2, 1), layout::hbSwitch);
        placeBox (g, frameAt (img ("SL4L"), 72, 0.7f), { 284, 165, 119, 194 });
        placeRotary (g, frameAt (img ("KB4"), 161, 0.75f), layout::hbFreq);
        placeBox (g, frameOf (img ("PCT_mode"), 3, 1), { 278, 133, 120, 42 });
        placeBox (g, frameOf (img ("PCT_step"), 2, 0), { 376, 235, 45, 45 });

        placeRotary (g, frameAt (img ("KS1"), 121, 0.35f), layout::voicing);
        placeBox (g, frameOf (img ("LED_green"), 2, 1), layout::hmbSwitch);
        placeBox (g, frameAt (img ("SL3L"), 72, 0.5f), { 292, 381, 121, 203 });
        placeRotary (g, frameAt (img ("KB3"), 161, 0.5f), layout::hmbFreq);
        placeBox (g, frameOf (img ("PCT_mode"), 3, 0), { 282, 346, 120, 42 });
        placeBox (g, frameOf (img ("PCT_step"), 2, 1), { 384, 452, 45, 45 });

        placeRotary (g, frameAt (img ("KS2"), 121, 0.6f), layout::mainOut);
        placeBox (g, frameOf (img ("BTN_meter_mode_IN"), 2, 1), layout::meterIn);
        placeBox (g, frameOf (img ("BTN_meter_mode_OUT"), 2, 1), layout::meterOut);
        placeBox (g, frameOf (img ("LED_blue"), 2, 0), layout::lmbSwitch);
        placeBox (g, frameAt (img ("SL2D"), 82, 0.7f), { 303, 605, 119, 214 });
        placeRotary (g, frameAt (img ("KB2"), 161, 0.25f), layout::lmbFreq);
        placeBox (g, frameOf (img ("PCT_mode"), 3, 2), { 288, 569, 120, 42 });
        placeBox (g, frameOf (img ("PCT_step"), 2, 0), { 396, 683, 45, 45 });

        placeBox (g, frameOf (img ("PCT_flt_locut"), 2, 1), { 85, 810, 65, 38 });
        placeBox (g, frameAt (img ("SL5L"), 92, 0.2f), { 43, 838, 124, 236 });
        placeBox (g, frameOf (img ("LED_blue"), 2, 1), layout::lbSwitch);
        placeBox (g, frameAt (img ("SL1L"), 92, 0.55f), { 312, 843, 124, 236 });
        placeRotary (g, frameAt (img ("KB1"), 161, 0.4f), layout::lbFreq);
        placeBox (g, frameOf (img ("PCT_mode"), 3, 1), { 293, 808, 120, 42 });
        placeBox (g, frameOf (img ("PCT_step"), 2, 0), { 410, 931, 45, 45 });
        placeRotary (g, frameAt (img ("SL7L"), 91, 0.3f), layout::tremor);

        placeBox (g, frameAt (img ("SL8L"), 54, 0.65f), { 14, 1160, 109, 161 });
        placeRotary (g, frameAt (img ("KM1"), 131, 0.3f), layout::lsFreq);
        placeBox (g, frameOf (img ("PCT_shelf_low"), 2, 1), layout::lsSwitch);
        placeRotary (g, frameAt (img ("KM2"), 131, 0.7f), layout::hsFreq);
        placeBox (g, frameAt (img ("SL9D"), 54, 0.4f), { 357, 1160, 109, 161 });
        placeBox (g, frameOf (img ("PCT_shelf_high"), 2, 0), layout::hsSwitch);

        const char* row[] = { "ICON_bypass", "ICON_phase", "ICON_os", "ICON_Punch", "ICON_dual_mono" };
        const float rowX[] = { 7, 56, 105, 154, 203 };
        for (int i = 0; i < 5; ++i)
            placeBox (g, frameOf (img (row[i]), 2, i % 2), { rowX[i], 1334, 45, 38 });
        placeBox (g, frameOf (img ("ICON_state_switch"), 2, 0), { 255, 1334, 80, 38 });
        placeBox (g, frameOf (img ("ICON_state_copy"), 4, 0), { 340, 1334, 56, 38 });
        placeBox (g, frameOf (img ("S_button"), 2, 0), { 410, 1334, 79, 38 });

        // Preset bar buttons, the menu, the high-pass position and the graph tab.
        placeBox (g, frameOf (img ("ICON_08_save"), 2, 0), { 0, 5, 56, 38 });
        placeBox (g, frameOf (img ("ICON_arrow_LEFT"), 2, 0), { 62, 5, 22, 38 });
        placeBox (g, frameOf (img ("ICON_arrow_RIGHT"), 2, 1), { 317, 5, 22, 38 });
        placeBox (g, frameOf (img ("ICON_12_save_as"), 2, 0), { 344, 5, 56, 38 });
        placeBox (g, frameOf (img ("ICON_menu"), 2, 0), { 426, 5, 46, 38 });
        placeBox (g, frameOf (img ("PCT_hpf_hammer_mode"), 2, 0), { 19, 911, 56, 84 });
        placeBox (g, img ("PCT_hpf_hammer_mode_hold"), { 19, 911, 56, 84 });
        placeBox (g, frameOf (img ("Q_button"), 2, 0), { 454, 150, 26, 82 });

        // Preset name and level readouts, as the editor draws them.
        g.setColour (juce::Colours::white);
        g.setFont (art::font (art::fonts().medium, 17.0f));
        g.drawText ("Default", juce::Rectangle<float> (90, 5, 220, 38), juce::Justification::centred);
        g.setFont (art::font (art::fonts().medium, 26.0f).withHorizontalScale (0.8f));
        g.drawText ("-12.4", juce::Rectangle<float> (50, 685 + 8, 70, 31), juce::Justification::centred);
        g.drawText ("-18.0", juce::Rectangle<float> (50, 685 + 71, 70, 31), juce::Justification::centred);
    }

    juce::Image sheet (juce::Image::RGB, 480 + 16 + 240, 1378, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff101010));
    g.drawImageAt (strip, 0, 0);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (strip, { 496.0f, 0.0f, 240.0f, 689.0f });
    return sheet;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty() || args[0].startsWith ("-"))
    {
        std::cerr << "usage: Q738Artwork <resources folder> [--preview file.png] [--only NAME]...\n";
        return 2;
    }

    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    juce::File previewFile;
    juce::StringArray only;
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--preview" && i + 1 < args.size())
            previewFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (args[i] == "--only" && i + 1 < args.size())
            only.add (args[++i]);
        else
        {
            std::cerr << "unknown argument: " << args[i] << "\n";
            return 2;
        }
    }

    if (! art::loadFonts (resources.getChildFile ("fonts")))
    {
        std::cerr << "cannot load the fonts from " << resources.getChildFile ("fonts").getFullPathName() << "\n";
        return 1;
    }

    const auto imageFolder = resources.getChildFile ("images");
    imageFolder.createDirectory();

    std::map<juce::String, juce::Image> drawn;
    int64_t totalBytes = 0;
    for (const auto& output : outputs())
    {
        const auto file = imageFolder.getChildFile (juce::String (output.name) + ".png");
        if (only.isEmpty() || only.contains (output.name))
        {
            const auto image = output.draw();
            if (! art::writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            drawn[output.name] = image;
            std::cout << output.name << ".png  " << image.getWidth() << " x " << image.getHeight() << "  "
                      << file.getSize() << " bytes\n";
        }
        else
        {
            drawn[output.name] = juce::ImageFileFormat::loadFrom (file);
        }
        totalBytes += file.getSize();
    }
    std::cout << "total " << juce::File::descriptionOfSizeInBytes (totalBytes) << "\n";

    if (previewFile != juce::File())
    {
        if (! art::writePng (preview (drawn), previewFile))
        {
            std::cerr << "cannot write " << previewFile.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "preview " << previewFile.getFullPathName() << "\n";
    }
    return 0;
}
