#pragma once
// Lines the engine's parts share: the server's own notices, and the answer to a refused command.

#include <string>
#include <string_view>

namespace zarn::server {

class SeatPlayer;

/// The server's own notice: a chat line from "<Sistem>" (no user can have that name: names are
/// lower case), with the text as a dash line, which the transcript shows in its heading style.
std::string systemNotice(std::string_view utf8);

/// Answers a refused command with the line of its letter that only releases the client's pacing
/// (the table in docs/server.md, "Refused commands"); the answers to a, g, l, h and c are direct.
void refuse(SeatPlayer& player, char letter);

}  // namespace zarn::server
