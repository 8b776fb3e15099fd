/*
 * Draws a cabinet with a microphone and its stand in front, and turns dragging the microphone into
 * two values from 0 to 1, distance and centre. Setters store their input and run down a chain:
 * updateGeometry derives the area the microphone may move in, updateMicPosition places it there,
 * and updateMicTransform prepares the picture's transform and the stand's bounds for paint.
 * Dragging goes the other way, from pixels to the two values, and tells the listeners before it
 * refreshes the drawing.
 */
#include "ui/editor/MicPositioner.h"

#include "core/ParameterTables.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/ResizableEditor.h"

namespace
{
constexpr float kMaxMicAngle = 0.87266463f; // 50 degrees at the outer edge
constexpr int kStandWidth = 129;
constexpr int kStandHeight = 109;
constexpr int kStandTopRows = 63; // rows 0..62 above the stretched row 63

int roundToInt (double v)
{
    return roundHalfEven (v);
}

// An index out of range gives an invalid image, for which updateMicTransform stops early and paint
// draws no microphone.
juce::Image microphonePicture (int index)
{
    // 5 and 6 share one picture.
    if (index < 0 || index >= MicPositioner::kNumMicrophonePictures)
        return {};
    return getInterfacePicture ("positioner_mic_" + juce::String (juce::jmin (index, 5)) + ".png");
}
} // namespace

MicPositioner::MicPositioner()
{
    mStandPicture = getInterfacePicture ("mic_stand.png");
    mOverlay = getInterfacePicture ("positioner_overlay.png");
    // Painting is cached in an image, so a change shows only after repaint.
    setBufferedToImage (true);
}

MicPositioner::~MicPositioner() = default;

void MicPositioner::addListener (Listener* listener)
{
    // A listener registered twice is still called once per drag step.
    if (listener != nullptr)
        mListeners.addIfNotAlreadyThere (listener);
}

void MicPositioner::removeListener (Listener* listener)
{
    mListeners.removeFirstMatchingValue (listener);
}

void MicPositioner::setCabinet (CabinetDescription cabinet)
{
    // The new description is stored in any case; these four fields decide whether the geometry and
    // drawing are refreshed.
    const bool changed = cabinet.CabName != mCabinet.CabName || cabinet.CabType != mCabinet.CabType ||
                         cabinet.CabSize != mCabinet.CabSize || cabinet.CabOpen != mCabinet.CabOpen;
    mCabinet = std::move (cabinet);
    if (changed)
    {
        updateGeometry();
        // Needed besides updateGeometry, which returns without repainting when there is no
        // geometry source or no microphone picture.
        repaint();
    }
}

void MicPositioner::setFrontBack (int view)
{
    if (view == miView)
        return;
    miView = view;
    updateGeometry();
}

void MicPositioner::setDistance (float distance)
{
    distance = juce::jlimit (0.0f, 1.0f, distance);
    // A listener that hands the dragged value straight back ends here, as mouseDrag has already
    // stored it.
    if (distance == mfDistance)
        return;
    mfDistance = distance;
    updateMicPosition();
}

void MicPositioner::setCentre (float centre)
{
    centre = juce::jlimit (0.0f, 1.0f, centre);
    if (centre == mfCentre)
        return;
    mfCentre = centre;
    updateMicPosition();
}

void MicPositioner::setMicrophone (int index)
{
    if (index == miMicrophone)
        return;
    miMicrophone = index;
    mMicPicture = microphonePicture (index);
    // The picture's size enters the transform, so a new picture needs it worked out again.
    updateMicPosition();
}

void MicPositioner::setBackgroundImage (const juce::Image& image)
{
    if (image == mBackground)
        return;
    mBackground = image;
    repaint();
}

void MicPositioner::setDisabled (bool disabled)
{
    mbDisabled = disabled;
    repaint();
}

float MicPositioner::drawingFactor() const
{
    // Converts cabinet picture pixels to drawing units: HauteurCm 50 and Hauteur 400 give 50 / 400
    // * 1.6 = 0.2. A Hauteur of 0 gives 0 instead of a division by zero.
    return mCabinet.Hauteur != 0 ? (float)mCabinet.HauteurCm / (float)mCabinet.Hauteur * 1.6f : 0.0f;
}

void MicPositioner::updateGeometry()
{
    if (!hasGeometrySource())
        return;

    const float s = mfScale;
    const float k = drawingFactor();
    const int micHeight = miView == 0 ? mCabinet.CrdMicY : mCabinet.CrdMicY_b;
    // With OffsetY 400, micHeight 150 and k = 0.2 this is 80 - 30 - 30 = 20. A larger v moves the
    // microphone area up and lengthens the stand.
    const float v = (float)mCabinet.OffsetY * k - 30.0f - (float)micHeight * k;
    mfVerticalOffset = v;

    miCentreX = scaleCoordinate (356, s);
    // The area is a trapezoid that widens downwards. For v = 20 and s = 1 it runs from y = 268 to
    // 356, with half widths of 54 and 286 before scaling. The added 20 and 40 are not scaled.
    miNearY = roundToInt ((268.0f - v) * s) + 20;
    miFarY = roundToInt ((336.0f - v) * s) + 40;
    miAreaHeight = miFarY - miNearY;
    miNearHalfWidth = miCentreX - scaleCoordinate (302, s);
    miFarHalfWidth = miCentreX - scaleCoordinate (70, s);
    updateMicPosition();
}

void MicPositioner::updateMicPosition()
{
    const int dy = roundToInt ((float)miAreaHeight * mfDistance);
    miMicY = miNearY + dy;
    // The half width grows in line with the depth. In that example, distance 0.5 gives dy = 44 and
    // w = 232 * 44 / 88 + 54 = 170; centre 0.5 then puts the microphone 85 pixels left of the
    // middle. An area without height uses the near width, avoiding a division by zero.
    const int w = miAreaHeight > 0
                      ? roundToInt ((float)(miFarHalfWidth - miNearHalfWidth) * (float)dy / (float)miAreaHeight +
                                    (float)miNearHalfWidth)
                      : miNearHalfWidth;
    miMicX = miCentreX - roundToInt ((float)w * mfCentre);
    updateMicTransform();
}

void MicPositioner::updateMicTransform()
{
    if (!hasGeometrySource() || !mMicPicture.isValid())
        return;

    const float s = mfScale;
    const float d = mfDistance;
    const float pw = (float)mMicPicture.getWidth();
    const float ph = (float)mMicPicture.getHeight();
    // Only microphone 1 turns as it moves outwards.
    const float angle = miMicrophone == 1 ? mfCentre * kMaxMicAngle : 0.0f;
    // The picture grows as it comes forward: at s = 1 the factor goes from 0.8 at distance 0 to
    // 1.2 at distance 1.
    const float h = (0.2f * d + 0.4f) * 2.0f * s;
    mfIconScale = h;

    const float x = (float)miMicX - pw / 2.0f * h;
    const float y = (float)miMicY - (float)roundToInt (20.0f * d) - 10.0f - ph / 2.0f * 0.55f * h - 10.0f;
    // The order matters: the picture turns about its own middle first, then is scaled and moved,
    // which keeps that middle at miMicX whatever the angle.
    mMicTransform = juce::AffineTransform::rotation (angle, pw / 2.0f, ph / 2.0f).scaled (h).translated (x, y);

    mStandBounds = {miMicX - roundToInt ((50.0f * d + 100.0f) * s),
                    roundToInt ((48.0f * d + 230.0f - (float)roundToInt (mfVerticalOffset)) * s),
                    roundToInt ((float)kStandWidth * h), roundToInt ((float)kStandHeight * h)};
    repaint();
}

bool MicPositioner::hitsMicrophone (juce::Point<int> point) const
{
    const float s = mfScale;
    // The grab area is a square reaching 200 scaled units each way, not the picture's outline.
    const int reach = scaleCoordinate (200, s);
    const int x = miMicX - scaleCoordinate (20, s);
    const int y = miMicY - roundToInt (20.0f * mfDistance) - scaleCoordinate (20, s) - 10;
    return point.x >= x - reach && point.x <= x + reach && point.y >= y - reach && point.y <= y + reach;
}

void MicPositioner::resized()
{
    updateGeometry();
}

void MicPositioner::paint (juce::Graphics& g)
{
    if (mfScale == 0.0f)
        return;

    const auto area = getLocalBounds().toFloat();
    if (mBackground.isValid())
        g.drawImage (mBackground, area);
    if (mOverlay.isValid())
        g.drawImage (mOverlay, area);

    // When disabled, just the background and overlay are shown.
    if (mbDisabled || !hasGeometrySource())
        return;

    const float s = mfScale;
    const float k = drawingFactor();
    const auto& cabinetPicture = miView == 0 ? mCabinet.CabImage : mCabinet.CabImageBack;
    if (cabinetPicture.isValid())
    {
        const int micX = miView == 0 ? mCabinet.CrdMicX : mCabinet.CrdMicX_b;
        // Shifts the picture so that the cabinet's microphone point falls on the centre line at
        // 356: with k = 0.2 and micX 500 the left edge is at 256.
        const juce::Rectangle<float> target ((float)roundToInt ((356.0f - (float)micX * k) * s),
                                             (float)roundToInt ((290.0f - (float)mCabinet.OffsetY * k) * s),
                                             (float)roundToInt ((float)cabinetPicture.getWidth() * s * k),
                                             (float)roundToInt ((float)cabinetPicture.getHeight() * s * k));
        g.drawImage (cabinetPicture, target);
    }

    if (mMicPicture.isValid() && !g.getClipBounds().isEmpty())
        g.drawImageTransformed (mMicPicture, mMicTransform);

    if (!mStandPicture.isValid() || mStandBounds.isEmpty())
        return;

    const float h = mfIconScale;
    const int sx = mStandBounds.getX(), sy = mStandBounds.getY(), sw = mStandBounds.getWidth();
    // The stand is drawn in three parts so that it can grow without distorting its ends. With h =
    // 1, s = 1 and v = 20, the top takes 63 pixels, row 63 is stretched to 20, and the remaining
    // 45 rows start 83 pixels down.
    const int topHeight = roundToInt ((float)kStandTopRows * h);
    g.drawImage (mStandPicture, sx, sy, sw, topHeight, 0, 0, kStandWidth, kStandTopRows);
    const float v = mfVerticalOffset;
    if (v > 0.0f)
        g.drawImage (mStandPicture, sx, sy + topHeight, sw, roundToInt (v * s), 0, kStandTopRows, kStandWidth, 1);
    const int lowerY = sy + roundToInt (v * s + (float)kStandTopRows * h);
    const int lowerHeight = mStandBounds.getHeight() - roundToInt ((float)(kStandTopRows + 1) * h);
    g.drawImage (mStandPicture, sx, lowerY, sw, lowerHeight, 0, kStandTopRows + 1, kStandWidth,
                 kStandHeight - kStandTopRows - 1);
}

void MicPositioner::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    const auto at = e.getPosition();
    // Remembers where the microphone was gripped, so that it does not jump to the pointer on the
    // first drag.
    miDragOffsetX = miMicX - at.x;
    miDragOffsetY = miMicY - at.y;
    mbDragging = hitsMicrophone (at);
}

void MicPositioner::mouseDrag (const juce::MouseEvent& e)
{
    if (!mbDragging || !e.mods.isLeftButtonDown() || miAreaHeight <= 0)
        return;

    const auto at = e.getPosition();
    // The depth is limited first, because it determines how far out x may go.
    const int y = juce::jlimit (miNearY, miFarY, at.y + miDragOffsetY);
    const int w = roundToInt ((float)(miFarHalfWidth - miNearHalfWidth) * (float)(y - miNearY) / (float)miAreaHeight +
                              (float)miNearHalfWidth);
    const int x = juce::jlimit (miCentreX - w, miCentreX, at.x + miDragOffsetX);

    // The inverse of updateMicPosition: y = 312 between 268 and 356 gives 44 / 88 = 0.5. Both
    // values and the position are stored before the calls below, so listeners read the new state.
    mfDistance = (float)(y - miNearY) / (float)miAreaHeight;
    mfCentre = w > 0 ? (float)(miCentreX - x) / (float)w : 0.0f;
    miMicX = x;
    miMicY = y;

    // A listener may delete this component, so no member may be touched after a call until the
    // pointer has been checked. Counting down and testing the index again allows for listeners
    // removed during a call.
    juce::Component::SafePointer<MicPositioner> alive (this);
    for (int i = mListeners.size(); --i >= 0;)
    {
        if (i >= mListeners.size())
            continue;
        mListeners.getUnchecked (i)->micPositionChanged (this);
        if (alive == nullptr)
            return;
    }
    updateMicTransform();
}

void MicPositioner::mouseUp (const juce::MouseEvent&)
{
    mbDragging = false;
}

void MicPositioner::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (hitsMicrophone (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                     : juce::MouseCursor::NormalCursor);
}
