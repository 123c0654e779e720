#include "printrun.h"

#include "platform/core/cp932.h"
#include "platform/core/textbox.h"

#include <climits>

namespace kb {

QByteArray commentWithHistory(const QByteArray& comment, const QByteArray& line) {
    QByteArray c = rtrimBlanks(comment);
    if (!c.isEmpty() && !c.endsWith("\r\n")) c += "\r\n";
    return c + line;
}

namespace {

class Run {
  public:
    explicit Run(const PrintRunContext& c) : c_(c), w_(*c.window), ab_(*c.book) {}

    void go();

  private:
    void history(int record);
    bool finished(bool ok);
    bool endDoc();
    void endRun();
    CardSource source() const;

    const PrintRunContext& c_;
    MainWindow& w_;
    AddressBook& ab_;
    PrintPositions positions_;
    QByteArray sender_;
};

CardSource Run::source() const {
    CardSource s;
    s.address = &w_.addressBox();
    s.namae = &w_.namaeBox();
    s.senderFont = c_.senderFont;
    s.notetext = [this](TextBox* box) { w_.notetext(box); };
    s.postalBoxes = c_.postalBoxes;
    s.kanjiDigits = c_.kanjiDigits;
    s.fullKana = c_.fullKana;
    return s;
}

// The history line for a printed member, when "通信記録" is ticked: written at once, date untouched.
void Run::history(int record) {
    if (!w_.ichk->isChecked() || c_.preview) return;
    ab_.recbuf.set(Field::Comment, commentWithHistory(ab_.recbuf.comment, w_.historyLine(true)));
    ab_.writeRecord(record);
}

// The printer's own words for a card or a run it could not finish.
bool Run::finished(bool ok) {
    if (!ok && ab_.seams.msg)
        ab_.seams.msg->msgbox(
            QStringLiteral(u"印刷できませんでした．") + QStringLiteral("\r\n") + c_.printer->errorText(),
            mb::Critical, QStringLiteral("Error"));
    return ok;
}

bool Run::endDoc() {
    return finished(c_.printer->endDoc());
}

void Run::endRun() {
    finished(c_.printer->endRun());
}

void Run::go() {
    const Seams& seams = ab_.seams;
    if (!ab_.isOpen() || ab_.busy) {
        seams.beep();
        return;
    }
    // A preview asks nothing: it only draws what the run would print. Nor does a run whose question
    // was asked with the choice of the PDF writer.
    if (!c_.preview && !c_.asked &&
        (!seams.msg || seams.msg->msgbox(QStringLiteral(u"プリンターの準備は完了しましたか?"),
                                         mb::OkCancel + mb::Question, QStringLiteral(u"印刷")) != mb::Ok))
        return;

    w_.insatsu->setEnabled(false);
    const bool confirm = !c_.preview && confirmationFlag(c_.margins);
    positions_ = printpositions(w_.ivchk->isChecked(), c_.margins, c_.layout);
    if (w_.myadcheck->isChecked() && c_.senderBox) {
        w_.notetext(c_.senderBox);
        sender_ = boxlines(*c_.senderBox, positions_.mode);
    }

    ListBox& list = w_.mainlist();
    if (w_.iopt[0]->isChecked()) {
        // The card as the boxes show it, unsaved edits included; the record gets only the history line.
        // Only a card the printer finished gets its history line.
        const bool drawn = printcard(*c_.printer, positions_, sender_, source(), seams);
        if (endDoc() && drawn) {
            const int current = list.currentIndex();
            if (current >= 0) history(list.data(current));
            w_.commentsBox().setText(displayform(ab_.recbuf.comment, CommentBox, ab_.boxes));
        }
    } else if (ab_.groupmode || ab_.selcount() > 1) {
        const std::vector<int> selected = ab_.selidx;
        const bool onlySelected = selected.size() > 1;
        const int n = onlySelected ? int(selected.size()) : list.count();
        // A printer that can keeps the run's cards together (the PDF writer: one file, a page each),
        // named after the open file without its extension.
        const QString open = ab_.openName();
        if (n > 1)
            c_.printer->beginRun(
                open.left(open.lastIndexOf(u'.') < 0 ? open.size() : open.lastIndexOf(u'.')));
        // Each card's texts are wrapped as the boxes would wrap them, with their width and font, and
        // printed from stand-ins holding those lines; the boxes themselves take each card's text only
        // where the run stops to ask between cards, which shows the card.
        PlainTextBox address(INT_MAX), namae(INT_MAX);
        CardSource cards = source();
        if (!confirm) {
            address.setFont(w_.addressBox().font());
            namae.setFont(w_.namaeBox().font());
            cards.address = &address;
            cards.namae = &namae;
            cards.notetext = [this, &address](TextBox* box) {
                w_.notetext(box == &address ? static_cast<TextBox*>(&w_.addressBox()) : &w_.namaeBox());
            };
        }
        for (int k = 0; k < n; ++k) {
            const int record = list.data(onlySelected ? selected[size_t(k)] : k);
            if (!ab_.readRecord(record)) continue;
            const QByteArray addr = displayform(ab_.recbuf.addr, AddressBox, ab_.boxes);
            const QByteArray name = displayform(ab_.recbuf.name, NameBox, ab_.boxes);
            if (confirm) {
                // The boxes take the member's text and wrap it with their own width and font.
                w_.addressBox().setText(addr);
                w_.namaeBox().setText(name);
            } else {
                address.setText(w_.addressBox().wrapped(addr));
                namae.setText(w_.namaeBox().wrapped(name));
            }
            if (!printcard(*c_.printer, positions_, sender_, cards, seams)) {
                endDoc();
                break;
            }
            if (!endDoc()) break;
            history(record);
            if (confirm && k + 1 < n &&
                seams.msg->msgbox(QStringLiteral(u"印刷準備できましたか？"), mb::OkCancel + mb::Question,
                                  QStringLiteral(u"印刷")) != mb::Ok)
                break;
        }
        endRun();
        w_.showmember();
    } else {
        seams.msg->msgbox(QStringLiteral(u"選択されていません"), mb::Information,
                          QStringLiteral("Information"));
    }
    w_.insatsu->setEnabled(true);
}

}  // namespace

void printrun(const PrintRunContext& context) {
    if (!context.window || !context.book || !context.printer) return;
    Run(context).go();
    // Every way out of the run leaves the focus on the member list.
    context.window->list1->setFocus();
}

}  // namespace kb
