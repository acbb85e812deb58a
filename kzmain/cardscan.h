#pragma once
// What the split, the merge and the phone book share: the card-scanning state, the tests for a
// card's first and last lines, the name line, the counter figures and the picture look-ups.
// Private to split.cpp, merge.cpp and phonebook.cpp.
#include "kzlex/propertyline.h"
#include "kzmain/run.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <initializer_list>
#include <string_view>

// Card-scanning state.
enum TETAT : quint8 {
    E_HorsCarte, // outside a card: waiting for BEGIN:VCARD
    E_DansCarte, // inside a card: waiting for END:VCARD
};

inline bool LigneDebutCarte(LECTYPE& LEX) {
    return IDENTPATERN(LEX, u"BEGIN") && SEPARATEUR(LEX, u":") && IDENTPATERN(LEX, u"VCARD");
}

inline bool LigneFinCarte(LECTYPE& LEX) {
    return IDENTPATERN(LEX, u"END") && SEPARATEUR(LEX, u":") && IDENTPATERN(LEX, u"VCARD");
}

// "N;...:" or "N:".
inline bool LigneNom(LECTYPE& LEX) {
    return IDENTPATERN(LEX, u"N") && (SEPARATEUR(LEX, u";") || SEPARATEUR(LEX, u":"));
}

// After LigneNom: "family given" from the value, cleaned for file names. False when the line
// has no colon (the name is then left as it was).
inline bool LireNom(LECTYPE& LEX, QString& NomPrenom) {
    // Only INDEX moves: the next read steps over the colon itself.
    LEX.INDEX = LEX.BUFFER.indexOf(u':') + 1;
    if (LEX.INDEX <= 0)
        return false;
    const QString nom = IDENTSEP(LEX, u';', kNameChars);
    const QString prenom = IDENTSEP(LEX, u';', kNameChars);
    NomPrenom = NettoieNom(nom + u' ' + prenom);
    return true;
}

// Reads the names of real exports: a quoted-printable name or organisation line goes on after
// its soft line breaks (or, once the MyPhoneExplorer pass has made them so, its folded lines),
// and its value, like that of a line with a CHARSET, is read decoded. The card itself is copied
// unchanged: the lines that continue the name line are handed back for that.
class LecteurNoms {
public:
    explicit LecteurNoms(bool charsets) : m_valeurs(charsets) {}

    // LEX holds the N or ORG line that `reconnaitre` (LigneNom, say) has just recognised; the
    // lines after it come from `source` (`bool next(QString&)`, `void putBack(QString)`). Returns
    // the record to read the name from: LEX itself, or a record over the joined, decoded line
    // where `reconnaitre` has recognised it again.
    template <typename Source, typename Reconnaitre>
    LECTYPE& lecture(LECTYPE& LEX, Source& source, Reconnaitre reconnaitre) {
        m_suites.clear();
        m_lu.BUFFER = LEX.BUFFER;
        if (PropertyLine::isQuotedPrintable(m_lu.BUFFER)) {
            QString suite;
            while (source.next(suite)) {
                if (PropertyLine::joinsSoftly(m_lu.BUFFER, suite)) {
                    PropertyLine::dropSoftBreak(m_lu.BUFFER);
                    m_lu.BUFFER += suite;
                } else if (suite.startsWith(u' ')) {
                    m_lu.BUFFER += QStringView(suite).sliced(1);
                } else {
                    source.putBack(std::move(suite));
                    break;
                }
                m_suites.append(std::move(suite));
                suite = QString();
            }
        }
        // A quoted-printable value is always decoded; a plain one only in a known CHARSET. Only
        // what a name needs is decoded (an encoded byte takes up to three characters).
        if (m_lu.BUFFER.size() > 4 * kNameChars)
            m_lu.BUFFER.truncate(4 * kNameChars);
        if (!m_valeurs.decode(m_lu.BUFFER))
            return LEX;
        DEBUTANALYSE(m_lu);
        reconnaitre(m_lu);
        return m_lu;
    }
    // Any other line of a card: when it is quoted-printable and ends in a soft line break, takes
    // the lines that its soft line breaks join to it from `source`, so that they are kept or
    // dropped with it and never read as properties of their own.
    template <typename Source> void suitesDouces(const QString& ligne, Source& source) {
        m_suites.clear();
        if (!PropertyLine::endsInSoftBreak(ligne))
            return;
        QString jointe = ligne;
        QString suite;
        while (PropertyLine::endsInSoftBreak(jointe) && source.next(suite)) {
            if (!PropertyLine::joinsSoftly(jointe, suite)) {
                source.putBack(std::move(suite));
                break;
            }
            PropertyLine::dropSoftBreak(jointe);
            jointe += suite;
            m_suites.append(std::exchange(suite, QString()));
        }
    }
    // The input lines that the last line took as its own, as read.
    const QStringList& suites() const { return m_suites; }

private:
    ValueDecoder m_valeurs;
    LECTYPE m_lu;
    QStringList m_suites;
};

// The line without the blanks and controls that the lexer trims from its end.
inline QByteArrayView sansBlancsFinaux(QByteArrayView ligne) {
    qsizetype n = ligne.size();
    while (n > 0 && uchar(ligne[n - 1]) <= 0x20)
        --n;
    return ligne.first(n);
}
inline QStringView sansBlancsFinaux(QStringView ligne) {
    qsizetype n = ligne.size();
    while (n > 0 && ligne[n - 1].unicode() <= 0x20)
        --n;
    return ligne.first(n);
}

// Whether the line's first identifier, as IDENTPATERN reads it, is one of `mots` (upper case):
// after the blanks and tabs it skips, a letter or "_", then letters, digits and "_", any case. A
// line whose first identifier is none of the keywords that a conversion looks at is not one of
// their lines. One byte is one character of the decoded line; a byte from 0x80 on decodes to a
// letter that no ASCII keyword holds (none of those letters upper-cases to ASCII).
inline bool premierMotParmi(QByteArrayView ligne, std::initializer_list<std::string_view> mots) {
    const qsizetype n = ligne.size();
    qsizetype i = 0;
    while (i < n && (ligne[i] == ' ' || ligne[i] == '\t'))
        ++i;
    auto lettre = [](uchar c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_'; };
    const qsizetype debut = i;
    if (i >= n || !lettre(uchar(ligne[i])))
        return false;
    while (i < n && (lettre(uchar(ligne[i])) || (ligne[i] >= '0' && ligne[i] <= '9')))
        ++i;
    if (i < n && uchar(ligne[i]) >= 0x80)
        return false;
    const QByteArrayView mot = ligne.sliced(debut, i - debut);
    for (std::string_view m : mots)
        if (mot.size() == qsizetype(m.size()) &&
            mot.compare(QByteArrayView(m.data(), m.size()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the line, trimmed as the lexer trims it, ends in "=": it may end in a soft line break.
inline bool finitParEgal(QByteArrayView ligne) {
    const QByteArrayView l = sansBlancsFinaux(ligne);
    return !l.isEmpty() && l.back() == '=';
}

// Whether the line begins with a blank or a tab: inside a card whose BEGIN:VCARD starts its line,
// such a line continues the line before it (vCard folding). It is never tested on its own: it
// goes with the line it continues, copied after it or left out with it.
template <typename View> bool commenceParBlanc(const View& ligne) {
    return !ligne.isEmpty() && (ligne[0] == ' ' || ligne[0] == '\t');
}

// Copied lines are right-trimmed, but a line that the next line continues keeps its blanks: "NOTE:one
// two " + " three" reads "one two three". Trimming is done as a line is copied; when the next line
// turns out to continue it, the blanks it lost are given back. Lines go to bytes (each ended by
// CR LF, one byte per character) or to a list.
class Pliage {
public:
    // A line of the card was copied less its trailing blanks `blancs` (and not copied at all when
    // nothing else was left: `vide`).
    void copiee(bool vide, QStringView blancs) {
        m_blancs.resize(blancs.size());
        for (qsizetype i = 0; i < blancs.size(); ++i)
            m_blancs[i] = char(blancs[i].unicode());
        m_entiere = vide;
        m_copiee = true;
    }
    // The same for a line copied from its bytes as read.
    void copiee(QByteArrayView brute) {
        const QByteArrayView garde = sansBlancsFinaux(brute);
        // Most lines end without blanks: nothing to keep, nothing made.
        if (garde.size() == brute.size())
            m_blancs.clear();
        else
            m_blancs = brute.sliced(garde.size()).toByteArray();
        m_entiere = garde.isEmpty();
        m_copiee = true;
    }
    // A line of the card was left out: the lines that continue it go with it.
    void laissee() {
        m_copiee = false;
        m_blancs.clear();
    }
    // A new card: nothing to continue yet.
    void nouvelleCarte() { laissee(); }
    // Whether the last line was copied (a line that continues it is then copied too).
    bool derniereCopiee() const { return m_copiee; }
    // The next line continues the last one copied: its trailing blanks are given back.
    void rendre(QByteArray& sortie) {
        if (m_blancs.isEmpty())
            return;
        if (!m_entiere)
            sortie.chop(2);
        LineList::appendEncodedLine(sortie, m_blancs);
        m_blancs.clear();
    }
    void rendre(QStringList& sortie) {
        if (m_blancs.isEmpty())
            return;
        const QString blancs = QString::fromLatin1(m_blancs);
        if (m_entiere || sortie.isEmpty())
            sortie.append(blancs);
        else
            sortie.last() += blancs;
        m_blancs.clear();
    }

private:
    QByteArray m_blancs;   // the blanks trimmed off the last line copied
    bool m_entiere = false; // that line was blanks only, and was not copied
    bool m_copiee = false;
};

// The trailing blanks of `ligne` that the lexer trims: kept aside before it does, for Pliage.
inline QStringView blancsFinaux(QStringView ligne) {
    qsizetype n = ligne.size();
    while (n > 0 && ligne[n - 1].unicode() <= 0x20)
        --n;
    return ligne.sliced(n);
}

// Copies a kept line (right-trimmed, its blanks `blancs` set aside) and the lines that its soft
// line breaks or folds joined to it; an empty one that a soft line break took is kept, or the
// next property would become part of the value. `garder(QStringView)` copies a line, `rendre()`
// gives the last one copied its blanks back.
template <typename Garder, typename Rendre>
void copierAvecSuites(Pliage& pli, QStringView ligne, QStringView blancs, const QStringList& suites, Garder garder,
                      Rendre rendre) {
    // An empty line changes nothing: a folded line after it still continues the line before.
    if (ligne.isEmpty() && suites.isEmpty())
        return;
    if (!ligne.isEmpty())
        garder(ligne);
    pli.copiee(ligne.isEmpty(), blancs);
    for (const QString& suite : suites) {
        const QStringView garde = sansBlancsFinaux(suite);
        const bool pliee = commenceParBlanc(suite);
        if (pliee)
            rendre();
        if (!garde.isEmpty() || !pliee)
            garder(garde);
        pli.copiee(garde.isEmpty() && pliee, blancsFinaux(suite));
    }
}

// A counter figure with leading zeros to at least five digits.
inline QString Zeros5(quint64 n) {
    QString s = QString::number(n);
    if (s.size() < 5)
        s.prepend(QString(5 - s.size(), QLatin1Char('0')));
    return s;
}

inline const QString& TetePhoto() {
    static const QString s = QStringLiteral("PHOTO;ENCODING=BASE64;TYPE=JPEG:");
    return s;
}
inline const QString& TeteLogo() {
    static const QString s = QStringLiteral("LOGO;ENCODING=BASE64;TYPE=JPEG:");
    return s;
}

// One picture step of a card end: reads the picture `name` of `folder` and writes it after
// `Tete` into T. Returns false when reading failed (the error line is then logged); otherwise
// Photo holds the base64 data read, empty when there was no such file or it was empty.
inline bool AjouterImage(Run& F, PictureFolder& folder, const QString& name, const QString& Tete, LineList& T,
                         QByteArray& Photo) {
    Photo.clear();
    try {
        const QString path = folder.find(name);
        if (!path.isEmpty() && EncodeFile(path, Photo, F.options().files)) {
            F.EcrirePhoto(Tete, Photo, T);
            ++F.counts().picturesCopied;
        }
    } catch (const KzError& e) {
        Photo.clear();
        F.LogError(e);
        return false;
    }
    return true;
}
