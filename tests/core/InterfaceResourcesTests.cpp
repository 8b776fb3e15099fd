// The shared interface resources: the meter LED pictures by index, the
// embedded font family by weight id, and the outline typefaces of the
// tooltips and the mixer.
#include "core/InterfaceResources.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
enum class Hue
{
    red,
    orange,
    yellow,
    green
};

const char* nameOf (Hue hue)
{
    switch (hue)
    {
        case Hue::red:
            return "red";
        case Hue::orange:
            return "orange";
        case Hue::yellow:
            return "yellow";
        case Hue::green:
            return "green";
    }
    return "?";
}

// The hue of an LED picture: that of the mean colour of its opaque pixels
// (the lens), in degrees.
float lensHueOf (const juce::Image& image)
{
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() < 240)
                continue;
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            ++count;
        }
    if (count == 0)
        return -1.0f;
    const auto mean = juce::Colour ((juce::uint8) (r / count), (juce::uint8) (g / count), (juce::uint8) (b / count));
    return mean.getHue() * 360.0f;
}

Hue classify (float hueDegrees)
{
    if (hueDegrees < 15.0f || hueDegrees > 340.0f)
        return Hue::red;
    if (hueDegrees < 40.0f)
        return Hue::orange;
    if (hueDegrees < 70.0f)
        return Hue::yellow;
    return Hue::green;
}

struct LedCase
{
    const char* meter;
    std::function<juce::Image (int)> getter;
    int index;
    int width, height;
    Hue hue;
};

TEST (InterfaceResources, MeterLedsHaveTheSizeAndColourOfTheirIndex)
{
    const auto channel = [] (int i) { return getVuLedImage (i); };
    const auto arcade = [] (int i) { return getArcadeVuLedImage (i); };
    const auto editor = [] (int) { return getEditorVuLedImage(); };
    const LedCase cases[] = {
        {"channel", channel, 0, 28, 33, Hue::red},    {"channel", channel, 1, 28, 33, Hue::orange},
        {"channel", channel, 4, 28, 33, Hue::orange}, {"channel", channel, 5, 28, 33, Hue::green},
        {"channel", channel, 9, 28, 33, Hue::green},  {"channel", channel, 12, 28, 33, Hue::green},
        {"channel", channel, -1, 28, 33, Hue::red},   {"arcade", arcade, 0, 17, 29, Hue::red},
        {"arcade", arcade, 1, 17, 29, Hue::yellow},   {"arcade", arcade, 2, 17, 29, Hue::yellow},
        {"arcade", arcade, 3, 17, 29, Hue::green},    {"arcade", arcade, 5, 17, 29, Hue::green},
        {"arcade", arcade, 6, 17, 29, Hue::green},    {"editor", editor, 0, 29, 32, Hue::green},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.meter) + " LED " + juce::String (c.index));
        const auto image = c.getter (c.index);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
        // The glow fades out: the corners are transparent, the lens opaque.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 40);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height / 2).getAlpha(), 255);
        const float hue = lensHueOf (image);
        EXPECT_STREQ (nameOf (classify (hue)), nameOf (c.hue)) << "hue " << hue;
    }
}

TEST (InterfaceResources, MeterLedsComeFromTheImageCache)
{
    // The same picture twice is the same pixel data, not a second decode.
    EXPECT_EQ (getVuLedImage (7), getVuLedImage (9));
    EXPECT_EQ (getArcadeVuLedImage (1), getArcadeVuLedImage (2));
    EXPECT_EQ (getEditorVuLedImage(), getEditorVuLedImage());
    EXPECT_NE (getVuLedImage (0), getVuLedImage (9));
}

// Ink of a capital H at 60 pixels: the area a weight covers.
int inkOf (const juce::Font& font, const juce::String& text = "H")
{
    juce::Image image (juce::Image::SingleChannel, 300, 100, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font.withHeight (60.0f));
        g.drawSingleLineText (text, 10, 75);
    }
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha();
    return ink;
}

TEST (InterfaceResources, FontWeightsGrowWithTheirIds)
{
    // Light, Book, Medium, Heavy, Bold: each darker than the one before, in
    // both families.
    for (bool italic : {false, true})
    {
        SCOPED_TRACE (italic ? "italic" : "upright");
        int previous = 0;
        for (int id = 0; id <= 4; ++id)
        {
            const int ink = inkOf (getEmbeddedFont (id, italic));
            EXPECT_GT (ink, previous) << "id " << id;
            previous = ink;
        }
    }
    // Bold Condensed is heavy and narrow: darker than Book, narrower than Bold.
    const auto condensed = getEmbeddedFont (6, false);
    EXPECT_GT (inkOf (condensed), inkOf (getEmbeddedFont (1, false)));
    EXPECT_LT (condensed.getStringWidthFloat ("Condensed"),
               getEmbeddedFont (4, false).getStringWidthFloat ("Condensed"));
}

TEST (InterfaceResources, FontIdsMapToTheirFaces)
{
    struct Case
    {
        int id;
        bool italic;
        int sameFaceAsId; // -1: a face of its own
    };
    // Italic 5 and 6 are Bold Italic; an id outside 0..6 is Light.
    const Case cases[] = {{5, true, 4},   {6, true, 4}, {7, false, 0}, {9, false, 0},
                          {-1, false, 0}, {9, true, 0}, {7, true, 0},  {-3, true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + (c.italic ? " italic" : ""));
        EXPECT_EQ (getEmbeddedFont (c.id, c.italic).getTypefacePtr(),
                   getEmbeddedFont (c.sameFaceAsId, c.italic).getTypefacePtr());
    }
    // Ids 0..6 upright and 0..4 italic are distinct faces but for 4 and 5
    // upright, which share the Black face.
    juce::Array<juce::Typeface*> faces;
    for (int id = 0; id <= 6; ++id)
        if (id != 5)
            faces.addIfNotAlreadyThere (getEmbeddedFont (id, false).getTypefacePtr().get());
    for (int id = 0; id <= 4; ++id)
        faces.addIfNotAlreadyThere (getEmbeddedFont (id, true).getTypefacePtr().get());
    EXPECT_EQ (faces.size(), 11);
    EXPECT_EQ (getEmbeddedFont (5, false).getTypefacePtr(), getEmbeddedFont (4, false).getTypefacePtr());

    // The italic faces slant: their style says so, the upright ones' does not.
    for (int id = 0; id <= 4; ++id)
    {
        EXPECT_TRUE (getEmbeddedFont (id, true).getTypefacePtr()->getStyle().containsIgnoreCase ("italic")) << id;
        EXPECT_FALSE (getEmbeddedFont (id, false).getTypefacePtr()->getStyle().containsIgnoreCase ("italic")) << id;
    }
    EXPECT_EQ (getEmbeddedFont (0, false).getTypefacePtr()->getStyle(), "Light");
    EXPECT_EQ (getEmbeddedFont (6, false).getTypefacePtr()->getName(), "Roboto Condensed");
}

TEST (InterfaceResources, FontsAreCachedCopiesAtTheDefaultHeight)
{
    auto font = getEmbeddedFont (3, false);
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    // The caller's copy is its own: resizing it leaves the cached font alone.
    font.setHeight (23.0f);
    font.setUnderline (true);
    const auto again = getEmbeddedFont (3, false);
    EXPECT_FLOAT_EQ (again.getHeight(), 14.0f);
    EXPECT_FALSE (again.isUnderlined());
    EXPECT_EQ (again.getTypefacePtr(), font.getTypefacePtr());
    // An out-of-range id stays cached under itself, with the Light face.
    EXPECT_EQ (getEmbeddedFont (42, false), getEmbeddedFont (42, false));
    EXPECT_FLOAT_EQ (getEmbeddedFont (42, true).getHeight(), 14.0f);
}

TEST (InterfaceResources, OutlineTypefacesAreTheMediumWeight)
{
    const auto medium = getEmbeddedFont (2, false).getTypefacePtr();
    for (const auto& face : {getTooltipTypeface(), getMixerTypeface()})
    {
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), medium->getName());
        // The serialised form keeps only the bold and italic flags, both off.
        EXPECT_EQ (face->getStyle(), "Regular");
        EXPECT_NEAR (face->getAscent(), medium->getAscent(), 0.001f);
        // Same outlines: a text is as wide in either.
        EXPECT_NEAR (face->getStringWidth ("Tooltip 1234"), medium->getStringWidth ("Tooltip 1234"), 0.01f);
    }
    EXPECT_EQ (getTooltipTypeface(), getTooltipTypeface());
    // The tooltip face carries Latin-1: an accented letter has an outline.
    juce::Path path;
    getTooltipTypeface()->getOutlineForGlyph (0xe9, path);
    EXPECT_FALSE (path.isEmpty());
    juce::Path mixerPath;
    getMixerTypeface()->getOutlineForGlyph ('M', mixerPath);
    EXPECT_FALSE (mixerPath.isEmpty());
}

TEST (InterfaceResources, FontLicenceTravelsWithTheFonts)
{
    const auto licence = getEmbeddedFontLicence();
    EXPECT_TRUE (licence.contains ("Apache License"));
    EXPECT_TRUE (licence.contains ("Roboto"));
    EXPECT_EQ (getEmbeddedFontLicenceFileName(), "FONT-LICENCE.txt");
}
} // namespace
