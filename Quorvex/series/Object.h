// Root of the chart model's small container library: a virtual destructor and two operations
// that do nothing, which every container keeps.
#pragma once

class Object {
public:
    virtual ~Object() = default;
    virtual void ReservedOperation1() {}
    virtual void ReservedOperation2() {}
};
