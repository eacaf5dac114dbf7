// libSorvane.so is the engine library whole; its two exports are defined in CompleteIO.cpp and
// everything else stays inside (Sorvane.map).
#include "Sorvane/NetIoInterface.h"
