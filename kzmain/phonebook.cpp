// Pictures for a MyPhoneExplorer phone book: each contact without a picture in the ImageCache
// folder gets its photo, or its organisation's logo, copied there under "<X-IRMC-LUID>.dat",
// and its card is marked with FLAG:EDITED and X-PHOTOPROPS:1,JPEG.
#include "kzmain/cardscan.h"

#include "kzlex/names.h"
#include "kzlex/utf8.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>

namespace {

// The line upper-cased character by character (é becomes É). A line held as the UTF-8 bytes of
// its file is upper-cased in its decoded form and turned back into bytes: upper-casing the bytes
// one by one would change the lead and continuation bytes of its multi-byte characters.
// Taken by value: a line that no one else holds is upper-cased where it is (a line of hundreds
// of megabytes is then never held twice).
QString MajusculesUnicode(QString ligne) {
    bool ascii = true;
    for (QChar c : ligne)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return std::move(ligne).toUpper();

    QByteArray bytes;
    if (Cp1252::encodeExact(ligne, &bytes) && Utf8::isValid(bytes)) {
        QString texte = QString::fromUtf8(bytes);
        for (QChar& c : texte)
            c = c.toUpper();
        return Cp1252::decode(texte.toUtf8());
    }
    for (QChar& c : ligne) {
        const QChar u = c.toUpper();
        // Keep a letter whose capital the file's code page cannot hold (µ): it would become "?".
        if (Cp1252::byteOf(u.unicode()) >= 0 || Cp1252::byteOf(c.unicode()) < 0)
            c = u;
    }
    return ligne;
}

// Only a plain name may become a file of the image cache: nothing that leaves the folder, no
// control character (C0, DEL, C1), neither in the name as held nor in its UTF-8 reading, and
// nothing that Windows, where the phone manager keeps its cache, refuses in a name.
bool NomSimple(const QString& nom) {
    auto controle = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); };
    auto interdit = [](QChar c) { return QStringView(u"<>:\"|?*").contains(c); };
    return !nom.isEmpty() && !nom.contains(u'/') && !nom.contains(u'\\') && nom != QLatin1String(".") &&
           nom != QLatin1String("..") && std::ranges::none_of(nom, controle) && std::ranges::none_of(nom, interdit) &&
           !IsDeviceName(nom) && std::ranges::none_of(ReDecodeUtf8(nom), controle);
}

// Whether the line, upper-cased, begins with `mot` (upper-case ASCII).
bool commencePar(QStringView ligne, const char* mot) {
    qsizetype i = 0;
    for (; mot[i] != '\0'; ++i) {
        if (i >= ligne.size())
            return false;
        char16_t c = ligne[i].unicode();
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        if (c != char16_t(mot[i]))
            return false;
    }
    return true;
}

} // namespace

namespace {

// One run over a phone book's lines. They are taken one at a time and written out as bytes as
// they are done, so that a run holds the book's text once and one card's picture properties.
class PhoneBookConversion {
public:
    PhoneBookConversion(Run& run, InputLines& lignes, QByteArray& sortie, const QString& imageCache)
        : P(run), win(run.sink()), TSLin(lignes), TSLout(sortie), NomRepImageCache(imageCache),
          noms(!lignes.readThroughMark()) {}

    void run() {
        // The report counts the cards and pictures done, also when the run stops on the way.
        const auto compte = qScopeGuard([this] {
            P.counts().cards = qint64(NbVcards);
            P.counts().picturesCopied = qint64(NbPhotos);
        });
        QString brute;
        while (next(brute)) {
            P.VerifierArret(I);
            // A folded line goes with the line it continues, never tested on its own.
            if (ETAT == E_DansCarte && plie && commenceParBlanc(brute)) {
                continuer(brute);
                continue;
            }
            LEX.BUFFER = brute;
            DEBUTANALYSE(LEX);
            if (ETAT == E_HorsCarte) {
                if (LigneDebutCarte(LEX))
                    debutCarte(brute);
                else
                    horsCarte(brute);
            } else if (LigneFinCarte(LEX)) {
                finCarte();
            } else {
                traiterLigne(brute);
            }
        }
        // A file without a card is no phone book: say so rather than report a plain success,
        // and leave nothing to save.
        if (NbVcards == 0) {
            P.LogError(NoCardError(P.options().NomFichierEntree));
            TSLout.clear();
        }
        P.counts().cardsBegun = qint64(NbVcards);
        P.counts().cardsFound = TSLin.cardsFound();
        P.finConversion();
    }

    // The next line (also for the lines that a name line takes as its own), counted from 1.
    bool next(QString& ligne) {
        if (!TSLin.next(ligne))
            return false;
        ++I;
        return true;
    }
    void putBack(QString ligne) {
        TSLin.putBack(std::move(ligne));
        --I;
    }

private:
    void debutCarte(const QString& brute) {
        NomPrenom.clear();
        MonOrganisation.clear();
        NomFichierCourant.clear();
        valeurLuid.clear();
        aLuid = false;
        FlagEdited = false;
        PhotoProp.clear();
        ecrire(LEX.BUFFER);
        plie = !commenceParBlanc(LEX.BUFFER);
        dansPhotoProp = false;
        pli.nouvelleCarte();
        pli.copiee(false, blancsFinaux(brute));
        ++NbVcards;
        ETAT = E_DansCarte;
    }

    // A line outside the cards (before the first, between two, a card whose BEGIN line is
    // damaged) is the user's: kept as it stands, and a non-blank one is named in the log.
    void horsCarte(const QString& brute) {
        ecrire(brute);
        if (std::ranges::all_of(brute, [](QChar c) { return c.isSpace(); }))
            return;
        const Language langue = P.options().language;
        win.appendLogNotice(Mess(langue, Msg::UnknownTag) + QStringLiteral(" (") + QString::number(NbVcards + 1) +
                            QLatin1Char(')'));
        win.appendLogNotice(ReDecodeUtf8(brute));
    }

    // A folded line: kept after the line it continues, wherever that line goes (the picture
    // properties' line moves to the card's end with its folded lines).
    void continuer(const QString& brute) {
        const QStringView l = sansBlancsFinaux(brute);
        if (dansPhotoProp) {
            pli.rendre(PhotoProp);
            if (!l.isEmpty())
                PhotoProp.append(l.toString());
        } else {
            pli.rendre(TSLout);
            if (!l.isEmpty())
                ecrire(l);
        }
        pli.copiee(l.isEmpty(), blancsFinaux(brute));
    }

    // One line of the written book.
    void ecrire(QStringView ligne) { LineList::appendAnsiLine(TSLout, ligne); }

    // The line just written (or kept in the picture properties) was trimmed from `brute`.
    void copiee(bool photoProp, QStringView brute) {
        dansPhotoProp = photoProp;
        pli.copiee(false, blancsFinaux(brute));
    }

    // A line inside a card: the edit flag, the picture properties and the picture name are
    // upper-cased; names and organisations are read; every line but X-PHOTOPROPS is kept.
    // `brute` is taken over for the lines that are upper-cased.
    void traiterLigne(QString& brute) {
        static const QString kLuid = QStringLiteral("X-IRMC-LUID:");
        // The properties are known by the start of the line: a note may name them. Their lines
        // are upper-cased untrimmed, where they are held.
        if (commencePar(brute, "FLAG:EDITED")) {
            FlagEdited = true;
            LEX.BUFFER.clear();
            ecrire(MajusculesUnicode(std::move(brute)));
            copiee(false, QStringView());
        } else if (commencePar(brute, "X-PHOTOPROPS:") || commencePar(brute, "X-PHOTOPROPS;")) {
            // Written just before the card's end line, with its folded lines.
            LEX.BUFFER.clear();
            PhotoProp = QStringList{MajusculesUnicode(std::move(brute))};
            copiee(true, QStringView());
        } else if (commencePar(brute, "X-IRMC-LUID:")) {
            // Nothing is trimmed: blanks at the end of the line stay in the name. A name longer
            // than any file name is cut before it is read, and is no file name.
            LEX.BUFFER.clear();
            const QString S_Upper = MajusculesUnicode(std::move(brute));
            luidCoupe = S_Upper.size() > kLuid.size() + kNameChars;
            valeurLuid = S_Upper.left(kLuid.size() + kNameChars);
            valeurLuid.remove(kLuid, Qt::CaseInsensitive);
            aLuid = true;
            NomFichierCourant = valeurLuid + QStringLiteral(".dat");
            ecrire(S_Upper);
            copiee(false, QStringView());
        } else if (LigneNom(LEX)) {
            LireNom(noms.lecture(LEX, *this, LigneNom), NomPrenom);
            if (!NomPrenom.isEmpty())
                win.appendMemo(NomPrenom);
            garderAvecSuites(brute);
        } else if (IDENTPATERN(LEX, u"ORG")) {
            LECTYPE& lu = noms.lecture(LEX, *this, [](LECTYPE& l) { return IDENTPATERN(l, u"ORG"); });
            lu.INDEX = lu.BUFFER.indexOf(u':', 3) + 1;
            MonOrganisation = NettoieNom(IDENTSEP(lu, u';', kNameChars));
            if (!MonOrganisation.isEmpty())
                win.appendMemo(MonOrganisation);
            garderAvecSuites(brute);
        } else {
            ecrire(LEX.BUFFER);
            copiee(false, brute);
        }
    }

    // The name or organisation line, and the lines that its soft line breaks or folds joined to it.
    void garderAvecSuites(const QString& brute) {
        ecrire(LEX.BUFFER);
        copiee(false, brute);
        for (const QString& suite : noms.suites()) {
            if (commenceParBlanc(suite))
                pli.rendre(TSLout);
            ecrire(sansBlancsFinaux(suite));
            copiee(false, suite);
        }
    }

    void finCarte() {
        const bool nomSur = !aLuid || (!luidCoupe && NomSimple(valeurLuid));
        if (!nomSur)
            P.LogError(FileNameError(Msg::LuidNotFileName, ReDecodeUtf8(valeurLuid), NomRepImageCache));
        // A contact's existing picture is never replaced. A link counts as existing even when
        // it leads nowhere: writing through it would put the picture outside the folder.
        const QFileInfo cache(NomRepImageCache + NomFichierCourant);
        if (nomSur && !cache.exists() && !cache.isSymLink())
            copierImage(cache.filePath());
        else if (nomSur && PhotoProp.isEmpty() && cache.isFile() && !cache.isSymLink())
            marquerCopieFaite(cache);
        for (const QString& ligne : std::as_const(PhotoProp))
            ecrire(ligne);
        ecrire(u"END:VCARD");
        P.montrerCompteur(qint64(NbVcards), qint64(NbPhotos));
        ETAT = E_HorsCarte;
    }

    // The contact's photo, or else its organisation's logo ("logo_" + organisation, in the
    // logos folder, else in the photos folder): the path of the picture file, or the empty text.
    // A folder that was not given is not looked in.
    QString imageChoisie() {
        if (NomFichierCourant.isEmpty())
            return QString();
        const RunOptions& O = P.options();
        QString image;
        if (O.photos && !NomPrenom.isEmpty())
            image = P.photos().find(NomPrenom + QStringLiteral(".jpg"));
        if (image.isEmpty() && !MonOrganisation.isEmpty()) {
            const QString logo = QStringLiteral("logo_") + MonOrganisation + QStringLiteral(".jpg");
            if (O.logos)
                image = P.logos().find(logo);
            if (image.isEmpty() && O.photos)
                image = P.photos().find(logo);
        }
        return image;
    }

    // The card is marked for the picture of the image cache.
    void marquer() {
        if (!FlagEdited)
            ecrire(u"FLAG:EDITED");
        PhotoProp = QStringList{QStringLiteral("X-PHOTOPROPS:1,JPEG")};
    }

    // The picture copied into the image cache.
    void copierImage(const QString& cible) {
        const QString image = imageChoisie();
        if (image.isEmpty())
            return;
        try {
            const FileAccess files = P.options().files;
            WriteFileAtomic(cible, ReadPicture(image, files), WriteTarget::RunNamed, files);
            ++NbPhotos;
            marquer();
        } catch (const KzError& e) {
            P.LogError(e);
        }
    }

    // A card without picture properties whose cache file holds exactly the picture it would
    // get: a run copied it and was stopped before the phone book was saved. The card is marked
    // as that copy would have marked it; nothing is copied. Any other cache file is the
    // contact's own picture, left as it is.
    void marquerCopieFaite(const QFileInfo& cache) {
        const QString image = imageChoisie();
        if (image.isEmpty() || QFileInfo(image).size() != cache.size())
            return;
        try {
            // Sizes are equal, so a picture too large to copy is never read here either.
            const FileAccess files = P.options().files;
            if (ReadPicture(image, files) == ReadWholeFile(cache.filePath(), files))
                marquer();
        } catch (const KzError&) {
            // A picture that cannot be read now marks nothing.
        }
    }

    Run& P;
    LECTYPE LEX; // the lexer record, reused line by line
    RunSink& win;
    InputLines& TSLin;
    QByteArray& TSLout; // the written book, as its bytes
    const QString NomRepImageCache;
    LecteurNoms noms;
    qint64 I = 0; // the line being read, from 1
    TETAT ETAT = E_HorsCarte;
    QString NomPrenom;
    QString MonOrganisation;
    QString NomFichierCourant;
    QString valeurLuid; // the X-IRMC-LUID value, to check before it names a file
    bool aLuid = false;
    bool luidCoupe = false; // the value was longer than any name, and cut
    bool FlagEdited = false;
    QStringList PhotoProp; // the picture properties' line and its folded lines, written at the card's end
    bool plie = false;     // the card's BEGIN:VCARD starts its line: blank-led lines continue the line before
    Pliage pli;            // the folding of the card's copied lines
    bool dansPhotoProp = false; // the last line of the card went to the picture properties
    quint64 NbVcards = 0;
    quint64 NbPhotos = 0;
};

} // namespace

void Run::TraitementMyPhonePhoto(InputLines& TSLin, QByteArray& TSLout, const QString& NomRepImageCache) {
    PhoneBookConversion(*this, TSLin, TSLout, NomRepImageCache).run();
}
