#pragma once
// The server reads the client's commands and writes its lines with the one codec both ends share
// (net/ClientCommands.h, net/Protocol.h); these are the names the engine uses for them.

#include "net/ClientCommands.h"
#include "net/Protocol.h"

namespace zarn::server {

namespace cmd = net::cmd;
using Command = net::ClientCommand;
using net::isValidDigest;
using net::isValidName;
using net::parseCommand;
/// The lines the server writes, without their line feed.
namespace line = net::serverline;

}  // namespace zarn::server
