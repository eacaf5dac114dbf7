// A chart engine's link to its data pump. The pump's worker only asks for a delivery, posted
// through the GUI bridge; the posted call finds the pump through a weak pointer to this link, so a
// call still queued when the engine goes (and detaches the link) does nothing. New data reaches
// the engine on the GUI thread through the handler it gave.
#pragma once

#include <functional>
#include <memory>

#include "Quorvex/series/DbContainerOwner.h"

class CDbContainer;

namespace charts {

class PumpLink : public series::DbContainerOwner, public std::enable_shared_from_this<PumpLink> {
public:
    PumpLink(CDbContainer *pump, std::function<void()> onNewData) : m_pump(pump), m_onNewData(std::move(onNewData)) {}
    // GUI thread, when the engine goes.
    void Detach();

    void QueueDelivery() override;
    void OnNewData() override;

private:
    CDbContainer *m_pump;
    std::function<void()> m_onNewData;
};

} // namespace charts
