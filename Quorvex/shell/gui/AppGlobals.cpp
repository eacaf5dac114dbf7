// The application object, built before main. Only the program links this file; tests build their
// own application objects.
#include "Quorvex/shell/gui/QuorvexApp.h"

CQuorvexApp theApp;
