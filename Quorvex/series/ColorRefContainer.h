// The colours of a colour scheme: COLORREF values (0x00BBGGRR) in a CSPArray.
#pragma once

#include <cstdint>

#include "Quorvex/series/SPArray.h"

using COLORREF = uint32_t;

class CColorRefContainer : public CSPArray<COLORREF, COLORREF> {
public:
    CColorRefContainer() = default;
    CColorRefContainer(const CColorRefContainer &other) = default;
    CColorRefContainer &operator=(const CColorRefContainer &other) = default;
    ~CColorRefContainer() override;
    void SetSize(int newSize, int growBy = -1) override;
};
