// A chart engine's link to its data pump.
#include "Quorvex/charts/PumpLink.h"

#include "Quorvex/series/DbContainer.h"
#include "platform/ui/GuiBridge.h"

namespace charts {

// Both members go together: the null pump stops a delivery already queued, and the empty handler
// keeps a later OnNewData from calling into the engine that its closure points to.
void PumpLink::Detach() {
    m_pump = nullptr;
    m_onNewData = nullptr;
}

void PumpLink::QueueDelivery() {
    platform::ui::GuiBridge *bridge = platform::ui::GuiBridge::instance();
    if (!bridge)
        return;
    bridge->post([link = weak_from_this()] {
        if (const std::shared_ptr<PumpLink> alive = link.lock(); alive && alive->m_pump)
            alive->m_pump->DeliverFetched();
    });
}

void PumpLink::OnNewData() {
    if (m_onNewData)
        m_onNewData();
}

} // namespace charts
