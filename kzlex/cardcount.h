#pragma once
// Counts the cards of an input apart from any conversion: a line that reads BEGIN:VCARD in any
// letter case, once blanks at both ends are set aside, begins one. Inside a card whose
// BEGIN:VCARD starts its line, a line that begins with a blank or a tab continues the line
// before it (vCard folding) and is never counted. The runs compare this count with the cards
// they read, so that no card is lost without a word.
#include <QByteArrayView>
#include <QStringView>

class CardCount {
public:
    // One line, as read (a byte-order mark before it already taken off). `View` is a line of
    // bytes or of characters, one character per byte of its file.
    template <typename View> void line(View l) {
        if (l.isEmpty())
            return;
        const bool blankLed = at(l, 0) == u' ' || at(l, 0) == u'\t';
        if (m_inCard && m_folds && blankLed)
            return;
        qsizetype b = 0, e = l.size();
        while (b < e && at(l, b) <= 0x20)
            ++b;
        while (e > b && at(l, e - 1) <= 0x20)
            --e;
        if (is(l, b, e, u"BEGIN:VCARD")) {
            ++m_found;
            m_inCard = true;
            m_folds = !blankLed;
        } else if (is(l, b, e, u"END:VCARD")) {
            m_inCard = false;
        }
    }
    qint64 found() const { return m_found; }
    void reset() { *this = CardCount(); }

private:
    static char16_t at(QByteArrayView l, qsizetype i) { return char16_t(uchar(l[i])); }
    static char16_t at(QStringView l, qsizetype i) { return l[i].unicode(); }
    // Whether l[b, e) is `word` (upper case, ASCII) in any letter case.
    template <typename View> static bool is(View l, qsizetype b, qsizetype e, QStringView word) {
        if (e - b != word.size())
            return false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            char16_t c = at(l, b + i);
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 0x20);
            if (c != word[i].unicode())
                return false;
        }
        return true;
    }

    qint64 m_found = 0;
    bool m_inCard = false;
    bool m_folds = false; // the open card's BEGIN:VCARD starts its line
};

// The bytes EF BB BF: a byte-order mark that joined files leave at the start of a later line.
// Tested a byte at a time: every line of every input passes here.
inline QByteArrayView withoutMarks(QByteArrayView line) {
    while (line.size() >= 3 && uchar(line[0]) == 0xEF && uchar(line[1]) == 0xBB && uchar(line[2]) == 0xBF)
        line = line.sliced(3);
    return line;
}
