// The Arcade page's browser panels: the pictures of the microphone rows.
//
// file                                   size         frames  frame order                      used by
// arcade_row_mic_0.png .. _3.png         150 x 150    1       picture index 0 condenser,       "Flycase Mic Image " +
// row
//                                                             1 dynamic, 2 ribbon, 3 other
#include "EditorPictureStyle.h"

namespace editorpictures
{
namespace
{
    // A microphone standing in a soft pool of light, as the rows show it
    // over the flight case's dark foam.
    void drawRowMicrophone (juce::Graphics& g, int w, int h, int pictureIndex)
    {
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float)w, (float)h);
        juce::ColourGradient pool (juce::Colour (0x40ffffff), area.getCentreX(), area.getCentreY(),
                                   juce::Colour (0x00ffffff), area.getCentreX(), 0.0f, true);
        g.setGradientFill (pool);
        g.fillEllipse (area.reduced (6.0f));
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (area.getCentreX() - 34.0f, (float)h - 22.0f, 68.0f, 12.0f);
        // Picture index to the drawn kind: condenser, dynamic, ribbon, a wide dynamic for the rest.
        static constexpr int kKinds[4] = {1, 0, 3, 4};
        drawMicrophone (g, area.reduced (30.0f, 10.0f).withTrimmedBottom (8.0f), kKinds[pictureIndex]);
    }
} // namespace

void addArcadeBrowserPictures (std::vector<PictureSpec>& pictures)
{
    for (int k = 0; k < 4; ++k)
        addPicture (pictures, "arcade_row_mic_" + juce::String (k) + ".png", 150, 150, 1,
                    [k] (juce::Graphics& g, int, int w, int h) { drawRowMicrophone (g, w, h, k); });
}
} // namespace editorpictures
