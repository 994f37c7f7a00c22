/*
 * Keeps the course of a game's hands for display. dealt opens a hand and stores its points and
 * indicator, finished words the ending, and scored or centreRanOut closes it.
 */
#include "table/HandLog.h"

namespace zarn::table {

std::string finishText(const std::string& name, const net::Rack& rack, int slot, net::WireTile indicator) {
    const FinishResult result = EvaluateFinish(rack, indicator, slot, false);
    // A slot outside the rack gives no tile, so the indicator comparison below is skipped.
    const auto& tile = slot >= 0 && slot < TilePosition::kSlotCount ? rack[static_cast<std::size_t>(slot)]
                                                                    : std::optional<net::WireTile>{};
    std::string kind;
    if (tile && *tile == indicator) {
        kind = "göstergeyle";  // the tile put on the centre is the indicator's twin
    } else {
        kind = result.kind == FinishKind::Pairs ? "çift" : "normal";
    }
    if (result.finishedWithOkey) {
        kind += ", okey atarak";
    }
    return name + " eli bitirdi (" + kind + ").";
}

// endCount_ keeps running, so a view comparing counts is not misled by a new game.
void HandLog::newGame() {
    sheet_.clear();
    last_.reset();
    inHand_ = false;
}

void HandLog::dealt(const std::array<int, 4>& scores, net::WireTile indicator) {
    before_ = scores;
    indicator_ = indicator;
    inHand_ = true;
    how_.clear();
}

void HandLog::finished(const std::string& name, const net::Rack& rack, int slot) {
    how_ = finishText(name, rack, slot, indicator_);
}

const HandEnd& HandLog::centreRanOut(const std::array<std::string, 4>& names,
                                     const std::array<int, 4>& scores) {
    HandEnd end;
    // Only scored hands enter the sheet, so a replayed hand's number is used again: after two
    // scored hands this is 3, and so is the replay.
    end.number = static_cast<int>(sheet_.size()) + 1;
    end.how = "Masada taş kalmadı: el yeniden oynanacak.";
    end.names = names;
    end.before = before_;
    end.after = scores;
    last_ = end;
    ++endCount_;
    inHand_ = false;
    return *last_;
}

std::optional<HandEnd> HandLog::scored(const std::array<std::string, 4>& names,
                                       const std::array<int, 4>& after) {
    // Ignores points that arrive with no hand open, including a second score for the same hand.
    if (!inHand_) {
        return std::nullopt;
    }
    HandEnd end;
    end.number = static_cast<int>(sheet_.size()) + 1;
    // Empty when no finishing move was reported since the deal.
    end.how = how_.empty() ? std::string("El bitti.") : how_;
    end.names = names;
    end.before = before_;
    end.after = after;
    end.scored = true;
    sheet_.push_back(end);
    last_ = end;
    ++endCount_;
    inHand_ = false;
    return end;
}

}  // namespace zarn::table
