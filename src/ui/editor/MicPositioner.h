// The microphone positioner: the cabinet drawn to real size in front of the
// room picture, a stand and the microphone, which the user drags inside a
// trapezoid that widens with the distance. The microphone's place maps to two
// normalised values: distance (0 at the cabinet, 1 farthest) and centre (0 on
// the speaker's axis, 1 at the outer edge). Its owner pushes cabinet, view,
// microphone, values and scale; the positioner reports back only while the
// user drags. Message thread only.
#pragma once

#include "cabinets/CabinetDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MicPositioner : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void micPositionChanged (MicPositioner* positioner) = 0;
    };

    static constexpr int kNoMicrophone = -10000;
    static constexpr int kNumMicrophonePictures = 7;

    MicPositioner();
    ~MicPositioner() override;

    // Null and duplicates are ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Recomputes the geometry when the name, type, size or open flag differ.
    void setCabinet (CabinetDescription cabinet);
    const CabinetDescription& getCabinet() const { return mCabinet; }
    // 0 front, 1 back.
    void setFrontBack (int view);
    int getFrontBack() const { return miView; }
    // Clamped to 0..1; the microphone moves when the value changed.
    void setDistance (float distance);
    void setCentre (float centre);
    float getDistance() const { return mfDistance; }
    float getCentre() const { return mfCentre; }
    // Picture index 0..6 (anything else shows no microphone).
    void setMicrophone (int index);
    int getMicrophone() const { return miMicrophone; }
    void setBackgroundImage (const juce::Image& image);
    const juce::Image& getBackgroundImage() const { return mBackground; }
    void setDisabled (bool disabled);
    bool isDisabled() const { return mbDisabled; }
    // The GUI scale; 0 paints nothing. The owner asks for the geometry after.
    void setScale (float scale) { mfScale = scale; }
    float getScale() const { return mfScale; }

    void updateGeometry();
    void updateMicPosition();
    void updateMicTransform();

    bool isDragging() const { return mbDragging; }
    bool hitsMicrophone (juce::Point<int> point) const;

    // The geometry of the last update, in component pixels.
    struct Geometry
    {
        int centreX = 0, nearY = 0, farY = 0, nearHalfWidth = 0, farHalfWidth = 0, height = 0;
    };
    Geometry getGeometry() const { return {miCentreX, miNearY, miFarY, miNearHalfWidth, miFarHalfWidth, miAreaHeight}; }
    juce::Point<int> getMicPoint() const { return {miMicX, miMicY}; }
    juce::Rectangle<int> getStandBounds() const { return mStandBounds; }
    const juce::AffineTransform& getMicTransform() const { return mMicTransform; }
    float getVerticalOffset() const { return mfVerticalOffset; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}

private:
    bool hasGeometrySource() const { return mCabinet.CabName.isNotEmpty() && mCabinet.Hauteur != 0; }
    // Picture pixels of the drawing per pixel of the cabinet picture.
    float drawingFactor() const;

    juce::Array<Listener*> mListeners;
    CabinetDescription mCabinet;
    int miMicrophone = kNoMicrophone;
    juce::Image mStandPicture;
    juce::Image mMicPicture;
    float mfCentre = 0.0f;
    float mfDistance = 0.0f;
    juce::Rectangle<int> mStandBounds;
    juce::AffineTransform mMicTransform;
    int miView = 0;
    bool mbDragging = false;
    int miCentreX = 0, miNearY = 0, miFarY = 0, miNearHalfWidth = 0, miFarHalfWidth = 0, miAreaHeight = 0;
    int miMicX = 0, miMicY = 0, miDragOffsetX = 0, miDragOffsetY = 0;
    float mfVerticalOffset = 0.0f;
    float mfIconScale = 0.0f; // the microphone's and the stand's scale at the current distance
    float mfScale = 0.0f;
    juce::Image mBackground;
    juce::Image mOverlay;
    bool mbDisabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicPositioner)
};
