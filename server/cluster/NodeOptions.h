#pragma once
// A node's settings from the command line and the environment: the bus's address as a URL, and
// its password from a file or the environment. A password written into the URL is refused, so it
// never shows in the process list or a shell's history.

#include <QString>

#include <optional>
#include <string>

#include "server/cluster/RedisBus.h"

namespace zarn::server::cluster {

/// "redis://host:port" (the port defaults to 6379). The password is read from `passwordFile` when
/// given (its first line), else from ZARN_BUS_PASSWORD; none when neither is set.
std::optional<RedisBus::Settings> busSettings(const QString& url, const QString& passwordFile, QString* error);

/// 1 to 32 of A-Z a-z 0-9 - _: a node's name goes into the bus's channel and key names.
bool isValidNodeName(const std::string& name);

}  // namespace zarn::server::cluster
