/*
 * Turns a list of magnitudes into a curve on a logarithmic frequency axis and paints it with
 * grids, captions and a read-out. A timer fetches the magnitudes and rebuilds the curve, and asks
 * for a repaint only when the curve came out different or no picture is cached yet. Painting has
 * two stages: the slow-changing parts go into an image that is kept until its key or the curve
 * changes, then that image is drawn to the screen with the read-out on top. The two toggles keep
 * their state in the processor's settings, drive the analyser's hidden flags and colour their
 * captions.
 */
#include "IRGraph.h"

#include "DesignGrid.h"
#include "Identifiers.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Colour backgroundColour = juce::Colour (0xff282828).darker (0.4f);
const juce::Colour plotFillColour { 0xff0a0a0a };
const juce::Colour curveColour = juce::Colours::green.withBrightness (1.0f);
const juce::Colour captionGreen = juce::Colours::green.withBrightness (0.8f);
const juce::Colour frameColour { 0xff555555 };
const juce::Colour dimWhite { 0x80ffffff };
const juce::Colour inputOnColour = juce::Colours::yellow.withAlpha (0.9f);
const juce::Colour outputOnColour = juce::Colour (0xff04c5ed).withAlpha (0.9f);

constexpr float cornerSize = 5.0f;
constexpr float curveThickness = 2.5f;
constexpr float nearestPointTolerance = 0.6f;
constexpr float readoutDotDiameter = 8.0f;
// Level given to magnitudes of zero or below, which have no finite logarithm, and the lower bound
// for tiny ones: 0.000001 would be -120 dB and becomes -100.
constexpr double floorDb = -100.0;
// Bottom of the analyser grid, whose top is 0 dB. In drawLevelGrids a mark at -30 lands at ph - ph
// * 60 / 90, a third of the way down.
constexpr float analyserFloorDb = -90.0f;

// Font heights here are fractions of the plot's width, so a graph without a size asks for 0 and
// gets 0.1 instead.
float limitedHeight (float height)
{
    return juce::jlimit (0.1f, 10000.0f, height);
}

juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (limitedHeight (height), juce::Font::plain));
}
} // namespace

IRGraph::IRGraph (PluginProcessor* processorToUse, MagnitudeFunction magnitudeSource)
    : Graph (std::move (magnitudeSource)),
      processor (processorToUse),
      spectrum (processorToUse)
{
    // Paint fills every pixel: nothing behind the graph needs drawing.
    setOpaque (true);
    startTimer (timerPeriodMs);

    // Added first, so that the toggles stay above it.
    addAndMakeVisible (spectrum);

    const auto setUp = [this] (juce::ToggleButton& toggle, LAFs::ButtonLAF& laf, const juce::String& key)
    {
        addAndMakeVisible (toggle);
        toggle.setLookAndFeel (&laf);
        toggle.setClickingTogglesState (true);
        toggle.addListener (this);
        // Without a processor the void value takes the path of a missing setting, so both toggles
        // start switched on.
        const auto setting = processor != nullptr ? processor->getExtraSetting (key, ids::extraTag) : juce::var();
        // Set silently because the listener is already attached: a notification would run
        // buttonClicked and write the value just read straight back to the processor.
        toggle.setToggleState (stateFromSetting (setting), juce::dontSendNotification);
    };
    setUp (inputToggle, inputToggleLaf, ids::inplot);
    setUp (outputToggle, outputToggleLaf, ids::outplot);

    // As the toggles were set without a notification, the analyser has to be given their states
    // once here.
    applyHideFlags();
}

IRGraph::~IRGraph()
{
    stopTimer();
    inputToggle.removeListener (this);
    outputToggle.removeListener (this);
    // The toggles only point at their looks, so the pointers are cleared before the look objects
    // are destroyed.
    inputToggle.setLookAndFeel (nullptr);
    outputToggle.setLookAndFeel (nullptr);
}

bool IRGraph::stateFromSetting (const juce::var& value)
{
    // The setting holds the state + 1; a missing setting reads 0, a state of
    // -1, which counts as on.
    const int state = static_cast<int> (value) - 1;
    return state != 0;
}

void IRGraph::applyHideFlags()
{
    spectrum.setInputHidden (! inputToggle.getToggleState());
    spectrum.setOutputHidden (! outputToggle.getToggleState());
}

// The new limits are part of StaticLayerKey, so this repaint redraws the grids. The curve follows
// at the next timer tick, when rebuildResponseCurve finds its own key changed.
void IRGraph::setDbRange (float newMin, float newMax)
{
    dbMin = newMin;
    dbMax = newMax;
    repaint();
}

// The rebuild stands first in the test because it does the work as well as reporting on it: behind
// the || it would be skipped for as long as there is no layer.
void IRGraph::timerCallback()
{
    // A curve that came out the same needs no new picture.
    if (rebuildResponseCurve() || ! staticLayer.isValid())
        repaint();
}

void IRGraph::storeToggle (juce::ToggleButton& toggle, const juce::String& key)
{
    // Without a processor a click still changes the display, but its state is not kept.
    if (processor == nullptr)
        return;

    // Stored as 1 for off and 2 for on, which stateFromSetting undoes: 1 becomes 0 and reads as
    // off, 2 becomes 1 and reads as on.
    const juce::var value (static_cast<int> (toggle.getToggleState()) + 1);
    processor->setExtraSetting (value, key, ids::extraTag);
    processor->writeExtraSettingToDefaultPreset (value, key, ids::extraTag);
    processor->hostNudge = true;
}

void IRGraph::buttonClicked (juce::Button* button)
{
    // The button has already flipped when this is called, so getToggleState gives the new state in
    // both branches.
    if (button == &inputToggle)
    {
        storeToggle (inputToggle, ids::inplot);
        spectrum.setInputHidden (! inputToggle.getToggleState());
    }
    else if (button == &outputToggle)
    {
        storeToggle (outputToggle, ids::outplot);
        spectrum.setOutputHidden (! outputToggle.getToggleState());
    }
    else
    {
        return;
    }
    // The caption colours live in the cached layer; the repaint finds the toggle state in the key
    // changed and draws the layer again.
    repaint();
}

void IRGraph::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto trunc = [] (float v) { return static_cast<int> (v); };

    // Must be set before updateResponseCurve below, which scales the curve into it. Fractions are
    // cut to whole pixels: a graph of 500 x 300 gets a plot of 425 x 240 at (35, 30).
    plotArea = { trunc (0.07f * w), trunc (0.10f * h), trunc (0.85f * w), trunc (0.80f * h) };
    spectrum.setBounds (plotArea);
    updateResponseCurve();

    inputToggle.setBounds (trunc (0.86f * w), trunc (0.04f * h), trunc (0.044f * w), trunc (0.04f * h));
    outputToggle.setBounds (trunc (0.9025f * w), trunc (0.04f * h), trunc (0.06f * w), trunc (0.04f * h));
    inputToggleLaf.setGeometry ((float) inputToggle.getWidth(), (float) inputToggle.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
    outputToggleLaf.setGeometry ((float) outputToggle.getWidth(), (float) outputToggle.getHeight(), 0.0f, 0.0f, 0.0f,
                                 0.0f);
}

void IRGraph::updateResponseCurve()
{
    rebuildResponseCurve();
}

// Lays the curve out in a unit square first, x running from minFrequency to half the sample rate
// and y from dbMax down to dbMin, then scales it into plotArea. The result is false both when
// nothing could be built and when the curve came out as before.
bool IRGraph::rebuildResponseCurve()
{
    if (! magnitudeFunction || getWidth() == 0)
        return false;

    const double logMin = std::log10 ((double) minFrequency);
    // A sample rate of 0 gives minus infinity here and a negative one NaN. The test below is
    // written as ! (a > b), which turns both away.
    const double logMax = std::log10 ((double) sampleRate * 0.5);
    const double levelSpan = (double) dbMax - (double) dbMin;

    // Without a usable axis (no sample rate yet, or an empty dB range) the
    // curve keeps its last content.
    if (! (logMax > logMin) || ! (levelSpan > 0.0))
        return false;

    auto magnitudes = magnitudeFunction();
    const auto n = magnitudes.size();

    // The measurement mostly stands still: the same values (bit for bit) on
    // the same axes give the curve that is already there.
    const CurveKey key { plotArea, sampleRate, minFrequency, dbMin, dbMax };
    // An empty vector may have a null data pointer, so memcmp is kept from it. Comparing bytes
    // also lets identical NaNs count as equal, where == would force a rebuild on each tick.
    if (curveBuilt && key == curveKey && n == curveMagnitudes.size()
        && (n == 0 || std::memcmp (magnitudes.data(), curveMagnitudes.data(), n * sizeof (double)) == 0))
        return false;

    auto& path = curveBeingBuilt;
    path.clear();
    // With no magnitudes the path keeps just this point. Its bounds have no width, which paint
    // takes as no curve and answers with the waiting text.
    path.startNewSubPath (0.0f, 0.0f);

    for (size_t i = 0; i < n; ++i)
    {
        auto value = magnitudes[i];
        // NaN and infinity are drawn as a gain of 1, that is 0 dB, so that no unusable coordinate
        // gets into the path.
        if (! std::isfinite (value))
            value = 1.0;

        // Value i lies at i / n of half the sample rate: with 1024 values at 48000 Hz, i = 1 is
        // 23.4 Hz, and the last value falls one step short of 24000 Hz.
        const double frequency = (double) i * (double) sampleRate / (2.0 * (double) n);
        // Frequencies below minFrequency gather on the left edge. The first value has frequency 0,
        // which has no finite logarithm, and is put there directly.
        const double lf = juce::jlimit (logMin, logMax, frequency > 0.0 ? std::log10 (frequency) : logMin);
        const auto x = (float) ((lf - logMin) / (logMax - logMin));

        const double db = value > 0.0 ? juce::jmax (floorDb, 20.0 * std::log10 (value)) : floorDb;
        // Measured from the top: with a range of -3 to 3, 0 dB gives 1 - 3 / 6 = 0.5, and levels
        // beyond the range run along the plot's edge.
        const auto y = (float) juce::jlimit (0.0, 1.0, 1.0 - (db - (double) dbMin) / levelSpan);

        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    // Scaled first and moved second; the other way round, the plot's offset would be scaled too.
    path.applyTransform (juce::AffineTransform::scale ((float) plotArea.getWidth(), (float) plotArea.getHeight())
                             .translated ((float) plotArea.getX(), (float) plotArea.getY()));

    // Recorded even if the path turns out equal below, so that the next tick with the same values
    // stops at the comparison above.
    curveBuilt = true;
    curveKey = key;
    curveMagnitudes = std::move (magnitudes);

    if (path == responsePath)
        return false;
    // The swap hands the old curve's storage to curveBeingBuilt for the next build.
    responsePath.swapWithPath (path);
    return true;
}

void IRGraph::paintStaticLayer (juce::Graphics& g)
{
    const auto px = (float) plotArea.getX();
    const auto py = (float) plotArea.getY();
    const auto pw = (float) plotArea.getWidth();

    g.fillAll (backgroundColour);
    g.setColour (plotFillColour);
    g.fillRoundedRectangle (plotArea.toFloat(), cornerSize);

    // Captions above the plot.
    g.setFont (juce::Font (juce::FontOptions (limitedHeight (0.04f * pw), juce::Font::bold)));
    const auto fh = g.getCurrentFont().getHeight();
    // The captions end one font height above the plot: they start two heights up and are one high.
    const int captionY = (int) (py - 2.0f * fh);
    const int captionH = (int) fh;
    const auto caption = [&] (const juce::String& text, float x, float width, juce::Justification justification,
                              juce::Colour colour)
    {
        g.setColour (colour);
        g.drawFittedText (text, (int) x, captionY, (int) width, captionH, justification, 1);
    };
    caption ("EQ", px, 0.04f * pw, juce::Justification::centredLeft, captionGreen);
    caption ("IN", px + 0.93f * pw, 0.05f * pw, juce::Justification::centred,
             inputToggle.getToggleState() ? inputOnColour : dimWhite);
    caption ("/", px + 0.957f * pw, 0.05f * pw, juce::Justification::centred, dimWhite);
    caption ("OUT", px + 0.995f * pw, 0.05f * pw, juce::Justification::centred,
             outputToggle.getToggleState() ? outputOnColour : dimWhite);

    {
        // The grid functions draw relative to the plot's corner. Leaving the block undoes the
        // moved origin, which the curve and frame drawn afterwards in graph coordinates rely on.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (plotArea.getPosition());
        drawFrequencyGrid (g);
        drawLevelGrids (g);
    }
}

void IRGraph::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto px = (float) plotArea.getX();
    const auto py = (float) plotArea.getY();
    const auto pw = (float) plotArea.getWidth();
    const auto ph = (float) plotArea.getHeight();

    // The analyser above repaints this graph a hundred times a second, but
    // what lies under it (background, captions, grids, the response curve and
    // the frame) only changes with what it shows: it is drawn into an image
    // at the screen's pixel scale, again only when one of those changed.
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Whatever the layer's drawing depends on has to be in this key or in the path comparison
    // below; a value left out would leave an old picture on the screen.
    const StaticLayerKey key { getWidth(), getHeight(), scale, dbMin, dbMax, sampleRate, minFrequency,
                               inputToggle.getToggleState(), outputToggle.getToggleState() };
    if (! staticLayer.isValid() || ! (key == staticLayerKey) || responsePath != staticLayerPath)
    {
        // An image needs at least one pixel each way, even for a graph without a size. At scale 2
        // a graph of 500 x 300 gets 1000 x 600 pixels.
        staticLayer = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (w * scale)),
                                   juce::jmax (1, juce::roundToInt (h * scale)), true);
        juce::Graphics layer (staticLayer);
        // Lets the layer be drawn in graph coordinates whatever its pixel scale.
        layer.addTransform (juce::AffineTransform::scale (scale));
        paintStaticLayer (layer);

        if (! responsePath.isEmpty())
        {
            layer.setColour (curveColour);
            layer.strokePath (responsePath, juce::PathStrokeType (curveThickness, juce::PathStrokeType::mitered,
                                                                  juce::PathStrokeType::butt));
        }
        layer.setColour (frameColour);
        layer.drawRoundedRectangle (plotArea.toFloat(), cornerSize, 1.0f);

        staticLayerKey = key;
        staticLayerPath = responsePath;
    }
    drawStaticLayer (g, scale);

    const bool hasCurve = responsePath.getBounds().getWidth() > 0.0f;
    g.setFont (plainFont (0.03f * pw));
    g.setColour (juce::Colours::white);

    if (mouseIsDown && hasCurve)
    {
        juce::Point<float> p;
        // The dot and the numbers belong to the nearest point on the curve, not to the mouse
        // position itself.
        responsePath.getNearestPoint (mousePosition.toFloat(), p, {}, nearestPointTolerance);

        g.setColour (accentColour);
        g.fillEllipse (juce::Rectangle<float> (readoutDotDiameter, readoutDotDiameter).withCentre (p));

        // Graph coordinates become fractions of the plot, the form getReadoutText expects; a plot
        // without a size gives 0 instead of a division by zero.
        const auto text = getReadoutText (pw > 0.0f ? (p.x - px) / pw : 0.0f, ph > 0.0f ? (p.y - py) / ph : 0.0f);
        g.setColour (juce::Colours::white);
        g.drawFittedText (text, juce::Rectangle<float> (0.25f * w, 0.0f, 0.5f * w, h / 10.0f).toNearestInt(),
                          juce::Justification::centred, 1);
    }

    if (! hasCurve)
        g.drawFittedText (waitingText, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1);
}

void IRGraph::drawStaticLayer (juce::Graphics& g, float scale)
{
    const auto toGraph = juce::AffineTransform::scale (1.0f / scale);

    // Most paints come from the analyser's ticks, which repaint a few bands
    // of it. The renderer fits a drawing of the whole layer to all of them at
    // once, row by row and band by band; the part of the layer under one
    // band, drawn by itself, lies wholly inside the clip and needs no such
    // fitting. The layer is opaque: a pixel comes out the same whichever
    // drawing covers it, and however often. What lies outside the bands is
    // drawn from the whole layer. At a scale that is not a whole number the
    // band edges fall inside pixels, and the layer is drawn in one go.
    const auto& bands = spectrum.getUnpaintedArea();
    if (bands.getNumRectangles() < 2 || ! juce::exactlyEqual (scale, std::round (scale)))
    {
        g.drawImageTransformed (staticLayer, toGraph);
        return;
    }

    // Moves the bands from the analyser's coordinates into the graph's.
    const auto offset = spectrum.getPosition();
    {
        // The saved state brings the excluded bands back into the clip for the loop below.
        juce::Graphics::ScopedSaveState state (g);
        for (const auto& band : bands)
            g.excludeClipRegion (band + offset);
        if (! g.isClipEmpty())
            g.drawImageTransformed (staticLayer, toGraph);
    }

    const auto layerScale = (int) scale;
    for (const auto& band : bands)
    {
        const auto area = band + offset;
        if (! g.clipRegionIntersects (area))
            continue;
        // The part shares the layer's pixels. Its area is given in layer pixels: at scale 2, a
        // band of 425 x 10 at (35, 40) is taken as 850 x 20 from (70, 80).
        const auto part = staticLayer.getClippedImage (area * layerScale);
        g.drawImageTransformed (part, toGraph.translated ((float) area.getX(), (float) area.getY()));
    }
}

IRGraph::FrequencyGrid IRGraph::makeFrequencyGrid (float minimumFrequency, float rate)
{
    FrequencyGrid grid;
    grid.decades.push_back (minimumFrequency);
    // A start of 0 or below never grows past 0 when multiplied by 10, so at a positive rate the
    // loop would not end.
    if (! (minimumFrequency > 0.0f))
        return grid;

    // Each pass adds the lines between two decades, then the next decade. From 10 Hz at a rate of
    // 48000 the decades are 10, 100, 1000 and 10000; the loop stops there because 4800 is not
    // above 10000.
    float b = minimumFrequency;
    do
    {
        for (int k = 2; k <= 9; ++k)
            if ((float) k * b <= rate * 0.5f)
                grid.minor.push_back ((float) k * b);
        b *= 10.0f;
        grid.decades.push_back (b);
    } while (rate * 0.1f > b);

    return grid;
}

juce::String IRGraph::frequencyLabel (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String (frequency) + "Hz";
    return juce::String (frequency / 1000.0f) + "kHz";
}

juce::String IRGraph::levelLabel (float decibels)
{
    return juce::String (decibels) + "dB";
}

void IRGraph::drawFrequencyGrid (juce::Graphics& g)
{
    const auto pw = (float) plotArea.getWidth();
    const auto ph = (float) plotArea.getHeight();

    g.setFont (plainFont (0.03f * pw));
    g.setColour (juce::Colours::white);
    g.setOpacity (0.5f);

    const float logMin = std::log10 (minFrequency);
    const float logSpan = std::log10 (sampleRate * 0.5f) - logMin;
    // A sample rate of 0 makes the span minus infinity; no lines are drawn then, as xOf divides by
    // it.
    if (! (logSpan > 0.0f))
        return;

    const auto xOf = [&] (float f) { return (std::log10 (f) - logMin) * pw / logSpan; };
    const auto grid = makeFrequencyGrid (minFrequency, sampleRate);

    for (auto f : grid.minor)
        g.drawLine (xOf (f), 0.0f, xOf (f), ph, 0.5f);

    for (auto f : grid.decades)
    {
        const auto x = xOf (f);
        g.drawLine (x, 0.0f, x, ph, 1.0f);
        // The box is a tenth of the plot wide and centred on its line, just below the plot.
        g.drawFittedText (frequencyLabel (f), (int) (x - 0.05f * pw), (int) (1.02f * ph), (int) (0.1f * pw),
                          (int) (0.05f * pw), juce::Justification::centred, 1);
    }
}

std::vector<float> IRGraph::getResponseMarks() const
{
    return { dbMin, dbMin / 2.0f, 0.0f, dbMax / 2.0f, dbMax };
}

const std::vector<float>& IRGraph::getAnalyserMarks()
{
    static const std::vector<float> marks { 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -30.0f,
                                            -40.0f, -50.0f, -60.0f, -70.0f, -90.0f };
    return marks;
}

void IRGraph::drawLevelGrids (juce::Graphics& g)
{
    const auto px = (float) plotArea.getX();
    const auto py = plotArea.getY();
    const auto pw = (float) plotArea.getWidth();
    const auto ph = (float) plotArea.getHeight();

    g.setColour (captionGreen);
    g.setOpacity (0.9f);
    // Changes only the height of the font in force, so the plain style comes from
    // drawFrequencyGrid, which paintStaticLayer calls first.
    g.setFont (g.getCurrentFont().withHeight (limitedHeight (0.03f * pw)));

    const float levelSpan = dbMax - dbMin;
    if (levelSpan > 0.0f)
    {
        for (auto d : getResponseMarks())
        {
            // The same mapping as the curve's, so lines and curve agree: with -3 to 3 on a plot
            // 240 high, the 1.5 dB mark lies at 240 - 4.5 * 240 / 6 = 60.
            const auto y = ph - (d - dbMin) * ph / levelSpan;
            g.drawLine (0.0f, y, pw, y, 1.0f);
            g.drawFittedText (levelLabel (d), (int) (px - 0.185f * pw), (int) (y - 0.063f * ph), (int) (0.1f * pw), py,
                              juce::Justification::centredRight, 1);
        }
    }

    // The analyser's label boxes are 40 x 20 pixels at the design size; their
    // text grows with the window, so the boxes grow with it too (fixed boxes
    // cut "-12dB" down to "-12..." from about one and a half times the size).
    const float labelBoxScale = juce::jmax (1.0f, (float) getHeight() / designgrid::height);
    const int labelBoxWidth = (int) (40.0f * labelBoxScale);
    const int labelBoxHeight = (int) (20.0f * labelBoxScale);

    for (auto d : getAnalyserMarks())
    {
        g.setColour (dimWhite);
        g.setFont (g.getCurrentFont().withHeight (limitedHeight (0.03f * pw)));
        const auto y = ph - ph * (d - analyserFloorDb) / -analyserFloorDb;
        g.drawLine (0.0f, y, pw, y, 1.0f);
        g.drawFittedText (levelLabel (d), (int) (1.01f * pw), (int) (y - 0.55f * g.getCurrentFont().getHeight()),
                          labelBoxWidth, labelBoxHeight, juce::Justification::centred, 1);
    }
}

// Reverses the curve's layout from fractions of the plot, y counted from the top. With -3 to 3, y
// = 0.25 gives 1.5 dB; from 10 Hz at a rate of 48000, x = 0.5 gives about 489.9 Hz, the geometric
// middle of 10 and 24000.
juce::String IRGraph::getReadoutText (float x, float y)
{
    const float level = dbMax + (dbMin - dbMax) * y;
    const float logMin = std::log10 (minFrequency);
    const float frequency = std::pow (10.0f, logMin + (std::log10 (sampleRate * 0.5f) - logMin) * x);
    return "Freq: " + juce::String (frequency, 1) + "Hz | " + "Amp: " + juce::String (level, 1) + "dB";
}
