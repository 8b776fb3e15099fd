// The process-wide folders: the part of the process-wide objects that the
// cabinets read as well as the layers above them. Defined with the other
// process-wide objects, in their load order (core/ProcessWideObjects.cpp);
// set up by every processor construction on the message thread, read by any
// thread.
#pragma once

#include "core/LockedString.h"

// The maker, product, users and common-files folders end with a separator;
// the cabinet folders do not.
extern LockedString gsMakerFolder;
extern LockedString gsProductDataFolder; // log file, configuration file
extern LockedString gsCabinetDataFolder; // "Obl Cabinets": cabinet data files
extern LockedString gsCacheFolder;       // download cache
extern LockedString gsCabinetFolder;     // "Cabinets": cabinet packages
extern LockedString gsUsersFolder;       // the local users file's folder
extern LockedString gsCommonFilesFolder; // the maker's "Common Files"
extern LockedString gsUsersFilePath;     // the local users file

// FFTW's remembered plans, in the product folder (dsp/FftWisdom.h).
inline constexpr const char* gsFftWisdomFileName = "fftw-wisdom.dat";
