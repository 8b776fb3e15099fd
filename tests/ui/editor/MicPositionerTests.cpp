// The microphone positioner: its trapezoid at each GUI scale, drags pinned to
// the trapezoid's edges and the centre line, the values it reports, the
// microphone picture's turn, and what it leaves alone without a cabinet.
#include "ui/editor/MicPositioner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;

// Builds an event by hand so the handlers can be called directly, with no real mouse. The
// component is both the event component and the originator, so both positions are already in its
// own coordinates. Press and event share one time stamp, and `dragged` fills the flag JUCE uses to
// tell a drag from a plain click.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers,
                          juce::Point<int> downPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, downPosition.toFloat(), now, 1, dragged);
}

// A cabinet whose drawing factor is 1 and whose microphone height gives v:
// v = OffsetY - 30 - CrdMicY.
CabinetDescription cabinetWithOffset (int v, const juce::String& name = "Test Cab")
{
    CabinetDescription cabinet;
    cabinet.CabName = name;
    cabinet.CabType = 0;
    cabinet.Hauteur = 16;
    cabinet.HauteurCm = 10; // 10 / 16 x 1.6 = 1
    // With CrdMicY fixed at 100, the front view gives (130 + v) - 30 - 100 = v, so a test picks
    // the vertical shift directly through this one field.
    cabinet.OffsetY = 130 + v;
    cabinet.CrdMicX = 100;
    cabinet.CrdMicY = 100;
    cabinet.CrdMicX_b = 100;
    // Moving the back microphone by the same v cancels the shift: (130 + v) - 30 - (100 + v) = 0.
    // Front and back therefore differ whenever v is not zero, which the view test relies on.
    cabinet.CrdMicY_b = 100 + v; // the back view has v = 0
    cabinet.CabImage = juce::Image (juce::Image::ARGB, 40, 60, true);
    cabinet.CabImageBack = juce::Image (juce::Image::ARGB, 40, 60, true);
    return cabinet;
}

// Gives a positioner with a scale, a microphone and a valid cabinet already set. The bounds stay
// 524 by 408 at each scale, so differences between cases come from the scale and v alone.
// Microphone 0 has a picture that does not turn.
std::unique_ptr<MicPositioner> makePositioner (float scale, int v = 0)
{
    auto positioner = std::make_unique<MicPositioner>();
    positioner->setScale (scale);
    positioner->setBounds (0, 0, 524, 408);
    positioner->setMicrophone (0);
    positioner->setCabinet (cabinetWithOffset (v));
    return positioner;
}

// Presses on the microphone and drags it by (dx, dy).
void dragMicrophoneBy (MicPositioner& positioner, int dx, int dy)
{
    // Read once, before the press: the microphone moves during the drag, and the later events must
    // still carry the original press position for the offset to be (dx, dy).
    const auto start = positioner.getMicPoint();
    positioner.mouseDown (mouseAt (positioner, start, kLeft, start, false));
    positioner.mouseDrag (mouseAt (positioner, start + juce::Point<int> (dx, dy), kLeft, start, true));
    // The release carries no modifiers, since the button is already up by then.
    positioner.mouseUp (mouseAt (positioner, start + juce::Point<int> (dx, dy), {}, start, true));
}

// Keeps the values read from the positioner during the callback, so a test can compare what a
// listener saw with what the positioner holds afterwards. The starting -1 lies outside the 0 to 1
// range, so a listener that was never told cannot match an expected value.
struct RecordingListener : MicPositioner::Listener
{
    void micPositionChanged (MicPositioner* positioner) override
    {
        ++calls;
        distance = positioner->getDistance();
        centre = positioner->getCentre();
    }
    int calls = 0;
    float distance = -1.0f, centre = -1.0f;
};
} // namespace

TEST (MicPositionerGeometry, TrapezoidAtEachScale)
{
    // cx = round (356 s); near = round (268 s) + 20; far = round (336 s) + 40;
    // half-widths cx - round (302 s) and cx - round (70 s); ties to even.
    struct Case
    {
        // The shift v is scaled too and then subtracted from both edges: at 0.5 with v = -20 the
        // near edge is 134 + 20 + 10 = 164 and the far edge 168 + 40 + 10 = 218. The width does
        // not depend on v.
        float scale;
        int v;
        int centreX, nearY, farY, nearHalf, farHalf;
    };
    // The 0.75 row is the one that fixes the rounding. Rounding halves up would give 227 and 53,
    // so half-widths of 40 and 214 instead of 41 and 215.
    const Case cases[] = {
        {1.0f, 0, 356, 288, 376, 54, 286},   {0.75f, 0, 267, 221, 292, 41, 215}, // 226.5 -> 226 and 52.5 -> 52
        {0.5f, 0, 178, 154, 208, 27, 143},   {1.0f, 10, 356, 278, 366, 54, 286}, // a lower microphone moves the area up
        {0.5f, -20, 178, 164, 218, 27, 143},
    };
    for (const auto& c : cases)
    {
        auto positioner = makePositioner (c.scale, c.v);
        const auto g = positioner->getGeometry();
        EXPECT_EQ (g.centreX, c.centreX) << "scale " << c.scale << " v " << c.v;
        EXPECT_EQ (g.nearY, c.nearY) << "scale " << c.scale << " v " << c.v;
        EXPECT_EQ (g.farY, c.farY) << "scale " << c.scale << " v " << c.v;
        EXPECT_EQ (g.height, c.farY - c.nearY) << "scale " << c.scale << " v " << c.v;
        EXPECT_EQ (g.nearHalfWidth, c.nearHalf) << "scale " << c.scale << " v " << c.v;
        EXPECT_EQ (g.farHalfWidth, c.farHalf) << "scale " << c.scale << " v " << c.v;
    }
}

// Distance runs from the near edge (0) to the far edge (1), and centre from the centre line (0) to
// the left edge (1). The same centre therefore means more pixels further down: centre 1 is 54
// pixels left of the line at the near edge and 286 at the far edge.
TEST (MicPositionerGeometry, ValuesPlaceTheMicrophoneInsideTheTrapezoid)
{
    struct Case
    {
        float scale, distance, centre;
        int x, y;
    };
    // The middle row traces both steps: y = 288 + 0.5 x 88 = 332, where the half-width is 170, so
    // x = 356 - 0.5 x 170 = 271.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 356, 288},       {1.0f, 1.0f, 1.0f, 356 - 286, 376}, {1.0f, 0.0f, 1.0f, 356 - 54, 288},
        {1.0f, 0.5f, 0.5f, 356 - 85, 332}, // dy 44, w = round (232 x 44 / 88 + 54) = 170
        {0.5f, 1.0f, 1.0f, 178 - 143, 208}, {0.75f, 1.0f, 0.0f, 267, 292},
    };
    for (const auto& c : cases)
    {
        auto positioner = makePositioner (c.scale);
        positioner->setDistance (c.distance);
        positioner->setCentre (c.centre);
        EXPECT_EQ (positioner->getMicPoint(), juce::Point<int> (c.x, c.y))
            << "scale " << c.scale << " d " << c.distance << " c " << c.centre;
    }
}

TEST (MicPositionerDrag, DragsArePinnedToTheEdgesAndTheLeftHalf)
{
    struct Case
    {
        const char* what;
        int dx, dy;
        float distance, centre; // -1: not checked
    };
    // Offsets of 2000 exceed the whole component, so each drag must end on a limit whatever the
    // scale. Values marked -1 are left unchecked because that drag is aimed at the other axis.
    const Case cases[] = {
        {"above the near edge", 0, -2000, 0.0f, -1.0f},     {"below the far edge", 0, 2000, 1.0f, -1.0f},
        {"right of the centre line", 2000, 0, -1.0f, 0.0f}, {"far left", -2000, 0, -1.0f, 1.0f},
        {"far left and below", -2000, 2000, 1.0f, 1.0f},
    };
    for (float scale : {0.5f, 0.75f, 1.0f})
        for (const auto& c : cases)
        {
            auto positioner = makePositioner (scale);
            // Starting halfway on both axes leaves room to move in each direction, so each drag
            // causes a real change. The values are set before the listener is added and so cannot
            // count as calls.
            positioner->setDistance (0.5f);
            positioner->setCentre (0.5f);
            RecordingListener listener;
            positioner->addListener (&listener);
            positioner->addListener (&listener); // a duplicate is told once
            positioner->addListener (nullptr);

            dragMicrophoneBy (*positioner, c.dx, c.dy);
            const auto g = positioner->getGeometry();
            const auto mic = positioner->getMicPoint();
            // One call covers three rules: the press and the release report nothing, the listener
            // added twice is told once, and the null listener is ignored.
            EXPECT_EQ (listener.calls, 1) << c.what << " at " << scale;
            EXPECT_GE (mic.y, g.nearY) << c.what << " at " << scale;
            EXPECT_LE (mic.y, g.farY) << c.what << " at " << scale;
            EXPECT_LE (mic.x, g.centreX) << c.what << " at " << scale;
            if (c.distance >= 0.0f)
            {
                EXPECT_FLOAT_EQ (listener.distance, c.distance) << c.what << " at " << scale;
                EXPECT_EQ (mic.y, c.distance == 0.0f ? g.nearY : g.farY) << c.what << " at " << scale;
            }
            if (c.centre >= 0.0f)
            {
                EXPECT_FLOAT_EQ (listener.centre, c.centre) << c.what << " at " << scale;
                // Works out the half-width at the row where the microphone ended, by interpolating
                // between the two edges. At scale 1 and y = 332 it is 232 x 44 / 88 + 54 = 170.
                // The far row takes its half-width directly.
                const int w =
                    mic.y == g.farY
                        ? g.farHalfWidth
                        : (int)std::lround ((g.farHalfWidth - g.nearHalfWidth) * (double)(mic.y - g.nearY) / g.height +
                                            g.nearHalfWidth);
                EXPECT_EQ (mic.x, c.centre == 0.0f ? g.centreX : g.centreX - w) << c.what << " at " << scale;
            }
            // Compared after the release, so letting go of the button must not alter the values
            // last reported.
            EXPECT_FLOAT_EQ (positioner->getDistance(), listener.distance);
            EXPECT_FLOAT_EQ (positioner->getCentre(), listener.centre);
        }
}

TEST (MicPositionerDrag, OnlyALeftDragThatStartedOnTheMicrophoneMovesIt)
{
    auto positioner = makePositioner (1.0f);
    RecordingListener listener;
    positioner->addListener (&listener);
    const auto start = positioner->getMicPoint();

    // The right button is ignored.
    const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
    // The press is on the microphone itself, so only the button can be the reason that nothing
    // moves.
    positioner->mouseDown (mouseAt (*positioner, start, right, start, false));
    positioner->mouseDrag (mouseAt (*positioner, start + juce::Point<int> (-50, 50), right, start, true));
    EXPECT_EQ (listener.calls, 0);

    // A press far from the microphone (beyond 200 pixels) starts no drag.
    const juce::Point<int> away (start.x + 300, start.y);
    // The handler is called directly, so no hit test filters the point and the positioner's own
    // distance check has to refuse it. The drag that follows must then be ignored too, since it
    // depends on what the press decided.
    positioner->mouseDown (mouseAt (*positioner, away, kLeft, away, false));
    EXPECT_FALSE (positioner->isDragging());
    positioner->mouseDrag (mouseAt (*positioner, away + juce::Point<int> (-50, 50), kLeft, away, true));
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (positioner->getMicPoint(), start);
}

TEST (MicPositionerDrag, AListenerMayDeleteThePositioner)
{
    // Destroys the positioner from inside its own callback. The count is raised first, and the
    // listener lives on the test's stack, so it outlasts the object it deletes.
    struct Deleter : MicPositioner::Listener
    {
        void micPositionChanged (MicPositioner*) override
        {
            ++calls;
            owned.reset();
        }
        std::unique_ptr<MicPositioner> owned;
        int calls = 0;
    };
    Deleter deleter;
    RecordingListener told;
    deleter.owned = makePositioner (1.0f);
    // A plain pointer is needed because `owned` becomes empty during the drag. It must not be used
    // after that call, which is why no mouse release follows.
    auto* positioner = deleter.owned.get();
    positioner->addListener (&told);    // told after the deleter (last added first)
    positioner->addListener (&deleter); // so never told once it is gone
    const auto start = positioner->getMicPoint();
    positioner->mouseDown (mouseAt (*positioner, start, kLeft, start, false));
    // After the callback returns, the positioner must touch neither its members nor its remaining
    // listeners, because its memory is already freed.
    positioner->mouseDrag (mouseAt (*positioner, start + juce::Point<int> (-10, 10), kLeft, start, true));
    EXPECT_EQ (deleter.calls, 1);
    EXPECT_EQ (told.calls, 0);
}

TEST (MicPositionerValues, ValuesAreClampedAndOnlyAChangeMovesTheMicrophone)
{
    auto positioner = makePositioner (1.0f);
    positioner->setDistance (1.5f);
    EXPECT_FLOAT_EQ (positioner->getDistance(), 1.0f);
    positioner->setCentre (-3.0f);
    EXPECT_FLOAT_EQ (positioner->getCentre(), 0.0f);
    // The clamped pair, distance 1 and centre 0, is the point where the centre line meets the far
    // edge.
    EXPECT_EQ (positioner->getMicPoint(), juce::Point<int> (356, 376));
}

TEST (MicPositionerValues, ACabinetWithoutHeightOrNameKeepsTheGeometry)
{
    // Both cabinets carry v = 40, which would lift the near edge from 288 to 248 if accepted, so
    // unchanged edges prove they were refused. A zero Hauteur cannot be used because it divides in
    // the drawing factor.
    for (const auto& broken : {[]
                               {
                                   auto c = cabinetWithOffset (40, "No Height");
                                   c.Hauteur = 0;
                                   return c;
                               }(),
                               cabinetWithOffset (40, {})})
    {
        auto positioner = makePositioner (1.0f);
        const auto before = positioner->getGeometry();
        positioner->setCabinet (broken);
        const auto after = positioner->getGeometry();
        EXPECT_EQ (after.nearY, before.nearY) << broken.CabName;
        EXPECT_EQ (after.farY, before.farY) << broken.CabName;
    }
}

TEST (MicPositionerValues, OnlyMicrophoneOneTurnsWithTheCentre)
{
    struct Case
    {
        int microphone;
        float centre;
        float degrees;
    };
    // The turn is 50 degrees times the centre value. The other microphones are tried at centre 1,
    // where a turn would be largest and easiest to notice.
    const Case cases[] = {{1, 1.0f, 50.0f}, {1, 0.5f, 25.0f}, {1, 0.0f, 0.0f}, {0, 1.0f, 0.0f},
                          {3, 1.0f, 0.0f},  {5, 1.0f, 0.0f},  {6, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        auto positioner = makePositioner (1.0f);
        positioner->setMicrophone (c.microphone);
        positioner->setCentre (c.centre);
        const auto& t = positioner->getMicTransform();
        // For a rotation, mat10 holds the sine and mat00 the cosine, so atan2 recovers the angle,
        // and a uniform scale in the transform cancels out.
        const float angle = std::atan2 (t.mat10, t.mat00) * 180.0f / juce::MathConstants<float>::pi;
        EXPECT_NEAR (angle, c.degrees, 0.01f) << "microphone " << c.microphone << " centre " << c.centre;
    }
}

TEST (MicPositionerValues, TheViewPicksItsMicrophoneHeight)
{
    auto positioner = makePositioner (1.0f, 10);
    EXPECT_EQ (positioner->getGeometry().nearY, 278);
    // Switching the view alone must recompute the geometry; the cabinet is not set again.
    positioner->setFrontBack (1); // the back microphone has v = 0
    EXPECT_EQ (positioner->getGeometry().nearY, 288);
}

TEST (MicPositionerPainting, NothingIsPaintedBeforeTheScaleIsSet)
{
    // Built by hand because makePositioner would already set the scale.
    auto positioner = std::make_unique<MicPositioner>();
    positioner->setBounds (0, 0, 100, 80);
    juce::Image background (juce::Image::ARGB, 100, 80, true);
    background.clear (background.getBounds(), juce::Colours::red);
    positioner->setBackgroundImage (background);
    const auto unscaled = positioner->createComponentSnapshot (positioner->getLocalBounds(), true, 1.0f);
    // Alpha 0 in the snapshot means that not even the background image was drawn, although one is
    // set.
    EXPECT_EQ (unscaled.getPixelAt (50, 40).getAlpha(), 0);

    positioner->setScale (1.0f);
    const auto scaled = positioner->createComponentSnapshot (positioner->getLocalBounds(), true, 1.0f);
    // The background shows, under the overlay.
    EXPECT_EQ (scaled.getPixelAt (50, 40).getAlpha(), 255);
    // Only a lower bound on red, because the overlay may tint the background while the pixel stays
    // opaque.
    EXPECT_GT (scaled.getPixelAt (50, 40).getRed(), 150);
}
