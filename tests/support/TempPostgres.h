#pragma once
// A throw-away PostgreSQL 15 cluster for tests, made from Debian's server binaries
// (/usr/lib/postgresql/15/bin) in a temporary folder of its own.
//
// It listens on 127.0.0.1 only, on a free port, with no unix socket. One role (`role()`, the
// cluster's owner) logs in with scram-sha-256; its random password is written only to a file in
// PGPASSFILE format (`passwordFile()`), never on a command line: point PGPASSFILE at it and connect
// with `uri()`, which carries no password. Run as root (as CI does), the cluster's programs run as
// the unprivileged `postgres` user through `runuser`, since PostgreSQL refuses to run as root.
//
// Every wait is bounded (about 30 seconds); the destructor stops the cluster and removes the folder.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zarn::testing {

class TempPostgres {
public:
    TempPostgres() = default;
    ~TempPostgres();
    TempPostgres(const TempPostgres&) = delete;
    TempPostgres& operator=(const TempPostgres&) = delete;

    /// Makes the cluster the first time, then starts it and waits until it accepts connections.
    /// Started again after `stop()`, it serves the same data on the same port. False with
    /// `error()` set when it cannot (the binaries missing, initdb or the server failing).
    bool start();
    /// Shuts the server down (fast: open sessions are ended) and waits until it is gone.
    bool stop();
    bool running() const { return running_; }
    const std::string& error() const { return error_; }

    /// A database owned by `role()`; `name` is letters, digits and underscores.
    bool createDatabase(const std::string& name);
    /// postgresql://ROLE@127.0.0.1:PORT/DATABASE, without a password.
    std::string uri(const std::string& database = "postgres") const;
    /// The role's password in PGPASSFILE format (host:port:database:role:password).
    const std::string& passwordFile() const { return passwordFile_; }
    const std::string& role() const { return role_; }
    int port() const { return port_; }

    /// Where the binaries are looked for: $ZARN_PG_BINDIR, else Debian's PostgreSQL 15.
    static std::string binDir();

private:
    bool makeCluster();
    bool startServer();
    bool configure(const std::string& settings);
    /// Runs one of the cluster's programs (as `postgres` when this process is root) in the cluster
    /// folder, its output appended to the commands' log; false after `timeoutSeconds`.
    bool runTool(const std::string& tool, const std::vector<std::string>& arguments, int timeoutSeconds);
    bool fail(const std::string& what);

    std::string folder_;   // the temporary folder: the password file, the logs, cluster/
    std::string cluster_;  // folder_/cluster, owned by the user the server runs as
    std::string data_;     // cluster_/data
    std::string passwordFile_;
    std::string role_ = "zarn_test";
    std::string error_;
    int port_ = 0;
    bool running_ = false;
    bool asPostgresUser_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace zarn::testing
