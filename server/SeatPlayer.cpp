#include "server/SeatPlayer.h"

#include "server/Connections.h"
#include "server/Roster.h"

namespace zarn::server {

void PersonPlayer::deliver(const std::string& line) {
    connections_.push(id(), line);
}

void PersonPlayer::answer(const std::string& line) {
    if (Connection* c = connections_.find(id())) {
        connections_.answer(*c, line);
    }
}

void BotPlayer::deliver(const std::string& line) {
    const int before = brain_.refusals();
    brain_.onLine(line);
    roster_.countBotRefusals(brain_.refusals() - before);
    wake();
}

void BotPlayer::adopt(const BotBrain::Snapshot& snapshot) {
    brain_.adopt(snapshot);
    wake();
}

// The bot's next command comes after its thinking time, through the engine's command handling.
// Each answer wakes it again, so a bot that sent its draw sends its discard once the draw's answer
// is in. A bot refused again and again stops rather than loop.
void BotPlayer::wake() {
    if (scheduled_ || !brain_.wantsToAct() || brain_.refusals() > 20) {
        return;
    }
    scheduled_ = true;
    EngineContext& context = roster_.context();
    const ConnId self = id();
    Roster& roster = roster_;
    context.timers.schedule(context.thinkingTime(), [&roster, self] {
        auto* bot = dynamic_cast<BotPlayer*>(roster.find(self));
        if (bot == nullptr) {
            return;
        }
        bot->scheduled_ = false;
        if (const std::optional<std::string> command = bot->brain_.nextCommand()) {
            roster.play(*bot, *command);
        }
        if (auto* again = dynamic_cast<BotPlayer*>(roster.find(self))) {
            again->wake();
        }
    });
}

}  // namespace zarn::server
