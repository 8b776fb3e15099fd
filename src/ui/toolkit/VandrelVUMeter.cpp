/*
 * Turns linear levels into whole decibels and shows or hides a column of LED components to match.
 * setLevel picks one of two displays by scale type; each converts its input, moves its shown value
 * at once in one direction and stepwise in the other, and calls showLeds. That compares the shown
 * value with each LED's threshold. LED pictures can arrive at any time and in any order, since an
 * empty slot is skipped.
 */
#include "ui/toolkit/VandrelVUMeter.h"

#include "ui/toolkit/ResizableEditor.h"

#include <cmath>

namespace
{
constexpr int kLevelThresholds[] = {0, -3, -6, -9, -12, -15, -18, -24, -30, -36};
constexpr int kShortLevelThresholds[] = {0, -6, -12, -18, -24, -36};
constexpr int kGainReductionThresholds[] = {-2, -4, -6, -8, -10, -12, -15, -18, -24, -30};

// An LED past the end of the table repeats its last threshold: LED 8 on the short scale gets -36.
// The index must not be negative, which ledThreshold checks beforehand.
template <size_t N>
int thresholdFrom (const int (&table)[N], int led)
{
    return table[juce::jmin ((size_t)led, N - 1)];
}
} // namespace

// Both arguments are clamped, so a scale type of 5 becomes 2 and a negative count an empty column.
VandrelVUMeter::VandrelVUMeter (int scaleType, int numLeds)
    : miScaleType (juce::jlimit (0, 2, scaleType)), miNumLeds (juce::jmax (0, numLeds))
{
    mLeds.resize ((size_t)miNumLeds);
    setBufferedToImage (true);
}

VandrelVUMeter::~VandrelVUMeter()
{
    mLeds.clear();
}

void VandrelVUMeter::setLedImage (int led, const juce::Image& image)
{
    if (!juce::isPositiveAndBelow (led, miNumLeds))
        return;
    auto& slot = mLeds[(size_t)led];
    slot = std::make_unique<juce::ImageComponent> ("LED " + juce::String (led));
    slot->setImage (image, juce::RectanglePlacement::stretchToFit);
    slot->setInterceptsMouseClicks (false, false);
    addChildComponent (*slot);
    // The new component starts hidden, so it takes on the current level here without waiting for
    // the next change.
    showLeds();
    resized();
}

void VandrelVUMeter::setLedSpacing (int spacing)
{
    miLedSpacing = spacing;
    resized();
}

void VandrelVUMeter::setBackgroundImage (const juce::Image& image)
{
    mBackground = image;
    repaint();
}

void VandrelVUMeter::setScale (float scale)
{
    if (scale == mfScale)
        return;
    mfScale = scale;
    resized();
}

int VandrelVUMeter::ledThreshold (int scaleType, int numLeds, int led)
{
    if (!juce::isPositiveAndBelow (led, numLeds))
        return 0;
    switch (scaleType)
    {
        case 1:
            return thresholdFrom (kShortLevelThresholds, led);
        case 2:
            return thresholdFrom (kGainReductionThresholds, led);
        default:
            return thresholdFrom (kLevelThresholds, led);
    }
}

int VandrelVUMeter::getLedThreshold (int led) const
{
    return ledThreshold (miScaleType, miNumLeds, led);
}

int VandrelVUMeter::levelToDb (float linear)
{
    if (linear >= 1.0f)
        return 0;
    // NaN falls here with silence.
    if (!(linear > 0.01f))
        return kLevelFloorDb;
    // Rounds down, so 0.5, about -6.02 dB, shows as -7 and does not light the -6 LED.
    return (int)std::floor (20.0f * std::log10 (linear));
}

int VandrelVUMeter::gainToDb (float linear)
{
    // NaN is no reduction.
    if (linear >= 1.0f || std::isnan (linear))
        return 0;
    if (linear < 0.031f)
        return kGainReductionFloorDb;
    // The cast cuts toward zero, so 0.5 gives -6 here, where levelToDb gives -7.
    return (int)(20.0f * std::log10 (linear));
}

void VandrelVUMeter::setLevel (float linear)
{
    if (miScaleType == 2)
        setGainReductionLevel (linear);
    else
        setPeakLevel (linear);
}

void VandrelVUMeter::setPeakLevel (float linear)
{
    const int db = levelToDb (linear);
    if (db == miShownLevel)
        return;
    if (db > miShownLevel)
        miShownLevel = db;
    else if (miShownLevel > kLevelFloorDb)
        miShownLevel -= miShownLevel >= -18 ? 3 : 6;
    showLeds();
}

void VandrelVUMeter::setGainReductionLevel (float linear)
{
    const int db = gainToDb (linear);
    if (db == miShownGainReduction)
        return;
    if (db < miShownGainReduction)
        miShownGainReduction = db;
    else if (miShownGainReduction < 0)
        miShownGainReduction += miShownGainReduction < -12 ? 3 : 2;
    showLeds();
}

// Only LEDs whose state changes are touched, and each repaints just its own
// bounds in the meter.
void VandrelVUMeter::showLeds()
{
    for (int i = 0; i < miNumLeds; ++i)
    {
        auto* led = mLeds[(size_t)i].get();
        if (led == nullptr)
            continue;
        const int threshold = getLedThreshold (i);
        // The two displays grow from opposite ends: a level of -7 on the long scale lights LED 3
        // (-9) and those below it, a reduction of -5 lights LEDs 0 and 1 (-2 and -4).
        const bool lit = miScaleType == 2 ? threshold >= miShownGainReduction : miShownLevel >= threshold;
        if (led->isVisible() != lit)
            led->setVisible (lit);
    }
}

bool VandrelVUMeter::isLedLit (int led) const
{
    const auto* component = getLed (led);
    return component != nullptr && component->isVisible();
}

juce::ImageComponent* VandrelVUMeter::getLed (int led) const
{
    return juce::isPositiveAndBelow (led, miNumLeds) ? mLeds[(size_t)led].get() : nullptr;
}

void VandrelVUMeter::resized()
{
    for (int i = 0; i < miNumLeds; ++i)
    {
        auto* led = mLeds[(size_t)i].get();
        if (led == nullptr)
            continue;
        const auto image = led->getImage();
        // The offset is multiplied out before it is scaled, so that rounding cannot add up down
        // the column.
        led->setBounds (0, scaleCoordinate (i * miLedSpacing, mfScale), scaleCoordinate (image.getWidth(), mfScale),
                        scaleCoordinate (image.getHeight(), mfScale));
    }
}

void VandrelVUMeter::paint (juce::Graphics& g)
{
    if (mBackground.isValid())
        g.drawImageAt (mBackground, 0, 0);
}
