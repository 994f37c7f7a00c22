// The login action over a real paced connection and a scripted transport: the checks, the login
// line, the reply and StartToken, the connection's failures, and the remembered login.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "LobbyNet.h"
#include "app/ClientSettings.h"
#include "lobby/LoginFlow.h"
#include "lobby/PasswordDigest.h"
#include "platform/QtSettingsStore.h"
#include "support/FakeKeychain.h"
#include "support/FakePorts.h"

namespace {

using zarn::lobby::kRememberedPasswordPlaceholder;
using zarn::lobby::LoginFlow;
namespace keys = zarn::app::keys;

// The text the password box shows for a remembered login. When Login gets it back, the flow sends
// the stored digest instead of hashing this text as a password.
const std::string kPlaceholder(kRememberedPasswordPlaceholder);
// Taken from the lower-case form on purpose: logins typed as "PAROLA" or "Parola" must send this
// same value, because the flow normalizes before it hashes.
const std::string kParolaDigest = zarn::lobby::PasswordDigest("parola");

/// The login flow with everything around it. The settings store is the given one (a temporary
/// file) or one in memory.
class LoginFixture {
public:
    // Members are built in declaration order, so memory and keychain exist before settings and
    // secrets refer to them; keep that order. A store passed in must outlive the fixture, which
    // goes on using it.
    explicit LoginFixture(zarn::app::SettingsPort* store = nullptr)
        : settings(store != nullptr ? *store : memory), secrets(keychain, settings.store()) {
        // These callbacks are installed before the flow exists and dereference it only when an
        // event comes, so no connection event may happen until the constructor is done. They
        // capture this, so the fixture must stay at its address.
        net.observer.connected = [this] { flow->connected(); };
        net.observer.timedOut = [this] { flow->connectTimedOut(); };
        net.observer.error = [this] { flow->connectionError(); };
        zarn::lobby::LoginView view;
        view.setControlsEnabled = [this](bool on) { controlsEnabled = on; };
        view.rememberTicked = [this] { return remember; };
        // Goes through the real channel, which opens the scripted transport. The tests can
        // therefore read the host, the port and the number of opens on net.transport.
        view.openConnection = [this](const std::string& host, std::uint16_t port) {
            net.channel.open(host, port);
        };
        view.loggedIn = [this](const std::string& name) { loggedInAs.push_back(name); };
        flow = std::make_unique<LoginFlow>(net.channel, settings, secrets, prompts, std::move(view), token);
    }

    /// Logs in and lets the server accept with `reply`.
    void loginAccepted(const LoginFlow::Boxes& boxes, const std::string& reply = "ok 0a0bc0ff\n") {
        // The order is the protocol's: the login line goes out once the connection is made, and
        // only then can a reply be matched to it. The reply need not be an accepting one; the
        // refusal test passes "0" here.
        flow->Login(boxes);
        net.transport.connect();
        net.transport.receive(reply);
    }

    // Gives an empty optional when the flow has nothing to fill in, as the callback is then not
    // called. The callback writes to a local, so use this only while the keychain answers at once,
    // not with keychain.deferred set.
    std::optional<LoginFlow::Boxes> prefilled() {
        std::optional<LoginFlow::Boxes> boxes;
        flow->prefill([&](const LoginFlow::Boxes& b) { boxes = b; });
        return boxes;
    }

    zarn::testing::FakeSettings memory;
    zarn::app::ClientSettings settings;
    zarn::testing::FakeKeychain keychain;
    zarn::lobby::KeychainSecretStore secrets;
    zarn::testing::FakePrompts prompts;
    zarn::testing::RecordingHandler handler;
    zarn::testing::LobbyNet net{handler};
    zarn::lobby::StartToken token{};  // the session's, which the flow writes
    // Declared after the settings, secrets, prompts, channel and token it is built on, so it is
    // destroyed before them.
    std::unique_ptr<LoginFlow> flow;

    // Holds the last value given to setControlsEnabled. It starts true, so a login refused before
    // any connection must leave it true or restore it.
    bool controlsEnabled = true;
    bool remember = true;
    std::vector<std::string> loggedInAs;
};

// The fixture is a class of its own so that the restart test can build two of them, one after the
// other, inside a single test.
class LoginFlowTest : public ::testing::Test, public LoginFixture {};

TEST_F(LoginFlowTest, SendsTheNormalizedNameAndTheDigestOfTheNormalizedPassword) {
    // The name is ÇAĞRI in a single-byte Turkish encoding: octal 307 is Ç and 0xD0 is Ğ.
    // Normalizing lowers the letters and replaces the Turkish ones with plain ones, which gives
    // "cagri".
    const LoginFlow::Boxes cleaned = flow->Login({"\307A\xD0RI", "PAROLA"});
    EXPECT_EQ(cleaned, (LoginFlow::Boxes{"cagri", "parola"}));
    EXPECT_FALSE(controlsEnabled);
    // The settings are empty here, so localhost and 27 are the defaults.
    EXPECT_EQ(net.transport.host, "localhost");
    EXPECT_EQ(net.transport.port, 27);
    // Login only opens the connection. The line has to wait for connected(), which the transport's
    // connect() below sets off.
    EXPECT_TRUE(net.transport.written.empty());

    net.transport.connect();
    EXPECT_EQ(net.transport.takeWritten(), "a cagri " + kParolaDigest + "\n");
    EXPECT_EQ(net.channel.pendingReplyLetter(), 0);  // the login line is not paced

    net.transport.receive("ok 0a0bc0ff\n");
    EXPECT_TRUE(controlsEnabled);
    EXPECT_EQ(loggedInAs, std::vector<std::string>{"cagri"});
    // Each pair of hex digits in the reply fills one byte, in order: 0a, 0b, c0, ff.
    EXPECT_EQ(token, (std::array<std::uint8_t, 4>{0x0a, 0x0b, 0xc0, 0xff}));
    EXPECT_TRUE(prompts.messages.empty());
    // Remembered: the name as a setting, the digest in the keychain and not in the file.
    EXPECT_EQ(memory.values.at(std::string(keys::kUserName)), "cagri");
    EXPECT_EQ(keychain.stored, kParolaDigest);
    EXPECT_FALSE(memory.values.contains(std::string(keys::kPasswordDigest)));
}

TEST_F(LoginFlowTest, TheServerHostAndPortComeFromTheSettings) {
    // Set after the flow was built, so the test also requires that Login reads the host and port
    // at each attempt and not once at construction.
    memory.values[std::string(keys::kServerHost)] = "okey.example";
    memory.values[std::string(keys::kServerPort)] = "2727";
    flow->Login({"ali", "parola"});
    EXPECT_EQ(net.transport.host, "okey.example");
    EXPECT_EQ(net.transport.port, 2727);
}

TEST_F(LoginFlowTest, AnEmptyNamePassesAndLeavesTwoBlanks) {
    // An empty password is hashed like any other, so a digest still follows the two blanks. The
    // placeholder without a stored digest is different: there the digest field itself is empty.
    flow->Login({"", ""});
    net.transport.connect();
    EXPECT_EQ(net.transport.written, "a  " + zarn::lobby::PasswordDigest("") + "\n");
}

TEST_F(LoginFlowTest, RefusedCharactersStopBeforeAnyConnection) {
    struct Case {
        LoginFlow::Boxes typed;
        LoginFlow::Boxes shown;
        const char* message;
    };
    for (const Case& c : {
             Case{{"Ali Veli", "x"}, {"ali veli", "x"}, "Kullanıcı adı geçersiz karakterler içeriyor!"},
             Case{{"ali", "a b"}, {"ali", "a b"}, "Parola geçersiz karakterler içeriyor!"},
             Case{{"ali", "Par.ola"}, {"ali", "par.ola"}, "Parola geçersiz karakterler içeriyor!"},
             // The name is checked first.
             Case{{"a.", "b."}, {"a.", "b."}, "Kullanıcı adı geçersiz karakterler içeriyor!"},
         }) {
        // One flow serves all the cases, so the messages of the case before must go. The count of
        // opens is not reset and has to stay 0 throughout.
        prompts.messages.clear();
        // The normalized text comes back even when it is refused: "Ali Veli" returns as "ali
        // veli", so the boxes can show what was checked.
        EXPECT_EQ(flow->Login(c.typed), c.shown);
        EXPECT_EQ(prompts.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(net.transport.opens, 0);
        EXPECT_TRUE(controlsEnabled);
    }
}

TEST_F(LoginFlowTest, ARefusedLoginClosesTheConnectionAndRemembersNothing) {
    loginAccepted({"ali", "parola"}, "0\n");
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Kullanıcı adı ve/veya parola yanlış!"});
    EXPECT_EQ(net.channel.state(), zarn::net::Channel::State::Closed);
    EXPECT_EQ(net.transport.closes, 1);
    EXPECT_TRUE(loggedInAs.empty());
    EXPECT_TRUE(controlsEnabled);
    // The remember tick is on in this test, so the empty store shows that remembering waits for an
    // accepting reply.
    EXPECT_TRUE(memory.values.empty());
    EXPECT_EQ(keychain.writes, 0);
}

TEST_F(LoginFlowTest, StartTokenBytesWithoutAPairKeepTheirValues) {
    struct Case {
        const char* reply;
        std::array<std::uint8_t, 4> token;
    };
    for (const Case& c : {
             Case{"ok 0a0bc0ff\n", {0x0a, 0x0b, 0xc0, 0xff}},
             Case{"ok 0a 0B\n", {0x0a, 0x0b, 3, 4}},  // blanks between pairs are skipped
             Case{"ok 0a0\n", {0x0a, 2, 3, 4}},
             Case{"ok\n", {1, 2, 3, 4}},
             Case{"ok zz0a\n", {1, 2, 3, 4}},
         }) {
        // Distinct starting values show which bytes were written. With "ok 0a0", 0a fills the
        // first byte and the lone 0 is no pair, so 2, 3 and 4 stay. With "ok zz0a" reading stops
        // at zz; had it skipped on to 0a, a byte would have changed.
        token = {1, 2, 3, 4};
        // Each case starts from a closed channel, so that loginAccepted opens and connects anew.
        // On the first pass nothing is open yet.
        net.channel.close();
        loginAccepted({"ali", "parola"}, c.reply);
        EXPECT_EQ(token, c.token) << c.reply;
        EXPECT_EQ(loggedInAs.size(), 1u) << c.reply;
        loggedInAs.clear();
    }
}

TEST_F(LoginFlowTest, UntickedRememberStoresNothing) {
    remember = false;
    loginAccepted({"ali", "parola"});
    EXPECT_EQ(loggedInAs.size(), 1u);
    EXPECT_TRUE(memory.values.empty());
    EXPECT_EQ(keychain.writes, 0);
}

TEST_F(LoginFlowTest, GivingUpAfterTheWaitIsSilent) {
    flow->Login({"ali", "parola"});
    // The attempt was opened at clock zero, so setting the clock to the wait makes exactly that
    // much time pass. The limit is exceeded only one millisecond later.
    net.clock.now = zarn::net::Channel::kConnectWaitMs;
    net.channel.checkConnectTimeout();
    EXPECT_FALSE(controlsEnabled);  // exactly the limit still waits
    net.clock.now += 1;
    net.channel.checkConnectTimeout();
    EXPECT_TRUE(controlsEnabled);
    EXPECT_FALSE(flow->attemptRunning());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(net.channel.state(), zarn::net::Channel::State::Closed);
}

TEST_F(LoginFlowTest, AConnectionErrorEndsTheAttemptSoTheNextOneSendsOneLine) {
    flow->Login({"ali", "parola"});
    net.transport.fail();
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Bağlantı hatası oluştu!"});
    EXPECT_TRUE(controlsEnabled);
    EXPECT_FALSE(flow->attemptRunning());

    flow->Login({"ali", "parola"});
    EXPECT_EQ(net.transport.opens, 2);
    net.transport.connect();
    net.transport.receive("ok 01020304\n");
    // written was not emptied between the attempts, so equality with a single line shows that the
    // failed attempt left nothing behind to be sent on the second connection.
    EXPECT_EQ(net.transport.written, "a ali " + kParolaDigest + "\n");
    EXPECT_EQ(loggedInAs.size(), 1u);
}

TEST_F(LoginFlowTest, ASecondAttemptWhileOneRunsOnlyCleansTheBoxes) {
    flow->Login({"ali", "parola"});
    // 0xDD is İ in the same encoding, so the box is cleaned to "veli". This call comes while
    // connecting and the next one while the reply is awaited; neither may open a connection or
    // replace ali's line.
    EXPECT_EQ(flow->Login({"VEL\xDD", "x"}), (LoginFlow::Boxes{"veli", "x"}));
    net.transport.connect();
    EXPECT_EQ(flow->Login({"veli", "x"}), (LoginFlow::Boxes{"veli", "x"}));
    EXPECT_EQ(net.transport.opens, 1);
    EXPECT_EQ(net.transport.written, "a ali " + kParolaDigest + "\n");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(LoginFlowTest, TheConnectionClosingWhileTheReplyIsAwaitedEndsTheAttempt) {
    flow->Login({"ali", "parola"});
    net.transport.connect();
    net.transport.peerClose();
    // If the attempt did not end here, attemptRunning() would stay true and every later Login
    // would only clean the boxes.
    EXPECT_TRUE(controlsEnabled);
    EXPECT_FALSE(flow->attemptRunning());
    EXPECT_TRUE(loggedInAs.empty());
}

TEST_F(LoginFlowTest, ARememberedLoginIsPrefilledAndUsesTheStoredDigestWithoutWriting) {
    memory.values[std::string(keys::kUserName)] = "ali";
    keychain.stored = kParolaDigest;
    const auto boxes = prefilled();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(*boxes, (LoginFlow::Boxes{"ali", kPlaceholder}));

    // The boxes go back in exactly as prefilled. The placeholder has to pass the character check
    // and must not be hashed, and since the keychain already holds this digest, nothing is written
    // again.
    loginAccepted(*boxes);
    EXPECT_EQ(net.transport.written, "a ali " + kParolaDigest + "\n");
    EXPECT_EQ(loggedInAs.size(), 1u);
    EXPECT_EQ(keychain.writes, 0);
}

TEST_F(LoginFlowTest, PrefillNeedsANameOfThreeCharactersAndADigest) {
    memory.values[std::string(keys::kUserName)] = "al";
    keychain.stored = kParolaDigest;
    EXPECT_FALSE(prefilled());
    memory.values[std::string(keys::kUserName)] = "ali";
    keychain.stored.reset();
    EXPECT_FALSE(prefilled());
    // A digest that is present but empty counts as none, just like a missing one.
    keychain.stored = "";
    EXPECT_FALSE(prefilled());
}

TEST_F(LoginFlowTest, ThePlaceholderWithoutAStoredDigestSendsAnEmptyOne) {
    flow->Login({"ali", kPlaceholder});
    net.transport.connect();
    // The attempt is not stopped locally. The blank after the name stays, and the digest field
    // after it is empty.
    EXPECT_EQ(net.transport.written, "a ali \n");
}

TEST_F(LoginFlowTest, AStoredDigestThatCannotTravelCountsAsNone) {
    // Sent as it stands, the blank would split the field and the newline would end the line early,
    // with "l 11" following as a line of its own. The whole value is dropped rather than cleaned.
    keychain.stored = "ab cd\nl 11";
    flow->Login({"ali", kPlaceholder});
    net.transport.connect();
    EXPECT_EQ(net.transport.written, "a ali \n");
}

TEST_F(LoginFlowTest, TheLineWaitsForALateKeychainAnswer) {
    keychain.stored = kParolaDigest;
    keychain.deferred = true;
    flow->Login({"ali", kPlaceholder});
    net.transport.connect();
    // The line needs both the connection and the digest. Here the connection comes first, so
    // connected() alone must send nothing and the keychain's answer sends it.
    EXPECT_TRUE(net.transport.written.empty());
    keychain.answerAll();
    EXPECT_EQ(net.transport.written, "a ali " + kParolaDigest + "\n");
}

TEST_F(LoginFlowTest, ALateKeychainAnswerOfAnEndedAttemptIsDropped) {
    keychain.stored = kParolaDigest;
    keychain.deferred = true;
    flow->Login({"ali", kPlaceholder});
    net.transport.fail();
    // The answer arrives after the failure has ended the attempt. It must neither send a line nor
    // set the attempt running again.
    keychain.answerAll();
    EXPECT_FALSE(flow->attemptRunning());
    EXPECT_TRUE(net.transport.written.empty());
}

TEST_F(LoginFlowTest, ForgettingRemovesNameDigestAndCharacter) {
    memory.values[std::string(keys::kUserName)] = "ali";
    memory.values[std::string(keys::kCharacter)] = "7";
    // The digest is in the file and in the keychain at once. Both must go, because a copy left in
    // the file would be read as soon as the keychain has none.
    memory.values[std::string(keys::kPasswordDigest)] = kParolaDigest;
    memory.values[std::string(keys::kServerHost)] = "okey.example";
    keychain.stored = kParolaDigest;
    flow->forgetRememberedLogin();
    EXPECT_EQ(memory.values.size(), 1u);  // only the server host is left
    EXPECT_FALSE(keychain.stored);
    EXPECT_FALSE(prefilled());
}

// The whole round trip on a real settings file, as after a restart of the program.
class RememberedLoginFile : public ::testing::TestWithParam<bool> {
protected:
    // Deleted with its content when the test ends. The stores in the test all open the same path,
    // which is how the second session sees what the first one saved.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("profile.ini")); }
};

TEST_P(RememberedLoginFile, SurvivesARestartAndGoesWhenForgotten) {
    const bool keychainAnswers = GetParam();
    // The fake keychain dies with its fixture, so its content is carried over by hand, while the
    // settings file persists by itself.
    std::optional<std::string> keychainContent;
    {
        // The block ends the first session before the file is read: the fixture is destroyed
        // first, then the store it refers to.
        zarn::platform::QtSettingsStore store(path());
        LoginFixture first(&store);
        // Must be set before the login, since the accepted login is what writes the digest.
        first.keychain.available = keychainAnswers;
        first.loginAccepted({"Ali", "Parola"});
        ASSERT_EQ(first.loggedInAs.size(), 1u);
        keychainContent = first.keychain.stored;
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The name was typed as "Ali"; the file holds its normalized form under the key i.
    EXPECT_TRUE(content.contains("i=ali"));
    // The digest is in the keychain when one answers, and otherwise in the file, which only its
    // owner may read.
    EXPECT_EQ(content.contains(QByteArray::fromStdString(kParolaDigest)), !keychainAnswers);
    EXPECT_EQ(keychainContent.has_value(), keychainAnswers);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    zarn::platform::QtSettingsStore store(path());
    LoginFixture second(&store);
    second.keychain.available = keychainAnswers;
    second.keychain.stored = keychainContent;
    const auto boxes = second.prefilled();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(*boxes, (LoginFlow::Boxes{"ali", kPlaceholder}));
    second.loginAccepted(*boxes);
    // The same line is expected whether the digest came back from the keychain or from the file.
    EXPECT_EQ(second.net.transport.written, "a ali " + kParolaDigest + "\n");

    second.flow->forgetRememberedLogin();
    EXPECT_FALSE(second.prefilled());
    EXPECT_FALSE(second.keychain.stored);
    zarn::platform::QtSettingsStore reread(path());
    for (const auto key : {keys::kUserName, keys::kPasswordDigest, keys::kCharacter}) {
        EXPECT_FALSE(reread.text(key)) << key;
    }
}

// Runs the test twice: with false the digest has to live in the file, with true in the keychain.
INSTANTIATE_TEST_SUITE_P(KeychainAnswersOrNot, RememberedLoginFile, ::testing::Bool());

}  // namespace
