/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "dsp/CFIRFilter_gen.h"

CFIRFilter_gen::~CFIRFilter_gen() = default;
