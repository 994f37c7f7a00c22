// Feeds arbitrary bytes, in arbitrary chunks, through the client's real framer, pacing channel and
// dispatcher, with commands and requests interleaved. Every handler hook touches what it is given,
// so a bad view or a half-built message shows up under ASan and UBSan.
//
// The first input byte chooses the chunk sizes and what the client sends between chunks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/FakeNet.h"

namespace {

// Folds what the hooks receive into sum and counts ended connections, which the input loop checks
// after each chunk.
struct TouchingHandler : zarn::net::MessageHandler {
    std::size_t sum = 0;
    void touch(std::string_view s) {
        for (char c : s) {
            // The cast keeps bytes from 0x80 up from being sign-extended. The sum may wrap, which
            // is well defined for an unsigned type.
            sum += static_cast<unsigned char>(c);
        }
    }
    void onScoreUpdate(const zarn::net::ScoreUpdate& m) override { sum += static_cast<std::size_t>(m.scores[3]); }
    void onChatLine(const zarn::net::ChatLine& m) override { touch(m.text); touch(m.line); }
    void onPartnerRack(const zarn::net::PartnerRack& m) override { sum += m.rack[29] ? 1 : 0; }
    void onUserJoined(const zarn::net::UserJoined& m) override { touch(m.entry); }
    void onCharacterShown(const zarn::net::CharacterShown& m) override { touch(m.name); }
    void onFriendRequest(const zarn::net::FriendRequest& m) override { touch(m.name); }
    void onVoteNotice(const zarn::net::VoteNotice& m) override { touch(m.name); }
    void onDeal(const zarn::net::Deal& m) override { sum += m.tiles.size(); }
    void onGameStart(const zarn::net::GameStart& m) override {
        for (const auto& n : m.names) {
            touch(n);
        }
    }
    void onTileMove(const zarn::net::TileMove& m) override { sum += static_cast<std::size_t>(m.slot + 1); }
    void onTableFull(const zarn::net::TableFull& m) override { touch(m.names[3]); }
    void onUserLeft(const zarn::net::UserLeft& m) override { touch(m.name); }
    void onUserUpdated(const zarn::net::UserUpdated& m) override { touch(m.name); touch(m.figure); }
    void onRejectedLine(std::string_view line, std::string_view reason) override { touch(line); touch(reason); }
    void onConnectionEnded(const zarn::net::ConnectionEnded&) override { endings++; }
    // The same name as in the direct request below, so input lines can also name the user himself.
    std::string_view ownUserName() const override { return "ali"; }
    int endings = 0;
};

}  // namespace

// Splits the first byte into three settings: bits 0 to 4 give the chunk size, bits 5 and 6 the
// client's action, and bit 7 turns on reopening and the final close. For example, 0xA3 means
// chunks of 4 bytes, a chat command before each one, and bit 7 set.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there are no settings, and size - 1 below would wrap round.
    if (size == 0) {
        return 0;
    }
    const std::uint8_t control = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Declared before the connection that is given it, so it is destroyed after it.
    TouchingHandler handler;
    zarn::testing::ConnectedChannel connection(handler);
    zarn::testing::FakeTransport& transport = connection.transport;
    zarn::net::Channel& channel = connection.channel;

    // Adding 1 gives sizes from 1 to 32; a size of 0 would keep the loop from advancing.
    const std::size_t chunk = 1 + (control & 0x1F);
    std::string reply;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        switch ((control >> 5) & 0x3) {
            case 1: channel.sendCommand("s merhaba\n"); break;
            case 2: channel.request("l 31\n", [&](zarn::net::ReplyStatus, const std::string& t) { reply = t; }); break;
            // Sent once, before the first chunk, whereas the other two actions repeat before every
            // chunk.
            case 3: if (at == 0) channel.requestDirect("a ali x\n", [&](zarn::net::ReplyStatus, const std::string& t) { reply = t; }); break;
            default: break;
        }
        // substr shortens the last chunk to what is left, so the input length need not be a
        // multiple of the chunk size.
        transport.receive(bytes.substr(at, chunk));
        if (handler.endings > 0 && (control & 0x80)) {
            channel.open("localhost", 27);  // as a new login would
            transport.connect();
        }
    }
    // Closes even when the input ended in the middle of a line or with a request unanswered.
    if (control & 0x80) {
        transport.peerClose();
    }
    // Both terms are masked to 0, because libFuzzer expects 0 from an ordinary run.
    return static_cast<int>(handler.sum & 0) + static_cast<int>(reply.size() & 0);
}
