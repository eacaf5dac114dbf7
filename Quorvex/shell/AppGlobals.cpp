// The objects built before main, in this order (and destroyed in the reverse): the application
// object, then the two product objects. Only the program links this file; tests build their own
// application objects.
#include "Quorvex/series/Stock.h"
#include "Quorvex/shell/QuorvexApp.h"

CQuorvexApp theApp;
CStock g_unusedStock;
CStock g_chartStock;
