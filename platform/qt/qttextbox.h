// The text box interface over a QPlainTextEdit. The box's text is seen as CP932 bytes with CR LF between
// typed lines; the line queries report the lines as the widget displays them, soft wraps included, with
// offsets and lengths in bytes of that text.
#pragma once

#include "platform/core/textbox.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QRawFont>

#include <vector>

namespace kb {

class QtTextBox final : public TextBox {
  public:
    // Sets the widget up for the card: no vertical scroll bar (a bar that comes and goes would change the
    // width the lines wrap at; a caller that wants one sets Qt::ScrollBarAlwaysOn, which is as stable),
    // and long words broken anywhere, as an edit control does. The widget stays owned by its parent.
    QtTextBox(QPlainTextEdit* edit, QString tag);

    QByteArray text() const override;
    // CR LF, a lone LF and a lone CR each start a new line.
    void setText(const QByteArray& text) override;

    int lineCount() const override;
    int lineStart(int line) const override;
    int lineLength(int offset) const override;
    int lineOfOffset(int offset) const override;

    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override;
    void replaceSelection(const QByteArray& text) override;

    int textWidth(const QByteArray& text) const override;
    int boxWidth() const override;
    FontSpec font() const override;
    void setFont(const FontSpec& font) override;

    bool hasFocus() const override { return edit_->hasFocus(); }
    void setFocus() override { edit_->setFocus(); }
    QString tag() const override { return tag_; }

    QPlainTextEdit* widget() const { return edit_; }

    // text as this box would hold it after setText, its lines (those it shows, wrapped at its width in
    // its font) joined by CR LF: the lines are learnt without touching the box.
    QByteArray wrapped(const QByteArray& text) const;

    // Byte offset in text() of a document position, and the document position of a byte offset (an
    // offset inside a double-byte character or a line end goes to the character's start or the end of
    // the line).
    int byteOfPosition(int position) const;
    int positionOfByte(int byte) const;

  private:
    // One block (typed line) of the document as bytes, with the byte offset of every character start.
    struct Block {
        int position = 0;   // document position of the block's first character
        int byteStart = 0;  // offset of the block's first byte in text()
        QString text;
        QByteArray bytes;
        std::vector<int> chars, charBytes;  // character starts in the block, and their byte offsets
    };
    struct Line {
        int start, length;
    };
    // Gives a widget never shown (or resized while hidden) the sizes it would have on the screen.
    void layOutHidden() const;
    const std::vector<Block>& blocks() const;
    // The block of text (no line ends) at document position position, its bytes from byteStart.
    static Block blockOf(QString text, int position, int byteStart);
    // Whether the text is sure to lie on one line of the width in the font, told without laying it out.
    bool surelyOneLine(const QString& text, const QFont& font, qreal width) const;
    std::vector<Line> lines() const;
    int lineIndex(const std::vector<Line>& all, int offset) const;

    QPlainTextEdit* edit_;
    QString tag_;
    // The byte view of the document, rebuilt when its raw text is no longer the one it was made from
    // (compared, rather than told by a signal, so no slot that runs first can see a stale view).
    mutable QString raw_;
    mutable std::vector<Block> blocks_;
    mutable QByteArray text_;
    // The font surelyOneLine measured last, and its face.
    struct Widest {
        QFont font;
        QRawFont raw;
    };
    mutable Widest widest_;
};

}  // namespace kb
