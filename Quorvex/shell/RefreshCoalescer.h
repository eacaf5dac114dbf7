// Window refreshes asked for while a batch of pushes is applied on the GUI thread: each
// refresh (a kind of window, for one product or for all) runs once, when the batch ends, in the
// order it was first asked for; a later request of the same refresh replaces the earlier one,
// so it shows the newest data. Outside a batch a refresh runs at once. No widgets here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CRefreshCoalescer {
public:
    // Batches nest; the refreshes run when the outermost one ends.
    void Begin() { ++m_depth; }
    void End();
    bool InBatch() const { return m_depth > 0; }

    // `kind` names the refresh, `code` its product (empty: every window of the kind).
    void Request(uint32_t kind, const std::u16string &code, std::function<void()> refresh);

private:
    using Key = std::pair<uint32_t, std::u16string>;
    int m_depth = 0;
    std::vector<std::function<void()>> m_pending;
    std::map<Key, size_t> m_index; // key -> its place in m_pending
};
