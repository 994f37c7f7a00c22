// zarn-web-login HOST PORT NAME PASSWORD: logs in to a game server with the client's own code
// (tests/support/WireLogin.h) and prints the answer. Exit status 0 when the login was accepted,
// 1 when refused, 2 when no answer came. The browser tests use it after registering an account.
#include <QCoreApplication>

#include <cstdio>

#include "support/WireLogin.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: zarn-web-login HOST PORT NAME PASSWORD\n");
        return 2;
    }
    const std::optional<std::string> reply =
        zarn::testsupport::wireLogin(argv[1], static_cast<quint16>(std::atoi(argv[2])), argv[3], argv[4]);
    if (!reply) {
        std::printf("no answer\n");
        return 2;
    }
    std::printf("%s\n", reply->c_str());
    return reply->rfind("ok ", 0) == 0 ? 0 : 1;
}
