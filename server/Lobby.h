#pragma once
// The lobby: logging in (the password check handed to PasswordWork within the LoginThrottle's
// bounds, the start token), the table list, entering and creating tables, standing up and sitting
// down; and the directory of tables it creates (TableSession), by name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/Commands.h"
#include "server/Connections.h"
#include "server/EngineContext.h"
#include "server/LoginThrottle.h"
#include "server/Passwords.h"
#include "server/Roster.h"
#include "server/TableSession.h"

namespace zarn::server {

class Lobby final : public TableDirectory {
public:
    /// `drop` ends a connection (closing its socket when asked), as the engine does.
    using Drop = std::function<void(ConnId, bool closeSocket)>;
    Lobby(EngineContext& context, Connections& connections, Roster& roster, PasswordWork& passwords,
          Drop drop);

    // Logging in.
    /// "a name digest" before logging in. The password check runs elsewhere; when PasswordWork
    /// answered at once, its ticket and result come back to be handed to passwordChecked.
    std::optional<std::pair<std::uint64_t, PasswordResult>> login(Connection& c, const cmd::Login& login);
    /// A login refused: "0"; too many refusals end the connection.
    void refuseLogin(Connection& c);
    /// A password check finished: the login completes or is refused. Returns the connection whose
    /// login it was, when that connection still waits for it.
    std::optional<ConnId> passwordChecked(std::uint64_t ticket, const PasswordResult& result);
    int passwordJobsInFlight() const { return throttle_.jobsInFlight(); }
    /// The account logged in again (here or on another node): its connection `old` ends with "z 1".
    void endOtherLogin(ConnId old);

    // The person's lobby commands.
    void listTables(PersonPlayer& person, const cmd::ListTables& list);
    void enterTable(PersonPlayer& person, const cmd::EnterTable& enter);
    void standUp(PersonPlayer& person);
    void sitDown(PersonPlayer& person, const cmd::Start& start);

    // The tables.
    TableSession* findTable(const std::string& name) override;
    const TableSession* findTable(const std::string& name) const;
    void closeTable(TableSession& table) override;
    const std::map<std::string, std::unique_ptr<TableSession>>& tables() const { return tables_; }
    /// Tables closed during the engine call are destroyed at its end.
    void forgetClosedTables() { closedTables_.clear(); }

private:
    void completeLogin(Connection& c, const Account& account);

    EngineContext& context_;
    Connections& connections_;
    Roster& roster_;
    PasswordWork& passwords_;
    Drop drop_;
    LoginThrottle throttle_;
    std::unordered_map<std::uint64_t, ConnId> tickets_;
    std::uint64_t nextTicket_ = 1;
    std::map<std::string, std::unique_ptr<TableSession>> tables_;
    std::vector<std::unique_ptr<TableSession>> closedTables_;
};

}  // namespace zarn::server
