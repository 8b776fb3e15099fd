// The preview panel as the store page holds it: over the page's upper part,
// with the page's look and feel, at a GUI scale, laid out. The host program is
// a plain one unless a test names another. Preview cabinets come as packages
// whose microphone slots a test names.
#pragma once

#include "ui/support/GuiFixture.h"

#include "CabinetPackageWriter.h"
#include "ImpulseBankWriter.h"
#include "core/VandrelProcess.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "platform/HostProgram.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace subvendariatest
{
inline std::vector<uint8_t> pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    return std::vector<uint8_t> (bytes, bytes + out.getDataSize());
}

// A store package whose bank names the first micNames.size () slots;
// slot s shows microphone picture s % 4. Every impulse is a decaying click.
inline juce::MemoryBlock previewPackage (const juce::String& cabinetName, const std::vector<std::string>& micNames)
{
    ImpulseBankWriter::HeaderFields fields;
    fields.name = cabinetName.toStdString();
    for (size_t s = 0; s < micNames.size() && s < 8; ++s)
    {
        fields.micNames[s] = micNames[s];
        fields.micIds[s] = (uint8_t)(s + 1);
        fields.micPictures[s] = (uint8_t)(s % 4);
    }
    const auto bank =
        ImpulseBankWriter::encodeBank ([] (int, int i) { return i >= 100 ? 0.5 * std::exp (-(i - 100) / 40.0) : 0.0; },
                                       ImpulseBankWriter::CheckForm::running);
    auto root = CabinetPackageWriter::makeRoot();
    CabinetPackageWriter::addDataFile (*root,
                                       ImpulseBankWriter::makeDataFile (ImpulseBankWriter::makeHeader (fields), bank));
    // The pictures and geometry a store package brings.
    const struct
    {
        const char* tag;
        const char* picture;
    } pictures[] = {
        {"Image", "cab_default_front.png"}, {"Image_t", "cab_default_thumb.png"}, {"Image_b", "cab_default_back.png"}};
    for (const auto& p : pictures)
        CabinetPackageWriter::addPicture (*root, p.tag, pngOf (getInterfacePicture (p.picture)));
    const struct
    {
        const char* name;
        int value;
    } geometry[] = {{"Hauteur", 208}, {"HauteurCm", 76},  {"OffsetY", 265},  {"CrdMicX", 120},
                    {"CrdMicY", 200}, {"CrdMicX_b", 220}, {"CrdMicY_b", 200}};
    for (const auto& g : geometry)
        root->setAttribute (g.name, g.value);
    return CabinetPackageWriter::compressDocument (*root);
}

class PanelHolder : public juce::Component
{
public:
    PanelHolder (VandrelProcess& processor, float scale)
    {
        processor.mfGuiSizeRatio = scale;
        mpLook = VandrelLookAndFeel::createForEditor (*this, scale);
        mpPanel = std::make_unique<SubVendariaEditor> (processor);
        addAndMakeVisible (*mpPanel);
        setSize (1900, scaleCoordinate (700, scale));
        mpPanel->mfGuiScale = scale;
        mpPanel->resized();
        mpPanel->setBounds (0, 0, 1900, scaleCoordinate (700, scale));
        mpPanel->setMetersVisible (true);
    }

    ~PanelHolder() override
    {
        mpPanel.reset();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202226)); }

    SubVendariaEditor& panel() { return *mpPanel; }

private:
    std::shared_ptr<VandrelLookAndFeel> mpLook;
    std::unique_ptr<SubVendariaEditor> mpPanel;
};

class SubVendariaEditorTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        platform::setHostProgramNameForTests ("testhost");
    }

    void TearDown() override
    {
        mpHolder.reset();
        processor().mbStorePageRequested = false;
        platform::setHostProgramNameForTests ({});
        GuiTest::TearDown();
    }

    SubVendariaEditor& open (float scale = 1.0f)
    {
        mpHolder.reset();
        mpHolder = std::make_unique<PanelHolder> (processor(), scale);
        return mpHolder->panel();
    }

    // The panel in a window, for clicks through the window system.
    SubVendariaEditor& openOnDesktop (float scale = 1.0f)
    {
        auto& panel = open (scale);
        mpHolder->addToDesktop (0);
        mpHolder->setVisible (true);
        pumpMessages (20);
        return panel;
    }

    PanelHolder& holder() { return *mpHolder; }

    template <typename T = juce::Component>
    T* child (const juce::String& name)
    {
        return findChild<T> (mpHolder->panel(), name);
    }

    // The store cabinet tried: its package taken into the preview channel.
    void loadPreviewCabinet (const juce::String& name, const std::vector<std::string>& micNames)
    {
        processor().loadVendariaCab (name, previewPackage (name, micNames), kPreviewChannel);
    }

    // Waits for the preview's first impulse (the engine's own thread).
    bool waitForPreviewImpulse (unsigned after = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (processor().mpPreviewSimulation->getNumDeliveries() <= after &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return processor().mpPreviewSimulation->getNumDeliveries() > after;
    }

    std::unique_ptr<PanelHolder> mpHolder;
};
} // namespace subvendariatest
