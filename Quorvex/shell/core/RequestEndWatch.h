// Windows that stay open until a request they sent without waiting has ended (a money dialog that
// keeps what was typed when the broker refuses it) hear of that end here: the broker's answer,
// done or refused, or no answer within the session's request time-out. GUI thread only; no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

enum class RequestEndKind : uint8_t {
    Done,
    Refused,    // the broker answered no, in its reply or its error code
    Unanswered, // no answer within the request time-out
};

class CRequestEndWatch {
public:
    using Listener = std::function<void(RequestEndKind)>;
    // `listener` hears of each end of a request of `type` until Unwatch with the number returned.
    int Watch(uint16_t type, Listener listener);
    void Unwatch(int watch);
    // A listener may unwatch itself, or another, while it is told.
    void Notify(uint16_t type, RequestEndKind end);

private:
    struct Entry {
        int watch;
        uint16_t type;
        Listener listener;
    };
    std::vector<Entry> m_entries;
    int m_nextWatch = 1;
};
