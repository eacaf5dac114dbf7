// How the chart data pump reaches the chart that owns it. The chart view implements it (through
// the GUI bridge); tests use a fake. The worker never blocks on the GUI thread: it only asks for
// a delivery, and the GUI thread takes the fetched records over when it gets to it.
#pragma once

namespace series {

class DbContainerOwner {
public:
    virtual ~DbContainerOwner() = default;
    // Worker thread: fetched records wait in the pump. Queue a call of
    // CDbContainer::DeliverFetched on the GUI thread and return at once; do not call the pump here.
    virtual void QueueDelivery() = 0;
    // GUI thread: the product's series or ticks changed (new data for the chart).
    virtual void OnNewData() = 0;
};

} // namespace series
