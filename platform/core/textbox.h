// The multi-line text boxes the data code reads and fills, seen as an edit control sees them: the text
// as CP932 bytes with carriage return + line feed between typed lines, and the lines as the box displays
// them, soft wraps included, with offsets and lengths in bytes of that text.
#pragma once

#include <QByteArray>
#include <QString>

namespace kb {

struct FontSpec {
    QString family;
    double size = 10;
    bool bold = false;
    bool operator==(const FontSpec&) const = default;
};

class TextBox {
  public:
    virtual ~TextBox() = default;

    virtual QByteArray text() const = 0;
    virtual void setText(const QByteArray& text) = 0;

    // Displayed lines. lineStart gives the byte offset of line i, -1 once i is past the last line;
    // lineLength the byte length (without line end) of the displayed line that holds offset;
    // lineOfOffset the line holding offset (-1 = the caret's offset).
    virtual int lineCount() const = 0;
    virtual int lineStart(int line) const = 0;
    virtual int lineLength(int offset) const = 0;
    virtual int lineOfOffset(int offset) const = 0;
    QByteArray line(int i) const;

    // Selection in bytes; with nothing selected, start is the caret and length 0.
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual void setSelection(int start, int length) = 0;
    virtual void replaceSelection(const QByteArray& text) = 0;
    QByteArray selectedText() const { return text().mid(selectionStart(), selectionLength()); }

    // Measuring in the box's font: the width of a text and the width a line may take.
    virtual int textWidth(const QByteArray& text) const = 0;
    virtual int boxWidth() const = 0;
    virtual FontSpec font() const = 0;
    virtual void setFont(const FontSpec& font) = 0;

    virtual bool hasFocus() const = 0;
    virtual void setFocus() = 0;
    // The tag naming the field the box edits ("住所", "氏名", "コメント").
    virtual QString tag() const = 0;
};

// An in-memory box for tests and for code that needs no widget: a byte is one unit wide (a double-byte
// character two), and a displayed line breaks before the character that would pass the box width.
class PlainTextBox final : public TextBox {
  public:
    explicit PlainTextBox(int width = 1000, QString tag = {}) : width_(width), tag_(std::move(tag)) {}

    QByteArray text() const override { return text_; }
    void setText(const QByteArray& text) override;
    int lineCount() const override { return int(starts_.size()); }
    int lineStart(int line) const override;
    int lineLength(int offset) const override;
    int lineOfOffset(int offset) const override;
    int selectionStart() const override { return selStart_; }
    int selectionLength() const override { return selLength_; }
    void setSelection(int start, int length) override;
    void replaceSelection(const QByteArray& text) override;
    int textWidth(const QByteArray& text) const override { return int(text.size()); }
    int boxWidth() const override { return width_; }
    void setBoxWidth(int w) {
        width_ = w;
        relayout();
    }
    FontSpec font() const override { return font_; }
    void setFont(const FontSpec& f) override { font_ = f; }
    bool hasFocus() const override { return focus_; }
    void setFocus() override { focus_ = true; }
    void clearFocus() { focus_ = false; }
    QString tag() const override { return tag_; }

  private:
    void relayout();
    QByteArray text_;
    std::vector<int> starts_, lengths_;
    int width_;
    QString tag_;
    FontSpec font_;
    int selStart_ = 0, selLength_ = 0;
    bool focus_ = false;
};

}  // namespace kb
