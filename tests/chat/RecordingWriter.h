#pragma once
// A transcript view that records what it is told, one string per call:
// "P:style:text" a text item starting a paragraph, "T:style:text" one continuing it,
// "I:n" a picture, "B" a separator line, "F" formatTail, "C" clear.

#include <string>
#include <utility>
#include <vector>

#include "chat/TranscriptWriter.h"

namespace zarn::testing {

class RecordingWriter final : public chat::TranscriptWriter {
public:
    void addText(std::string_view text, int style, bool newParagraph) override {
        calls.push_back((newParagraph ? "P:" : "T:") + std::to_string(style) + ":" + std::string(text));
    }
    void addPicture(int picture) override { calls.push_back("I:" + std::to_string(picture)); }
    void addBreak() override { calls.emplace_back("B"); }
    void formatTail() override { calls.emplace_back("F"); }
    void clear() override { calls.emplace_back("C"); }

    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

}  // namespace zarn::testing
