// The store's change subscriptions (see StoreChanges.h).
#include "Quorvex/session/StoreChanges.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Quorvex/session/TradingDataStore.h"

namespace store {

// Routes each published change to the handlers that follow its topic and product. entries_ owns
// the subscriptions by id, and the topic tables hold plain pointers into them, so enter and leave
// must keep the two in step. Publish drops a change without a follower, holds a merged topic
// during a batch, and otherwise passes it to deliver. EndBatch sends the held changes the same
// way. Tokens reach the hub through a weak pointer that expires with it.
struct ChangeHub::Entry {
    uint64_t id;
    Topic topic;
    bool all;                          // every product
    std::vector<std::u16string> codes; // when not all
    Handler handler;
};

// Each list is kept in subscription order (by id).
struct ChangeHub::TopicTable {
    // An entry stands either here or under its codes, not in both, so one change does not reach it
    // twice.
    std::vector<Entry *> all;
    CodeMap<std::vector<Entry *>> byCode;
};

// A change held within a batch, with its own copy of what it refers to.
struct ChangeHub::Held {
    Topic topic;
    std::u16string code;
    // Copied by value because a Change only points at its book, and that pointer is good for the
    // length of the call alone.
    std::optional<tagDEPTHBOOK> book;
    std::vector<uint8_t> record;
    bool hasRecord;
    std::u16string text;
    uint32_t value;

    explicit Held(const Change &c)
        : topic(c.topic), code(c.code), record(c.record.begin(), c.record.end()), hasRecord(c.hasRecord), text(c.text),
          value(c.value) {
        if (c.book)
            book = *c.book;
    }
    // The result refers to this object's members, so the Held must stay in place until the
    // delivery is over.
    Change view() const {
        Change c(topic, code);
        c.book = book ? &*book : nullptr;
        c.record = record;
        c.hasRecord = hasRecord;
        c.text = text;
        c.value = value;
        return c;
    }
};

namespace {

// Ids only grow, so a new subscription lands at the end, while one that changed its product
// returns to its place by age.
template <class E> void insertOrdered(std::vector<E *> &list, E *entry) {
    auto at = std::lower_bound(list.begin(), list.end(), entry->id, [](E *e, uint64_t id) { return e->id < id; });
    list.insert(at, entry);
}

template <class E> void eraseFrom(std::vector<E *> &list, E *entry) {
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
}

} // namespace

bool IsMergedTopic(Topic topic) {
    switch (topic) {
    case Topic::Quote:
    case Topic::Depth:
    case Topic::LongDepth:
    case Topic::Ticker:
    case Topic::Orders:
    case Topic::Positions:
    case Topic::Balance:
    case Topic::Account:
        return true;
    // A topic added later lands here and is delivered at once until it is listed above.
    default:
        return false;
    }
}

// --- Subscription ---

Subscription::Subscription(Subscription &&other) noexcept : hub_(std::move(other.hub_)), id_(other.id_) {
    other.hub_.reset();
}

Subscription &Subscription::operator=(Subscription &&other) noexcept {
    if (this != &other) {
        // Ends the subscription this token held before it takes over the other one.
        Reset();
        hub_ = std::move(other.hub_);
        other.hub_.reset();
        id_ = other.id_;
    }
    return *this;
}

void Subscription::Reset() {
    // The lock keeps only the cell with the hub's address, not the hub itself. Once the hub is
    // gone it fails and nothing is called.
    if (const std::shared_ptr<ChangeHub *> hub = hub_.lock())
        (*hub)->remove(id_);
    hub_.reset();
}

void Subscription::SetProduct(std::u16string_view code) {
    std::vector<std::u16string> codes;
    // An empty code leaves the list empty, which follows nothing; in Subscribe an empty code means
    // every product.
    if (!code.empty())
        codes.emplace_back(code);
    SetProducts(std::move(codes));
}

void Subscription::SetAllProducts() {
    if (const std::shared_ptr<ChangeHub *> hub = hub_.lock())
        (*hub)->follow(id_, {}, true);
}

void Subscription::SetProducts(std::vector<std::u16string> codes) {
    if (const std::shared_ptr<ChangeHub *> hub = hub_.lock())
        (*hub)->follow(id_, std::move(codes), false);
}

// --- ChangeHub ---

ChangeHub::ChangeHub()
    : self_(std::make_shared<ChangeHub *>(this)), topics_(std::make_unique<std::array<TopicTable, kTopicCount>>()) {}

// Defined here because the header only declares Entry, TopicTable and Held, and destroying the
// members needs them complete.
ChangeHub::~ChangeHub() = default;

Subscription ChangeHub::Subscribe(Topic topic, std::u16string_view code, Handler handler) {
    if (code.empty())
        return add(topic, true, {}, std::move(handler));
    return add(topic, false, {std::u16string(code)}, std::move(handler));
}

Subscription ChangeHub::SubscribeProducts(Topic topic, std::vector<std::u16string> codes, Handler handler) {
    return add(topic, false, std::move(codes), std::move(handler));
}

Subscription ChangeHub::add(Topic topic, bool all, std::vector<std::u16string> codes, Handler handler) {
    const uint64_t id = nextId_++;
    auto entry = std::make_shared<Entry>(Entry{id, topic, all, std::move(codes), std::move(handler)});
    // The tables point at the entry on the heap, so moving its shared_ptr into entries_ afterwards
    // leaves them valid.
    enter(*entry);
    entries_.emplace(id, std::move(entry));
    return Subscription(self_, id);
}

std::vector<Subscription> ChangeHub::SubscribeAll(std::initializer_list<Topic> topics, std::u16string_view code,
                                                  const Handler &handler) {
    std::vector<Subscription> tokens;
    tokens.reserve(topics.size());
    for (Topic topic : topics)
        tokens.push_back(Subscribe(topic, code, handler));
    return tokens;
}

void ChangeHub::enter(Entry &entry) {
    // Counts the subscription even when it has no codes, so Wanted can be true where HasSubscriber
    // is false.
    ++subscribers_[static_cast<size_t>(entry.topic)];
    TopicTable &table = (*topics_)[static_cast<size_t>(entry.topic)];
    if (entry.all) {
        insertOrdered(table.all, &entry);
        return;
    }
    // Without removing duplicates a code given twice would enter the list twice, and its handler
    // would run twice for one change.
    std::sort(entry.codes.begin(), entry.codes.end());
    entry.codes.erase(std::unique(entry.codes.begin(), entry.codes.end()), entry.codes.end());
    for (const std::u16string &code : entry.codes)
        insertOrdered(table.byCode[code], &entry);
}

void ChangeHub::leave(Entry &entry) {
    --subscribers_[static_cast<size_t>(entry.topic)];
    TopicTable &table = (*topics_)[static_cast<size_t>(entry.topic)];
    if (entry.all) {
        eraseFrom(table.all, &entry);
        return;
    }
    for (const std::u16string &code : entry.codes) {
        auto it = table.byCode.find(code);
        if (it == table.byCode.end())
            continue;
        eraseFrom(it->second, &entry);
        // HasSubscriber takes the presence of a list as a subscriber, so an empty one must not
        // stay behind.
        if (it->second.empty())
            table.byCode.erase(it);
    }
}

void ChangeHub::remove(uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    leave(*it->second);
    entries_.erase(it);
}

void ChangeHub::follow(uint64_t id, std::vector<std::u16string> codes, bool all) {
    auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    Entry &entry = *it->second;
    // leave needs the old codes to find the lists. Replacing them first would leave pointers in
    // lists that nothing clears later.
    leave(entry);
    entry.all = all;
    entry.codes = std::move(codes);
    enter(entry);
}

bool ChangeHub::HasSubscriber(Topic topic, std::u16string_view code) const {
    const TopicTable &table = (*topics_)[static_cast<size_t>(topic)];
    if (!table.all.empty())
        return true;
    // A change without a product reaches only those who follow everything.
    return !code.empty() && table.byCode.find(code) != table.byCode.end();
}

void ChangeHub::Publish(const Change &change) {
    // Decided when the change is published, even in a batch: someone who subscribes before the
    // batch ends does not get what was dropped here.
    if (!HasSubscriber(change.topic, change.code))
        return; // nobody shows it: no work
    if (batchDepth_ > 0 && IsMergedTopic(change.topic))
        hold(change);
    else
        deliver(change);
}

void ChangeHub::hold(const Change &change) {
    // A long-depth record and a bare repaint request are held side by side, so the repaint does
    // not replace the record.
    const bool record = change.topic == Topic::LongDepth && change.hasRecord;
    // A repeated key keeps its first slot and takes the newest data: Quote A, Depth A, Quote A
    // goes out as the second Quote A, then Depth A.
    auto [it, added] = heldIndex_.try_emplace(HeldKey{change.topic, std::u16string(change.code), record}, held_.size());
    if (added)
        held_.emplace_back(change);
    else
        held_[it->second] = Held(change);
}

void ChangeHub::EndBatch() {
    // An EndBatch without a BeginBatch does nothing, and inner batches only lower the depth.
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    // A handler may start another batch (a nested event loop); it then finds an empty list.
    std::vector<Held> held;
    held.swap(held_);
    // The index holds positions in held_, so it must be emptied along with it.
    heldIndex_.clear();
    for (const Held &change : held)
        deliver(change.view());
}

void ChangeHub::deliver(const Change &change) {
    const TopicTable &table = (*topics_)[static_cast<size_t>(change.topic)];
    // The subscribers as they are now, oldest first: a handler may change the lists.
    std::vector<uint64_t> ids;
    const std::vector<Entry *> *byCode = nullptr;
    if (!change.code.empty())
        if (auto it = table.byCode.find(change.code); it != table.byCode.end())
            byCode = &it->second;
    ids.reserve(table.all.size() + (byCode ? byCode->size() : 0));
    auto a = table.all.begin();
    // Without a list for the code both ends are the same, and the loop just walks the first list.
    auto b = byCode ? byCode->begin() : table.all.end();
    const auto bEnd = byCode ? byCode->end() : table.all.end();
    while (a != table.all.end() || b != bEnd) {
        // Merges two lists sorted by id: 1 and 5 for every product with 3 for this one gives 1, 3,
        // 5.
        if (b == bEnd || (a != table.all.end() && (*a)->id < (*b)->id))
            ids.push_back((*a++)->id);
        else
            ids.push_back((*b++)->id);
    }
    // Works from ids, so subscriptions added by a handler miss this change, while one that has
    // switched products meanwhile still gets it.
    for (uint64_t id : ids) {
        auto it = entries_.find(id);
        if (it == entries_.end())
            continue; // unsubscribed by an earlier handler
        // The handler may end its own subscription: the entry lives until the call returns.
        const std::shared_ptr<Entry> entry = it->second;
        // Calling an empty std::function would throw.
        if (entry->handler)
            entry->handler(change);
    }
}

} // namespace store
