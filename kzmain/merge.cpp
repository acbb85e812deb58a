// Merging: every card of one VCF file is appended to the merged list, each with a photo and a
// company logo from the photos and logos folders. The driver calls this once per file.
#include "kzmain/cardscan.h"

namespace {

// Where the reading of one file stands.
enum class Phase {
    Avant, // before its first BEGIN:VCARD: the lines are copied as the first card's
    Dans,  // inside a card
    Apres, // after a card's end: the lines up to the next BEGIN:VCARD are left out
};

// Every card of one input file, merged.
class MergeConversion {
public:
    MergeConversion(Run& run, InputLines& lignes, LineList& sortie, QByteArray* encodees)
        : P(run), O(run.options()), TSLin(lignes), TSLOut(sortie), encodees(encodees), noms(!lignes.readThroughMark()) {
        // A folded line at the very start of a file is copied: there is no line to leave out.
        pli.copiee(false, {});
    }

    void run() {
        while (lireLigne()) {
            // A folded line goes with the line it continues, never tested on its own.
            if (suitePliee) {
                continuer(LEX.BUFFER.isEmpty(), queue);
                continue;
            }
            if (phase == Phase::Apres) {
                if (LigneDebutCarte(LEX))
                    debutCarte();
                continue;
            }
            if (LigneFinCarte(LEX)) {
                finCarte();
                continue;
            }
            if (phase == Phase::Avant) {
                if (LigneDebutCarte(LEX)) {
                    debutCarte();
                    continue;
                }
                DEBUTANALYSE(LEX); // the properties are tested from the line's start
            }
            traiterPropriete();
        }
        // A file whose last card has no END:VCARD (or an empty one) is closed all the same,
        // without pictures.
        if (phase != Phase::Apres) {
            TSLOut.append(QStringLiteral("END:VCARD"));
            if (encodees)
                encodeListe();
            ++P.counts().cards;
            P.montrerCompteur(P.counts().cards);
        }
        P.counts().cardsFound += TSLin.cardsFound();
        P.counts().syncTagsLeftOut += TSLin.syncTagsRemoved();
    }

private:
    // The next line that needs the lexer into LEX (scan begun); false after the last. A folded
    // line, or a line that no pass changes, that no soft line break may continue and whose first
    // word is none of those looked at (BEGIN before a card or after one; END, N, ORG, PHOTO, LOGO,
    // X in a card), is copied as the bytes it was read from, without being decoded and encoded
    // again: the same bytes. So is a vendor line, or it is dropped, as the option says. An empty
    // line is dropped, and so is every line after a card up to the next one.
    bool lireLigne() {
        for (;;) {
            const QByteArrayView* brut = encodees ? TSLin.peekPlain() : nullptr;
            if (brut && phase != Phase::Apres && plie && commenceParBlanc(*brut)) {
                P.VerifierArret();
                TSLin.skip();
                if (pli.derniereCopiee()) {
                    pli.rendre(*encodees);
                    if (const QByteArrayView garde = sansBlancsFinaux(*brut); !garde.isEmpty())
                        LineList::appendEncodedLine(*encodees, garde);
                    pli.copiee(*brut);
                }
                continue;
            }
            if (brut && phase == Phase::Apres) {
                if (!premierMotParmi(*brut, {"BEGIN"})) {
                    P.VerifierArret();
                    TSLin.skip();
                    continue;
                }
            } else if (brut && !finitParEgal(*brut)) {
                const bool autre =
                    phase == Phase::Avant
                        ? !premierMotParmi(*brut, {"BEGIN", "END", "N", "ORG", "PHOTO", "LOGO", "X"})
                        : !premierMotParmi(*brut, {"END", "N", "ORG", "PHOTO", "LOGO", "X"});
                if (autre || PropertyLine::isVendorLine(*brut)) {
                    P.VerifierArret();
                    TSLin.skip();
                    if (!brut->isEmpty()) {
                        if (autre || !O.dropX) {
                            if (const QByteArrayView garde = sansBlancsFinaux(*brut); !garde.isEmpty())
                                LineList::appendEncodedLine(*encodees, garde);
                            pli.copiee(*brut);
                        } else {
                            ++P.counts().xLinesLeftOut;
                            pli.laissee();
                        }
                    }
                    continue;
                }
            }
            if (!TSLin.next(LEX.BUFFER))
                return false;
            P.VerifierArret();
            suitePliee = phase != Phase::Apres && plie && commenceParBlanc(LEX.BUFFER);
            queue = blancsFinaux(LEX.BUFFER).toString();
            DEBUTANALYSE(LEX);
            return true;
        }
    }

    // A folded line: copied after the line it continues, or left out with it.
    void continuer(bool vide, QStringView blancs) {
        if (!pli.derniereCopiee())
            return;
        rendreBlancs();
        if (!vide)
            garder(LEX.BUFFER);
        pli.copiee(vide, blancs);
    }

    void rendreBlancs() {
        if (encodees)
            pli.rendre(*encodees);
        else
            pli.rendre(TSLOut);
    }

    // A card's BEGIN:VCARD line: its values start afresh.
    void debutCarte() {
        NomPrenom.clear();
        MonOrganisation.clear();
        PhotoUser = false;
        PhotoLogo = false;
        ++P.counts().cardsBegun;
        phase = Phase::Dans;
        plie = !commenceParBlanc(LEX.BUFFER);
        garder(LEX.BUFFER);
        pli.nouvelleCarte();
        pli.copiee(false, queue);
    }

    // A line of the card: names, pictures and vendor lines are looked at; the line is kept (a
    // vendor line dropped when the option says so) with the lines that continue it.
    void traiterPropriete() {
        const QString& ligne = LEX.BUFFER;
        bool garde = true;
        if (LigneNom(LEX)) {
            LireNom(noms.lecture(LEX, TSLin, LigneNom), NomPrenom);
            P.sink().appendMemo(NomPrenom.isEmpty() ? QStringLiteral("NoName") : NomPrenom);
        } else if (IDENTPATERN(LEX, u"ORG")) {
            const QString& valeur = noms.lecture(LEX, TSLin, [](LECTYPE& l) { return IDENTPATERN(l, u"ORG"); }).BUFFER;
            // The whole value, later components included: "Acme;Sales" looks for "Acme;Sales.jpg".
            const qsizetype deuxPoints = valeur.indexOf(u':');
            if (deuxPoints >= 0)
                MonOrganisation = NettoieNom(valeur.mid(deuxPoints + 1, kNameChars));
        } else {
            if (IDENTPATERN(LEX, u"PHOTO"))
                PhotoUser = true;
            else if (IDENTPATERN(LEX, u"LOGO"))
                PhotoLogo = true;
            else if (O.dropX && IDENTPATERN(LEX, u"X") && SEPARATEUR(LEX, u"-"))
                garde = false;
            noms.suitesDouces(ligne, TSLin);
        }
        if (!garde) {
            ++P.counts().xLinesLeftOut;
            pli.laissee();
            return;
        }
        copierAvecSuites(
            pli, ligne, queue, noms.suites(), [this](QStringView l) { garder(l); }, [this] { rendreBlancs(); });
    }

    // A kept line goes to the encoded text when there is one (the next line then reuses its
    // storage), otherwise to the list; pictures and the end line always go to the list.
    void garder(QStringView ligne) {
        if (encodees)
            LineList::appendAnsiLine(*encodees, ligne);
        else
            TSLOut.append(ligne.toString());
    }

    void finCarte() {
        if (!PhotoUser && O.photos && !NomPrenom.isEmpty()) {
            if (AjouterImage(P, P.photos(), NomPrenom + QStringLiteral(".jpg"), TetePhoto(), TSLOut, Photo))
                PhotoUser = !Photo.isEmpty();
        }
        const bool optLogos = O.logos && !MonOrganisation.isEmpty();
        if (O.myPhoneOut) {
            // MyPhoneExplorer shows one picture per contact: the logo stands in for a missing photo.
            if (optLogos && !PhotoUser) {
                if (AjouterImage(P, P.logos(), QStringLiteral("logo_") + MonOrganisation + QStringLiteral(".jpg"),
                                 TetePhoto(), TSLOut, Photo))
                    PhotoUser = !Photo.isEmpty();
            }
        } else if (!PhotoLogo && optLogos) {
            AjouterImage(P, P.logos(), MonOrganisation + QStringLiteral(".jpg"), TeteLogo(), TSLOut, Photo);
        }
        TSLOut.append(QStringLiteral("END:VCARD"));
        // The card's pictures and end line follow its kept lines in the merged text.
        if (encodees)
            encodeListe();
        ++P.counts().cards;
        P.montrerCompteur(P.counts().cards);
        phase = Phase::Apres;
    }

    // The list's lines since the last card go to the encoded text, and are let go.
    void encodeListe() {
        TSLOut.appendBytes(*encodees, debutListe, TSLOut.size());
        for (qsizetype i = debutListe; i < TSLOut.size(); ++i)
            TSLOut[i] = QString();
        debutListe = TSLOut.size();
    }

public:
    // Where this file's lines begin in the list.
    qsizetype debutListe = 0;

private:
    Run& P;
    const RunOptions& O;
    LECTYPE LEX; // the lexer record, reused line by line
    InputLines& TSLin;
    LineList& TSLOut;
    QByteArray* encodees;
    LecteurNoms noms;
    Phase phase = Phase::Avant;
    bool plie = true; // blank-led lines continue the line before (not in a card whose BEGIN:VCARD does not start its line)
    Pliage pli;
    bool suitePliee = false;
    QString queue;
    QString NomPrenom;
    QString MonOrganisation;
    QByteArray Photo;
    bool PhotoUser = false;
    bool PhotoLogo = false;
};

} // namespace

void Run::TraitementMVCFToSVCF(InputText& texte, LineList& TSLOut, QByteArray* encodees) {
    InputLines lignes(texte, inputPasses(false, false));
    MergeConversion conversion(*this, lignes, TSLOut, encodees);
    conversion.debutListe = TSLOut.size();
    conversion.run();
}
