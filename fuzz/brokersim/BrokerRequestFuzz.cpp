// Requests from the network as the simulated broker takes them: either a raw frame on a fresh
// connection (the frame decoder and the first-request rules), or a record of any request type with
// arbitrary body bytes on a logged-in session (every handler's reading of its body).
// Input: byte 0 even: the rest is a raw frame. Odd: byte 1 picks the request type, the rest is
// the body.
#include "tests/brokersim/MiniClient.h"

#include "Quorvex/session/ProtocolTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace brokersim;
using namespace brokersim_test;

struct Target {
    uint16_t type;
    int role;
    uint32_t mode;
};

constexpr Target kTargets[] = {
    {REQ_GETUSS, DIRECTORY, 0},       {REQ_PRELOGIN, MAIN, 0},
    {REQ_GETRIGHTS, MAIN, 1},         {REQ_GETUSERINFO, MAIN, 1},
    {REQ_ACCOUNTINGINFO, MAIN, 1},    {REQ_GETALLVALIDPRODUCT, MAIN, 0},
    {REQ_GETPRODUCTGROUP, MAIN, 0},   {REQ_GETPRODUCTCODE, MAIN, 0},
    {REQ_GETREQEXPARAMS, MAIN, 1},    {REQ_GETORDERS, MAIN, 1},
    {REQ_GETUSERBANK, MAIN, 1},       {REQ_CHANGEPASSWORD, MAIN, 1},
    {REQ_ACCOUNTREFRESH, MAIN, 1},    {REQ_VIEWUSERACCOUNT, MAIN, 1},
    {REQ_LEAVEUSERACCOUNT, MAIN, 1},  {REQ_STATEMENT, MAIN, 1},
    {REQ_STATEMENTCONFIRM, MAIN, 1},  {REQ_BANKTRANSFER, MAIN, 1},
    {REQ_BANKTRANSFERQUERY, MAIN, 1}, {REQ_SHORTMESSAGE, MAIN, 1},
    {REQ_ADMINDIRECTORY, MAIN, 1},    {REQ_ADMINGROUPUSERS, MAIN, 1},
    {REQ_MARGINCHECKDIR, MAIN, 1},    {REQ_MARGINCHECKUSERS, MAIN, 1},
    {REQ_MARGINCHECKSELF, MAIN, 1},   {REQ_ADMINUSERINFO, MAIN, 1},
    {REQ_ADMINUSERONLINE, MAIN, 1},   {REQ_SETACCOUNTCONTROL, MAIN, 1},
    {REQ_ACCOUNTLIMIT, MAIN, 1},      {REQ_KICKUSER, MAIN, 1},
    {REQ_ADMINMESSAGE, MAIN, 1},      {REQ_NEWORDER, TRADE, 1},
    {REQ_CANCELORDER, TRADE, 1},      {REQ_ACTIVATEORDER, TRADE, 1},
    {REQ_SUBSCRIBE, PRICE, 0},        {REQ_MAINSUBSCRIBE, MAIN, 0},
    {REQ_CONNECTUSS, TRADE, 0},       {0x7777, MAIN, 1},
};

struct World {
    TestClock clock;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<DirectTransport> transport;
    std::unique_ptr<MiniClient> client;
    World() {
        BrokerOptions options;
        options.warmupSteps = 30;
        options.clock = clock.function();
        Scenario s = testScenario();
        // The administrator, so the administrator handlers read their bodies too.
        broker = std::make_unique<Broker>(s, brokerKey(), options);
        transport = std::make_unique<DirectTransport>(*broker, 1);
        client = std::make_unique<MiniClient>(*transport);
        // The direct transport answers before a request returns, so no wait is needed; the
        // replies are kept during the login (it reads them), and only counted afterwards.
        client->patience = std::chrono::milliseconds(0);
        if (!client->login(u"127.0.0.1", u"admin", u"secret2").ok)
            std::abort(); // fuzzing without a session would reach only the first-request rules
        client->clear();
        client->countOnly = true;
    }
};

World &world() {
    static World w;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    World &w = world();
    if (size < 2)
        return 0;
    if ((data[0] & 1) == 0) {
        // A raw frame on a connection of its own.
        DirectTransport fresh(*w.broker, 1000000);
        MiniClient peer(fresh);
        peer.countOnly = true;
        fresh.connect(DIRECTORY, u"", 9912);
        fresh.send(DIRECTORY, data + 1, size - 1);
        fresh.close(DIRECTORY);
        return 0;
    }
    const Target &t = kTargets[data[1] % (sizeof kTargets / sizeof kTargets[0])];
    w.client->request(t.role, t.type, data + 2, size - 2, t.mode);
    return 0;
}
