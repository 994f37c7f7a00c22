// libFuzzer harness over the server's line handling: four logged-in connections at a table whose
// game has started, then the input as a stream of records, each sending bytes on one connection
// (split and framed as the network would), or letting time pass, or closing a connection. After
// every record the game must still hold its 106 tiles and sane scores.
//
// Passwords go through the engine's password port like any login, but the port checks them without
// Argon2: four real hashes per input would leave the fuzzer a few hundred inputs a second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "server/Engine.h"
#include "server/SqliteAccountStore.h"

namespace {

using namespace zarn::server;

// Keeps only the last login reply of each connection, to sit the players down.
class LoginSink final : public OutputSink {
public:
    void send(ConnId id, std::string_view bytes) override {
        if (bytes.rfind("ok ", 0) == 0 && id < 8) {
            replies[id] = std::string(bytes);
        }
    }
    void close(ConnId) override {}
    std::string replies[8];
};

// A password port that "hashes" a digest by writing it behind a marker. The engine's side of the
// check (the job, its ticket, the answer and the lines waiting for it) is the real one.
class PlainPasswordWork final : public PasswordWork {
public:
    static std::string stored(const std::string& digest) { return "plain$" + digest; }
    std::optional<PasswordResult> submit(std::uint64_t, const PasswordJob& job) override {
        if (job.kind == PasswordJob::Kind::Hash) {
            return PasswordResult{true, stored(job.digest)};
        }
        return PasswordResult{job.storedHash == stored(job.digest), {}};
    }
};

std::string startCommand(const std::string& reply) {
    static constexpr std::uint8_t kAddends[4] = {0x1d, 0x53, 0x8b, 0xc7};
    std::string hex;
    for (std::size_t k = 0; k < 4 && reply.size() >= 11; ++k) {
        const auto byte =
            static_cast<std::uint8_t>(std::stoi(reply.substr(3 + 2 * k, 2), nullptr, 16) + kAddends[k]);
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return "o 21 " + hex;
}

void check(Engine& engine) {
    static const TileCounts everyTile = TileCounts::of(fullTileSet());
    for (const std::string& name : engine.tableNames()) {
        const Game* game = engine.game(name);
        if (game == nullptr) {
            continue;
        }
        for (int score : game->scores()) {
            if (score < 0 || score > game->startPoints()) {
                std::abort();
            }
        }
        if (game->handRunning() && !(game->allTiles() == everyTile)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<AccountStore> accounts = [] {
        auto store = SqliteAccountStore::open(":memory:", false, nullptr);
        // Accounts made once, with the plain port's "hashes".
        for (int k = 1; k <= 4; ++k) {
            store->create({"oyuncu" + std::to_string(k), PlainPasswordWork::stored(std::string(64, 'a')),
                           1500, k == 1});
        }
        return store;
    }();
    LoginSink sink;
    PlainPasswordWork passwords;
    EngineConfig config;
    config.hashCost = HashCost::Minimal;
    config.botFillDelayMs = 500;
    config.botMoveDelayMs = 0;
    config.commandBurst = 1 << 20;
    config.seed = 1;
    Engine engine(config, *accounts, sink, passwords);
    for (ConnId id = 1; id <= 4; ++id) {
        engine.connect(id);
        engine.receive(id, "a oyuncu" + std::to_string(id) + ' ' + std::string(64, 'a'));
    }
    engine.receive(1, "g masa * 1110 0");
    for (ConnId id = 2; id <= 4; ++id) {
        engine.receive(id, "g masa * 0000 0");
    }
    for (ConnId id = 1; id <= 4; ++id) {
        engine.receive(id, startCommand(sink.replies[id]));
    }
    if (engine.game("masa") == nullptr) {
        std::abort();  // the four are seated and the game is on before the input starts
    }
    std::int64_t now = 1000;
    engine.tick(now);

    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t selector = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::string_view bytes(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
        const ConnId id = selector % 5 + 1;  // 5 is a connection that never logged in
        switch (selector / 5 % 8) {
            case 6:
                now += 1 + length * 250;
                engine.tick(now);
                break;
            case 7:
                engine.disconnect(id);
                engine.connect(id);
                break;
            default:
                if (id == 5 && !engine.isOnline("x")) {
                    engine.connect(5);
                }
                engine.receiveBytes(id, bytes);
                break;
        }
        check(engine);
    }
    engine.shutdown();
    return 0;
}
