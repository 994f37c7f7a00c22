/*
 * Runs a private PostgreSQL server for a test by driving initdb, pg_ctl and pg_isready as child
 * processes. The first successful start() makes the cluster, picks a port and appends it to the
 * configuration; later starts reuse both. stop() leaves the data in place, and the destructor
 * deletes it with the folder. A step that fails returns false with its reason in `error_`, which
 * the callers pass on. createDatabase() and uri() use the port, so they need a successful start()
 * first.
 */
#include "support/TempPostgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace zarn::testing {

namespace {

constexpr int kWaitSeconds = 30;

// A port on 127.0.0.1 that nothing listens on now (the system's choice for port 0).
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // getsockname() reads back the port that bind() had the system pick; if either fails, the
    // result stays 0. Closing the socket gives the port up again, so nothing reserves it for the
    // server.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Gives 32 hex digits of 4 bits each, 128 bits in all. Hex digits also need no escaping in the
// password file, where ':' and '\' have a meaning.
std::string randomPassword() {
    std::random_device device;
    std::string password;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        password.push_back(kHex[device() % 16]);
    }
    return password;
}

// Writes a file only its owner may read (the password files).
bool writePrivateFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // A short write counts as a failure. close() stands first in the next line so that it runs in
    // either case, and its own error counts too.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

// Gives at most the last `bytes` bytes, marked with an ellipsis when something was cut: of a
// 5000-byte log and a limit of 2000, the text from offset 3000 on. A file that cannot be opened
// gives an empty string, so error messages can use it without a check.
std::string tail(const std::string& path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > bytes ? "…" + all.substr(all.size() - bytes) : all;
}

// A value in a libpq keyword=value string, quoted.
std::string conninfoValue(const std::string& value) {
    std::string out = "'";
    for (const char c : value) {
        // Inside the quotes libpq takes a backslash as an escape, so a'b becomes 'a\'b'.
        if (c == '\'' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out + "'";
}

}  // namespace

std::string TempPostgres::binDir() {
    const char* dir = std::getenv("ZARN_PG_BINDIR");
    // A variable that is set but empty counts as unset.
    return dir != nullptr && *dir != '\0' ? dir : "/usr/lib/postgresql/15/bin";
}

TempPostgres::~TempPostgres() {
    // The server must be gone before its folder is deleted, as it still writes there.
    if (running_) {
        stop();
    }
    if (!folder_.empty()) {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// Always returns false, so that a caller can record the reason and leave in one statement.
bool TempPostgres::fail(const std::string& what) {
    error_ = what;
    return false;
}

bool TempPostgres::runTool(const std::string& tool, const std::vector<std::string>& arguments,
                           int timeoutSeconds) {
    std::vector<std::string> words;
    if (asPostgresUser_) {
        // The "--" ends runuser's own options; what follows, such as "-D", goes to the tool.
        words = {access("/usr/sbin/runuser", X_OK) == 0 ? "/usr/sbin/runuser" : "/sbin/runuser", "-u",
                 "postgres", "--"};
    }
    words.push_back(binDir() + '/' + tool);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of `words`, so `words` must not change from here on. execv()
    // needs the closing null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string log = folder_ + "/commands.log";
    // The child moves here because the postgres user can enter this folder, which need not hold
    // for the directory the test runs in.
    const std::string workDir = cluster_;

    // Everything the child needs is ready before fork(): between fork and exec it only calls
    // async-signal-safe functions.
    const pid_t child = ::fork();
    if (child < 0) {
        return fail("fork failed: " + std::string(std::strerror(errno)));
    }
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        // Opened before runuser changes the user: the tool inherits the open descriptor and needs
        // no right to create files in the outer folder.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // A failed setup ends with 126 and a failed exec with 127, as in a shell, and the parent
        // sees either as a failed tool. _exit() skips the exit handlers and buffered output copied
        // from the test process.
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
            ::chdir(workDir.c_str()) != 0) {
            ::_exit(126);
        }
        ::close(in);
        ::close(out);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG makes this a poll, so that the deadline can be checked between rounds; 0 means
        // the child is still running.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            return fail(tool + ": waitpid failed");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return fail(tool + " did not finish within " + std::to_string(timeoutSeconds) + " s:\n" +
                        tail(log, 2000));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit code and counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail(tool + " failed:\n" + tail(log, 2000));
    }
    return true;
}

bool TempPostgres::makeCluster() {
    const std::string bin = binDir();
    if (::access((bin + "/initdb").c_str(), X_OK) != 0 || ::access((bin + "/pg_ctl").c_str(), X_OK) != 0) {
        return fail("the PostgreSQL 15 server programs are missing from " + bin +
                    " (Debian package postgresql-15; scripts/setup.sh installs it)");
    }
    asPostgresUser_ = ::geteuid() == 0;
    if (asPostgresUser_) {
        // PostgreSQL refuses to run as root: the cluster belongs to Debian's `postgres` user.
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr) {
            return fail(
                "running as root, the test cluster needs the user postgres (made by Debian's postgresql)");
        }
        // Copied out at once, since getpwnam() returns static storage that a later call may
        // overwrite.
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }
    std::error_code noTemp;
    std::string pattern = (std::filesystem::temp_directory_path(noTemp) / "zarn-pg.XXXXXX").string();
    // mkdtemp() replaces the X's in place, so `pattern` holds the real name afterwards. `folder_`
    // is set only then, because the destructor deletes whatever it names.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    folder_ = pattern;
    cluster_ = folder_ + "/cluster";
    data_ = cluster_ + "/data";
    // The postgres user may pass through the folder (not list it) to its own cluster folder.
    if ((asPostgresUser_ && ::chmod(folder_.c_str(), 0711) != 0) || ::mkdir(cluster_.c_str(), 0700) != 0 ||
        (asPostgresUser_ && ::chown(cluster_.c_str(), uid_, gid_) != 0)) {
        return fail("cannot prepare " + cluster_ + ": " + std::strerror(errno));
    }

    // initdb reads the role's password from a file that only the server's user can read, removed
    // once the cluster is made.
    const std::string password = randomPassword();
    const std::string initPassword = cluster_ + "/initdb-password";
    if (!writePrivateFile(initPassword, password + '\n') ||
        (asPostgresUser_ && ::chown(initPassword.c_str(), uid_, gid_) != 0)) {
        return fail("cannot write " + initPassword);
    }
    const bool made = runTool("initdb",
                              {"-D", data_, "-U", role_, "--pwfile=" + initPassword, "--auth=scram-sha-256",
                               "-E", "UTF8", "--locale=C", "--no-sync"},
                              120);
    // Removed before the result is looked at, so the password file goes even when initdb failed.
    std::filesystem::remove(initPassword);
    if (!made) {
        return false;
    }
    if (!configure("\n# A throw-away test cluster: loopback only, no unix socket, no durability.\n"
                   "listen_addresses = '127.0.0.1'\n"
                   "unix_socket_directories = ''\n"
                   "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                   "max_connections = 40\nshared_buffers = 16MB\n")) {
        return false;
    }
    // Any port: the port is chosen (and may be chosen again) when the server first starts.
    passwordFile_ = folder_ + "/pgpass";
    const std::string line = ":*:*:" + role_ + ':' + password + '\n';
    if (!writePrivateFile(passwordFile_, "127.0.0.1" + line + "localhost" + line)) {
        return fail("cannot write " + passwordFile_);
    }
    return true;
}

bool TempPostgres::configure(const std::string& settings) {
    // Appended: a later line wins over an earlier one in postgresql.conf.
    std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
    conf << settings;
    // Closing flushes the buffered text, so the state tested next also covers a write that fails
    // only then.
    conf.close();
    return conf ? true : fail("cannot write " + data_ + "/postgresql.conf");
}

bool TempPostgres::startServer() {
    // pg_ctl gives up by itself after 30 seconds and runTool() after 40, which leaves pg_ctl time
    // to report the failure before it would be killed.
    if (!runTool(
            "pg_ctl",
            {"start", "-D", data_, "-l", cluster_ + "/server.log", "-w", "-t", std::to_string(kWaitSeconds)},
            kWaitSeconds + 10)) {
        // Added to what runTool() stored, because the server writes its own reasons to this log
        // and not to the tool's output.
        error_ += "\nserver log:\n" + tail(cluster_ + "/server.log", 2000);
        return false;
    }
    // Set before the check below, since stop() does nothing while this is false.
    running_ = true;
    // pg_ctl has seen the server ready; pg_isready confirms that it answers on its TCP port.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (!runTool("pg_isready", {"-q", "-h", "127.0.0.1", "-p", std::to_string(port_), "-t", "2"}, 10)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Stopped first: a failing stop() stores its own error, which the message below then
            // replaces with the actual cause.
            stop();
            return fail("the server does not answer on 127.0.0.1:" + std::to_string(port_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Failed rounds of pg_isready, or an earlier try on another port, may have left a text here.
    error_.clear();
    return true;
}

bool TempPostgres::start() {
    if (running_) {
        return true;
    }
    if (port_ != 0) {
        return startServer();  // the same port again, so that URIs handed out stay right
    }
    if (folder_.empty() && !makeCluster()) {
        return false;
    }
    // The free port may be taken by someone else before the server binds it: then another one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each try appends another port line: after tries with 40001 and 40002 the file holds
        // both, and the server takes 40002.
        port_ = freePort();
        if (configure("port = " + std::to_string(port_) + '\n') && startServer()) {
            return true;
        }
    }
    // Back to 0, or the next start() would take the failed number for a port already in use by
    // handed-out URIs.
    port_ = 0;
    return false;
}

bool TempPostgres::stop() {
    if (!running_) {
        return true;
    }
    // Cleared before the attempt, so a second stop(), such as the destructor's, does not try again
    // whatever the outcome.
    running_ = false;
    if (runTool("pg_ctl", {"stop", "-D", data_, "-m", "fast", "-w", "-t", std::to_string(kWaitSeconds)},
                kWaitSeconds + 10)) {
        return true;
    }
    // The server did not stop in time: end it at once (the test's data is thrown away anyway).
    std::ifstream pidFile(data_ + "/postmaster.pid");
    pid_t pid = 0;
    // The first line of postmaster.pid is the server's process id. The test for a positive number
    // matters, since kill() with 0 or a negative one addresses a whole group of processes.
    if (pidFile >> pid && pid > 0) {
        ::kill(pid, SIGQUIT);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Signal 0 sends nothing and only tells whether the process exists. The server is not a
        // direct child of this process, so waitpid() cannot wait for it.
        while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // False even when the process has ended by now: the orderly shutdown failed, and `error_`
    // holds what runTool() reported.
    return false;
}

bool TempPostgres::createDatabase(const std::string& name) {
    // These characters can stand in a URI as they are, so uri() need not escape the name. "My-db"
    // is refused for its capital and its hyphen.
    if (name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
        return fail("not a database name for a test: " + name);
    }
    try {
        pqxx::connection connection(
            "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + role_ +
            " dbname=postgres connect_timeout=10 passfile=" + conninfoValue(passwordFile_));
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, so the statement runs
        // without one.
        pqxx::nontransaction work(connection);
        work.exec("CREATE DATABASE " + work.quote_name(name));
        return true;
    } catch (const std::exception& e) {
        return fail("cannot create the database " + name + ": " + e.what());
    }
}

std::string TempPostgres::uri(const std::string& database) const {
    return "postgresql://" + role_ + "@127.0.0.1:" + std::to_string(port_) + '/' + database;
}

}  // namespace zarn::testing
