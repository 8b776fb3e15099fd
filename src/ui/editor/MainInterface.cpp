#include "ui/editor/MainInterface.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "ui/arcade/ArcadeEditor.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/store/VendariaEditor.h"

MainInterface::MainInterface (VandrelProcess& p) : juce::AudioProcessorEditor (p), processor (&p)
{
    writeLog (gsLogText, 1, "MainInterface()");
    const float scale = p.mfGuiSizeRatio;
    setSize ((int)((float)kNominalWidth * scale), (int)((float)kNominalHeight * scale));
    auto* limits = getConstrainer();
    limits->setMinimumWidth (kMinimumWidth);
    limits->setMinimumHeight (kMinimumHeight);
    limits->setMaximumWidth (kNominalWidth);
    limits->setMaximumHeight (kNominalHeight);
}

MainInterface::~MainInterface()
{
    // First, so that a rebuild timer firing from here on finds no frame.
    processor->clearMainInterface (this);
    writeLog (gsLogText, 1, "~MainInterface()");
    deleteChildren();
}

void MainInterface::deleteChildren()
{
    // Only the page is the frame's own: a resize corner or a dialog another
    // owner put on the frame stays with its owner.
    if (mpContent == nullptr)
        return;
    std::unique_ptr<juce::Component> page (mpContent);
    mpContent = nullptr;
    removeChildComponent (page.get());
}

void MainInterface::setContent (int page)
{
    // The old page goes before the new one is built: two pages never
    // subscribe to the processor at once.
    deleteChildren();

    std::unique_ptr<juce::Component> content;
    if (page == 0)
        content = std::make_unique<SimulationInterface> (*processor);
    else if (page == 1)
        content = std::make_unique<ArcadeEditor> (*processor);
    else if (page == 2)
        content = std::make_unique<VendariaEditor> (*processor);
    else
    {
        writeLogAlways (gsLogText, "MainInterface: no page %d", page);
        return;
    }

    mpContent = content.release();
    mbHasShownPage = true;
    mpContent->setVisible (true);
    addChildComponent (mpContent);
    mpContent->toFront (false);
    setBounds (getX(), getY(), mpContent->getWidth(), mpContent->getHeight());
}
