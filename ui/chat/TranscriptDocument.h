#pragma once
// The transcript's rich-text view: a QTextBrowser whose document is only ever appended to at the
// end, through one cursor kept there. Each chat line or notice is one edit block, so the layout
// works on the appended tail alone and a long transcript costs no more per line than a short one.

#include <QImage>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "chat/TranscriptWriter.h"

namespace zarn::chat {

class TranscriptDocument final : public TranscriptWriter {
public:
    /// `smileys`: the SmileySet, pictures 0..33 (a missing one shows as an empty 24 x 24 box).
    TranscriptDocument(QTextBrowser& view, std::vector<QImage> smileys);

    void addText(std::string_view text, int style, bool newParagraph) override;
    void addPicture(int picture) override;
    void addBreak() override;
    void formatTail() override;
    void clear() override;

    /// The text of the link item that `url` (from the view's anchorClicked) stands for,
    /// Windows-1254; nullopt for any other address.
    std::optional<std::string> linkText(const QUrl& url) const;

    /// The look of text style 0..5 (Arial at the sheet's size; see NoticeStyle).
    static QTextCharFormat styleFormat(int style);
    static constexpr int kPointSize = 10;
    static constexpr int kSmileySize = 24;

private:
    void beginItem(bool newParagraph);
    void registerPictures();

    QTextBrowser& view_;
    std::vector<QImage> smileys_;
    QTextCursor cursor_;
    bool editing_ = false;            // an edit block is open since the last formatTail
    bool empty_ = true;               // nothing added since the start or the last clear
    bool afterBreak_ = false;         // the last item was a separator line
    bool followEnd_ = true;           // keep the view at its end when its height grows later
    std::vector<std::string> links_;  // link texts, by the number in their address
};

}  // namespace zarn::chat
