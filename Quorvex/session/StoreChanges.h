// Who is told what changed in the data store. A view subscribes to a topic for one product, a
// few products or every product and keeps the token it gets back; destroying the token ends the
// subscription. A change reaches exactly the subscribers of its topic and product, oldest
// subscription first (a token that follows another product keeps its place), so windows are
// told in the order they were opened. A change nobody subscribed to costs one lookup.
//
// The hub belongs to the GUI thread: the store publishes there (after unlocking) and views
// subscribe and unsubscribe there. A handler may subscribe, unsubscribe or close windows; the
// delivery goes on with the subscribers that are left.
//
// While a batch of pushes is applied, the changes of the merged topics (quotes, books, ticker,
// orders, positions, balance, account) are held and delivered once each at the batch's end, in
// the order first published and with the newest data; the others keep their place.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Quorvex/session/StoreRecords.h"

namespace store {

enum class Topic : uint8_t {
    Quote,          // a product's quote or trading state (product)
    Depth,          // a product's price book (product, book)
    LongDepth,      // a pushed long-depth record, or, with none, repaint what is held (product)
    Ticker,         // a product's ticker entries (product)
    Orders,         // working orders, order trades and cleared trades
    Positions,      // positions and the position summary
    Balance,        // the account's cash figures
    Account,        // the account the program views
    Rights,         // the user's rights (the order windows' colours)
    BankTransfer,   // the rows of a bank-transfer query
    AdminUsers,     // the administrator's users and their figures
    AdminDirectory, // the margin-check directory answered (successful or not)
    AdminGroup,     // a group's value (text the group as a 24-byte field names it, value)
    Broadcast,      // a broadcast text (text)
    ScrollMessage,  // a new scrolling message
};
inline constexpr size_t kTopicCount = static_cast<size_t>(Topic::ScrollMessage) + 1;

// One change as its subscribers see it; the views it holds live as long as the call.
struct Change {
    explicit Change(Topic t, std::u16string_view product = {}) : topic(t), code(product) {}
    static Change Book(std::u16string_view product, const tagDEPTHBOOK &depth) {
        Change c(Topic::Depth, product);
        c.book = &depth;
        return c;
    }
    static Change LongDepthRecord(std::u16string_view product, std::span<const uint8_t> bytes) {
        Change c(Topic::LongDepth, product);
        c.record = bytes;
        c.hasRecord = true;
        return c;
    }
    static Change Text(Topic t, std::u16string_view words, uint32_t number = 0) {
        Change c(t);
        c.text = words;
        c.value = number;
        return c;
    }

    Topic topic;
    std::u16string_view code;           // the product; empty for topics of no product
    const tagDEPTHBOOK *book = nullptr; // Depth
    std::span<const uint8_t> record;    // LongDepth: the pushed record
    bool hasRecord = false;             // LongDepth: false asks for a repaint only
    std::u16string_view text;           // Broadcast, AdminGroup
    uint32_t value = 0;                 // AdminGroup
};

class ChangeHub;

// A subscription; unsubscribes when destroyed. Movable, not copyable. A token that outlives its
// hub does nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { Reset(); }

    void Reset();
    explicit operator bool() const { return !hub_.expired(); }
    // Follows other products, keeping its place among the subscribers: one product (an empty
    // code: none), a list of them, or every product.
    void SetProduct(std::u16string_view code);
    void SetProducts(std::vector<std::u16string> codes);
    void SetAllProducts();

private:
    friend class ChangeHub;
    Subscription(std::weak_ptr<ChangeHub *> hub, uint64_t id) : hub_(std::move(hub)), id_(id) {}
    std::weak_ptr<ChangeHub *> hub_;
    uint64_t id_ = 0;
};

class ChangeHub {
public:
    using Handler = std::function<void(const Change &)>;

    ChangeHub();
    ~ChangeHub();
    ChangeHub(const ChangeHub &) = delete;
    ChangeHub &operator=(const ChangeHub &) = delete;

    // An empty code subscribes to every product (and is the only form for topics of none).
    [[nodiscard]] Subscription Subscribe(Topic topic, std::u16string_view code, Handler handler);
    // The changes of any of these products; none: no product at all.
    [[nodiscard]] Subscription SubscribeProducts(Topic topic, std::vector<std::u16string> codes, Handler handler);
    // Several topics of one product (or all) through one handler, one token per topic.
    [[nodiscard]] std::vector<Subscription> SubscribeAll(std::initializer_list<Topic> topics, std::u16string_view code,
                                                         const Handler &handler);

    void Publish(const Change &change);
    bool HasSubscriber(Topic topic, std::u16string_view code) const;
    // Whether any view subscribes to the topic at all. Safe on any thread, so the store can skip
    // preparing a change nobody is shown; a view that subscribes meanwhile reads what is current.
    bool Wanted(Topic topic) const { return subscribers_[static_cast<size_t>(topic)].load() > 0; }

    // Batches nest; the held changes go out when the outermost one ends.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

private:
    friend class Subscription;
    struct Entry;
    struct TopicTable;
    struct Held;
    using HeldKey = std::tuple<Topic, std::u16string, bool>;

    Subscription add(Topic topic, bool all, std::vector<std::u16string> codes, Handler handler);
    void remove(uint64_t id);
    void follow(uint64_t id, std::vector<std::u16string> codes, bool all);
    void enter(Entry &entry);
    void leave(Entry &entry);
    void deliver(const Change &change);
    void hold(const Change &change);

    std::shared_ptr<ChangeHub *> self_; // what the tokens hold; gone with the hub
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::shared_ptr<Entry>> entries_; // by id, which is the subscription order
    std::unique_ptr<std::array<TopicTable, kTopicCount>> topics_;
    std::array<std::atomic<uint32_t>, kTopicCount> subscribers_{}; // subscriptions by topic
    int batchDepth_ = 0;
    std::vector<Held> held_;
    std::map<HeldKey, size_t> heldIndex_;
};

// Whether changes of this topic are merged within a batch of pushes.
bool IsMergedTopic(Topic topic);

} // namespace store
