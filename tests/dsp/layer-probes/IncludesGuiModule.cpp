// Must not compile in dsp/ or cabinets/: those layers see no GUI module.
#include <juce_gui_basics/juce_gui_basics.h>
