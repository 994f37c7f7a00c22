#pragma once
// The client's session on a scripted connection and recording ports, as the windows receive it:
// the real session logic and its Qt part, with fakes for the socket, the clock, the settings, the
// boxes, the browser, the sounds and the keychain.

#include <string>

#include "app/ClientSettings.h"
#include "app/Session.h"
#include "lobby/SecretStore.h"
#include "platform/ClientSession.h"
#include "support/FakeKeychain.h"
#include "support/FakeNet.h"
#include "support/FakePorts.h"

namespace zarn::testing {

struct ClientFixture {
    /// `realPrompts` replaces the recording prompts (a test of the real boxes); not owned.
    explicit ClientFixture(app::PromptPort* realPrompts = nullptr)
        : ClientFixture(FakeSettings{}, realPrompts) {}
    /// The session starts with the settings `stored`, as a program starts with the user's.
    explicit ClientFixture(FakeSettings stored, app::PromptPort* realPrompts = nullptr)
        : store(std::move(stored)),
          client({settings, realPrompts != nullptr ? *realPrompts : prompts, browser, sounds, secrets},
                 transport, clock),
          session(client.session()) {}

    /// The connection as a successful login leaves it, without the login line.
    void connect() {
        session.open("localhost", 27);
        transport.connect();
    }

    /// Logs in as `name` the way the login window does: the flow opens the connection, sends the
    /// login line and the server's "ok" with the start token `tokenHex` answers it. What was
    /// written is taken away.
    void logIn(const std::string& name, const std::string& tokenHex = "01020304") {
        session.login().Login({name, "parola"});
        transport.connect();
        transport.receive("ok " + tokenHex + "\n");
        transport.takeWritten();
    }

    FakeSettings store;
    app::ClientSettings settings{store};
    FakePrompts prompts;
    FakeSounds sounds;
    FakeBrowser browser;
    FakeTransport transport;
    FakeClock clock;
    FakeKeychain keychain;
    lobby::KeychainSecretStore secrets{keychain, store};
    platform::ClientSession client;
    app::Session& session;
};

}  // namespace zarn::testing
