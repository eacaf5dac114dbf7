// The colour array of a colour scheme.
#include "Quorvex/series/ColorRefContainer.h"

CColorRefContainer::~CColorRefContainer() {
    CSPArray::SetSize(0, -1);
}

void CColorRefContainer::SetSize(int newSize, int growBy) {
    CSPArray::SetSize(newSize, growBy);
}
