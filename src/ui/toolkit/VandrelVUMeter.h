// The LED bar meter: a background picture and a column of LED pictures that
// are shown or hidden. Three scale types: 0 a 10-LED level scale, 1 a 6-LED
// level scale, 2 a 10-LED gain-reduction scale. Levels arrive as linear
// values from the owner's timer; the meter shows whole decibels, jumps up at
// once and falls (or recovers) by a few decibels per update.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VandrelVUMeter : public juce::Component
{
public:
    static constexpr int kLevelFloorDb = -40;
    static constexpr int kGainReductionFloorDb = -30;

    VandrelVUMeter (int scaleType, int numLeds);
    ~VandrelVUMeter() override;

    // LED 0 is the uppermost; an index out of range is ignored.
    void setLedImage (int led, const juce::Image& image);
    // Distance between LED tops, nominal pixels.
    void setLedSpacing (int spacing);
    // Drawn at (0, 0) in its own pixel size: the owner hands over a
    // background of the meter's size.
    void setBackgroundImage (const juce::Image& image);
    void setScale (float scale);
    float getScale() const { return mfScale; }

    // Type 2 runs the gain-reduction display, types 0 and 1 the level display.
    void setLevel (float linear);
    void setPeakLevel (float linear);
    void setGainReductionLevel (float linear);

    // The dB threshold of an LED for this meter's type; 0 outside the column.
    int getLedThreshold (int led) const;
    static int ledThreshold (int scaleType, int numLeds, int led);

    // Whole dB conversions of the two displays.
    static int levelToDb (float linear);
    static int gainToDb (float linear);

    int getShownLevel() const { return miShownLevel; }
    int getShownGainReduction() const { return miShownGainReduction; }
    int getScaleType() const { return miScaleType; }
    int getNumLeds() const { return miNumLeds; }
    // True when the LED exists and is shown.
    bool isLedLit (int led) const;
    juce::ImageComponent* getLed (int led) const;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void showLeds();

    std::vector<std::unique_ptr<juce::ImageComponent>> mLeds;
    juce::Image mBackground;
    int miShownLevel = kLevelFloorDb;
    int miShownGainReduction = 0;
    float mfScale = 0.0f;
    int miScaleType = 0;
    int miLedSpacing = 0;
    int miNumLeds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelVUMeter)
};
