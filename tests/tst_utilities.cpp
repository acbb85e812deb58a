/*
 * Qt Test checks of the conversion library's helpers, all run from the TestUtilities slots. The
 * helpers cover message texts in two languages, vCard line filtering, id generation, name cleaning
 * and fitting, base64 picture lines, atomic and one-step file writing, and case-blind picture
 * lookup. Most checks come in pairs: an x_data slot builds named rows of columns, and the slot x
 * reads each row with QFETCH, so QTest runs x once per row. One QTemporaryDir member holds scratch
 * files across tests, while tests that list a folder's contents make their own folder. Two
 * file-local helpers write test files and compare the words of the two languages' captions.
 */
#include "kzlex/cp1252.h"
#include "kzlex/errors.h"
#include "kzlex/picturefolder.h"
#include "kzlex/platform.h"
#include "kzlex/kzlex.h"
#include "kzmain/contactids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Registering Language and Msg lets them be QTest::addColumn types and be read back with QFETCH.
Q_DECLARE_METATYPE(Language)
Q_DECLARE_METATYPE(Msg)

namespace {

// When a check fails here, it returns from this helper only: the calling test is marked failed but
// keeps running.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the count written with the size makes a short write fail the test.
    QCOMPARE(f.write(bytes), bytes.size());
}

// The words of four letters or more of `text` that `other` holds too, in lower case, but for the
// words both languages spell alike. A token with a mark inside ("X-SYNC", "Phonebook.dat",
// "END:VCARD", "%1") is a name, not a word; the Alt letter's "&" is dropped first.
QStringList sharedWords(const QString& text, const QString& other) {
    // A token starts with a letter, digit, underscore or "%" and may go on with ".", ":" or "-",
    // so "X-SYNC" or "Phonebook.dat" stays one token and then fails the letters-only test below.
    static const QRegularExpression token(QStringLiteral("[\\w%][\\w%.:\\-]*"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Letters only and at least four of them, so short words such as "les" or "Rep" never count as
    // shared.
    static const QRegularExpression word(QStringLiteral("^\\p{L}{4,}$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Compared after lower-casing, so "Contact" and "CONTACT" are both skipped.
    static const QStringList alike{"action", "configuration", "contact", "contacts", "conversion", "email",
                                   "imagecache", "logos", "myphoneexplorer", "name", "options", "photo",
                                   "photos", "source", "tags", "vcard"};
    auto words = [&](const QString& t) {
        QStringList found;
        for (const auto& m : token.globalMatch(QString(t).remove(u'&'))) {
            QString w = m.captured();
            // Marks that end a token are dropped, so "fichier:" or a sentence's last "exist."
            // still counts as a word, while inner marks keep "END:VCARD" a name.
            while (w.endsWith(u'.') || w.endsWith(u':') || w.endsWith(u'-'))
                w.chop(1);
            if (word.match(w).hasMatch() && !alike.contains(w.toLower()))
                found << w.toLower();
        }
        return found;
    };
    // The other text's words are found once, then each word of the first text is looked up in
    // them; a repeated word is reported once, in the order it first appears.
    const QStringList inOther = words(other);
    QStringList shared;
    for (const QString& w : words(text))
        if (inOther.contains(w) && !shared.contains(w))
            shared << w;
    return shared;
}

// UTF-8 bytes of a text, held one Windows-1252 character per byte (as an input without mark is read).
QString asCp1252Bytes(const char* utf8) {
    // Each byte of the UTF-8 input becomes its own Windows-1252 character, so a two-byte letter
    // turns into two characters: the garbled form that the cleaning functions must mend.
    return Cp1252::decode(QByteArrayView(utf8));
}

} // namespace

// QTest runs every private slot as a test, in the order declared; an x_data slot is never run
// alone but feeds the rows of x.
class TestUtilities : public QObject {
    Q_OBJECT
private:
    // The folder is made when the test object is built and removed when it goes. Files put here by
    // encodeFile, pictureSize and writeFileAtomic stay for the later tests, so no test lists this
    // folder's contents.
    QTemporaryDir m_dir;

    // The writing tests run with new files made in one step where the system can, and the
    // portable way.
    static void bothWays() {
        // The "quick" column picks FileAccess::Quick or FileAccess::Portable in each writing test.
        QTest::addColumn<bool>("quick");
        QTest::newRow("one step") << true;
        QTest::newRow("portable") << false;
    }

private slots:
    // Each row gives a language, a message id and the exact text Mess must return.
    void messages_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<Msg>("msg");
        QTest::addColumn<QString>("text");
        const Language fr = Language::French, en = Language::English;
        // Ids cast from large numbers give each language's fallback text.
        QTest::newRow("FR fallback") << fr << Msg(0xFFFF) << QStringLiteral("Erreur non répertoriée");
        QTest::newRow("EN fallback") << en << Msg(0xFFFE) << "Error unknown";
        QTest::newRow("EN empty file") << en << Msg::EmptyFile << "Empty file";
        QTest::newRow("FR done") << fr << Msg::ConversionDone << QStringLiteral("--> Conversion terminée");
        // The French text puts a blank before the colon and both keep a blank after it, so the
        // caller's text follows with no extra space.
        QTest::newRow("FR trailing blank") << fr << Msg::SyntaxName << "--> Erreur Syntaxe dans NAME (%1) : ";
        QTest::newRow("EN trailing blank") << en << Msg::SyntaxEmail << "--> Syntax error in EMAIL (%1) : ";
        QTest::newRow("EN photos") << en << Msg::PhotosFolderMissing << "The photos directory doesn't exist";
        QTest::newRow("EN output") << en << Msg::OutputFolderMissing << "The output directory doesn't exist";
        QTest::newRow("FR output") << fr << Msg::OutputFolderMissing
                                   << QStringLiteral("Le répertoire de sortie n'existe pas");
        QTest::newRow("FR overwrite") << fr << Msg::Overwrite << QStringLiteral("Le fichier \"%1\" existe déjà, écraser ?");
        QTest::newRow("EN overwrite") << en << Msg::Overwrite << "The file \"%1\" already exists. Overwrite?";
        QTest::newRow("FR ImageCache as written")
            << fr << Msg::CannotCreateImageCache << QStringLiteral("Impossible de créer le répertoire ImageCache");
        QTest::newRow("EN ImageCache") << en << Msg::CannotCreateImageCache
                                       << "Unable to create the ImageCache directory";
        // A button caption from Mess comes without its "&" Alt mark.
        QTest::newRow("FR caption without its Alt mark") << fr << Msg::OutputFolderButton << "Rep. Sortie";
        QTest::newRow("EN caption without its Alt mark") << en << Msg::SaveLog << "Save log...";
    }
    void messages() {
        QFETCH(Language, language);
        QFETCH(Msg, msg);
        QFETCH(QString, text);
        // An exact comparison, so a lost trailing blank or quote fails the row.
        QCOMPARE(Mess(language, msg), text);
    }

    // No English text keeps a word of its French twin: a caption left in French shows here.
    void englishTextsHoldNoFrench() {
        // The rule finds the captions of an English window left half French.
        QCOMPARE(sharedWords(QStringLiteral("Supprimer les tags X-S&YNC"), Mess(Language::French, Msg::DropTagSync)),
                 QStringList{"supprimer"});
        // Worked case: the tokens are Ajout, photos, logos, à, fichier and Phonebook.dat. "photos"
        // and "logos" are alike in both languages, "à" is too short and "Phonebook.dat" holds a
        // dot, which leaves ajout and fichier when the French caption holds them.
        QCOMPARE(sharedWords(QStringLiteral("Ajout photos/logos à fichier Phoneboo&k.dat"),
                             AltCaption(Language::French, Msg::PhoneBookAction)),
                 (QStringList{"ajout", "fichier"}));
        // Walks each numeric Msg value from 0 up to and including CannotCreateOutputFolder. A
        // failure names the number, the English text and the French words it holds.
        for (quint16 t = 0; t <= quint16(Msg::CannotCreateOutputFolder); ++t) {
            const QString en = AltCaption(Language::English, Msg(t));
            const QString fr = AltCaption(Language::French, Msg(t));
            const QStringList french = sharedWords(en, fr);
            QVERIFY2(french.isEmpty(),
                     qPrintable(QStringLiteral("%1: \"%2\" holds %3").arg(t).arg(en, french.join(u','))));
        }
    }

    // Both languages of every error text take the same arguments, and a file name holding "%2"
    // is put in as it is.
    void errorTexts() {
        // "%" followed by one digit, so "%10" would be read as "%1".
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        // Covers the ids from CannotOpen through StoppedByUser, the error texts.
        for (quint16 t = quint16(Msg::CannotOpen); t <= quint16(Msg::StoppedByUser); ++t) {
            const QString fr = Mess(Language::French, Msg(t));
            const QString en = Mess(Language::English, Msg(t));
            QStringList inFr, inEn;
            for (const auto& m : placeholder.globalMatch(fr))
                inFr.append(m.captured());
            for (const auto& m : placeholder.globalMatch(en))
                inEn.append(m.captured());
            // Sorting lets each language place its arguments in its own order: "%2 … %1" and "%1 …
            // %2" both give ["%1", "%2"]. A repeated "%1" still has to appear the same number of
            // times in both.
            inFr.sort();
            inEn.sort();
            // The French text must exist and differ from the English, so an untranslated copy
            // fails.
            QVERIFY2(!fr.isEmpty() && fr != en && inFr == inEn, qPrintable(fr + u'|' + en));
        }
        // The "%2" inside the file name must survive while "denied" fills the second slot of the
        // message. Were the arguments put in one after the other, the name's "%2" would be taken
        // as the next slot.
        const FileReadError e(Msg::CannotOpen, QStringLiteral("a%2b.vcf"), QStringLiteral("denied"));
        QCOMPARE(e.message(), QStringLiteral("Cannot open \"a%2b.vcf\": denied"));
        // message() gives the English text, while errorLine puts "-> ", the error's kind and " Err
        // " before the text in the chosen language.
        QCOMPARE(e.errorLine(Language::French),
                 QStringLiteral("-> FileReadError Err Impossible d'ouvrir \"a%2b.vcf\" : denied"));
        const GenericError plain(QStringLiteral("boom"));
        // A GenericError shows as "Error" and its text is passed through as given, whatever the
        // language.
        QCOMPARE(plain.errorLine(Language::French), QStringLiteral("-> Error Err boom"));
    }
    void elimineXSync_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // The rows show the first ";X-SYNC" cut out up to, but not including, the next ";" or ":".
        QTest::newRow("before a parameter") << "TEL;X-SYNC=3;CELL:0601"
                                            << "TEL;CELL:0601";
        QTest::newRow("before the value") << "TEL;X-SYNC=3:0601"
                                          << "TEL:0601";
        // Only the first tag goes, so a second one must be dropped by another pass.
        QTest::newRow("only the first") << "TEL;X-SYNC=1;X-SYNC=2;CELL:06"
                                        << "TEL;X-SYNC=2;CELL:06";
        // The match is case-sensitive.
        QTest::newRow("lower case left alone") << "TEL;x-sync=1:06"
                                               << "TEL;x-sync=1:06";
        // With no ";" or ":" after the tag there is no end to cut to, and the line stays as it is.
        QTest::newRow("nothing after") << "TEL;X-SYNC"
                                       << "TEL;X-SYNC";
        // The tag is removed even inside a value: "a;X-SYNC b" loses ";X-SYNC b", which leaves
        // "NOTE:a:c".
        QTest::newRow("inside the value") << "NOTE:a;X-SYNC b:c"
                                          << "NOTE:a:c";
        QTest::newRow("no parameter") << "FN:Jean"
                                      << "FN:Jean";
    }
    void elimineXSync() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // Only the X-SYNC pass is on, so no other change can alter the lines compared.
        InputLines::Passes xsync;
        xsync.xsync = true;
        // From a list in memory, and from a file's bytes as a conversion reads them.
        LineList list(QStringList{"BEGIN:VCARD", line, ""});
        // A line list and loaded file bytes are both read through InputLines, so both paths are
        // checked with the same rows.
        InputLines fromList(list, xsync);
        InputText text;
        // The CRLF ends and the blank last line match what a saved vCard holds; the test lines are
        // ASCII, so toLatin1 keeps them as they are.
        text.loadBytes(QStringLiteral("in.vcf"), "BEGIN:VCARD\r\n" + line.toLatin1() + "\r\n\r\n");
        InputLines fromText(text, xsync);
        // Both sources must give the same three lines, and the empty third line shows that a
        // trailing blank line is kept.
        for (InputLines* lines : {&fromList, &fromText}) {
            QStringList got;
            // next fills l and returns false once the lines are used up.
            for (QString l; lines->next(l);)
                got << l;
            QCOMPARE(got, (QStringList{"BEGIN:VCARD", expected, ""}));
        }
    }

    // Pins the ids drawn from the seeds 0, 12345 and the largest 32-bit value, and the state after
    // one draw. Any change to the generator or to the id's layout shows here.
    void elementIdSequence() {
        ElementIds ids(0);
        QCOMPARE(ids.next(), QStringLiteral("00000808-DC6C-33DC-45DD-ABF05195296B"));
        QCOMPARE(ids.state(), 694906232u);
        QCOMPARE(ids.next(), QStringLiteral("5F4A6CF8-14FE-798B-1210-D7410F4A4B15"));
        QCOMPARE(ElementIds(12345).next(), QStringLiteral("62A54A12-1469-8DB8-A237-577270A1144D"));
        QCOMPARE(ElementIds(0xFFFFFFFFu).next(), QStringLiteral("F7F633A3-84FE-21DA-DFC9-064D79BFF38A"));
    }

    void elementIdFormat() {
        // A seed from the clock differs from run to run, so only the form and uniqueness of the
        // ids are checked.
        ElementIds ids(ElementIds::clockSeed());
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = ids.next();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // Without its dashes an id is 32 hex digits.
            const QString digits = QString(id).remove(u'-');
            // The digits are taken four at a time, which lines each group up with one draw.
            for (int d = 0; d < 32; d += 4)
                QVERIFY2(digits.mid(d, 4) != QLatin1String("FFFF"), qPrintable(id)); // every draw is below 65535
            seen.insert(id);
        }
        // 200 ids must all differ; one repeat would leave 199 in the set.
        QCOMPARE(seen.size(), 200);
    }

    void names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filtered");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("slashes") << " A/B/C "
                                 << "A B C"
                                 << "A B C";
        // Both colons become blanks, and trimming leaves nothing.
        QTest::newRow("two colons") << "::"
                                    << ""
                                    << "";
        QTest::newRow("angle brackets") << " <Jean> "
                                        << "Jean"
                                        << "Jean";
        QTest::newRow("all nine") << "a\"b/c\\d*e?f<g>h|i:j"
                                  << "a b c d e f g h i j"
                                  << "a b c d e f g h i j";
        QTest::newRow("controls trimmed") << "\t\x01Nom\x1F "
                                          << "Nom"
                                          << "Nom";
        // filtreinterdits keeps the three characters of the mark and only blanks the "<".
        // NettoieNom drops the mark, and "Dupont" is left after trimming.
        QTest::newRow("UTF-8 mark, then a forbidden character")
            << QString::fromUtf16(u"\u00EF\u00BB\u00BF<Dupont") << QString::fromUtf16(u"\u00EF\u00BB\u00BF Dupont")
            << "Dupont";
        QTest::newRow("inner controls become blanks") << "a\tb\nc\x7F" "d"
                                                      << "a b c d"
                                                      << "a b c d";
        // The filter keeps the garbled pairs, and NettoieNom reads them back as UTF-8, giving "Zoë
        // Élise".
        QTest::newRow("UTF-8 as Windows-1252 bytes")
            << asCp1252Bytes("Zo\xC3\xAB \xC3\x89lise") << asCp1252Bytes("Zo\xC3\xAB \xC3\x89lise")
            << QStringLiteral("Zo\u00EB \u00C9lise");
        // The euro's middle byte has a Windows-1252 letter of its own above U+00FF, and NettoieNom
        // still maps it back to its byte before decoding.
        QTest::newRow("UTF-8 euro via 0x82 0xAC")
            << QStringLiteral("\u00E2\u201A\u00AC 5") << QStringLiteral("\u00E2\u201A\u00AC 5")
            << QStringLiteral("\u20AC 5");
        QTest::newRow("Windows-1252 name kept")
            << QStringLiteral("Ren\u00E9e") << QStringLiteral("Ren\u00E9e") << QStringLiteral("Ren\u00E9e");
        QTest::newRow("outside Windows-1252 kept")
            << QStringLiteral("\u0141\u00F3d\u017A") << QStringLiteral("\u0141\u00F3d\u017A")
            << QStringLiteral("\u0141\u00F3d\u017A");
        // The no-break space is kept at the start: trimming removes only the blanks and controls
        // shown in the other rows.
        QTest::newRow("nbsp is not trimmed")
            << QStringLiteral("\u00A0x") << QStringLiteral("\u00A0x") << QStringLiteral("\u00A0x");
        // A name that reads as something else: a right-to-left override makes "rlo<U+202E>FDP.exe"
        // show as "rloexe.PDF".
        QTest::newRow("right-to-left override")
            << QStringLiteral("rlo\u202EFDP.exe") << QStringLiteral("rlo FDP.exe") << QStringLiteral("rlo FDP.exe");
        // Each of these becomes a blank; the first and last then go with the trim.
        QTest::newRow("C1 controls, line and paragraph separators")
            << QStringLiteral("\u0085a\u0080b\u009Fc\u2028d\u2029") << QStringLiteral("a b c d")
            << QStringLiteral("a b c d");
        // Every direction mark, embedding, override and isolate becomes a blank.
        QTest::newRow("every bidirectional control")
            << QStringLiteral("\u200Ea\u200Fb\u202Ac\u202Bd\u202Ce\u202Df\u2066g\u2067h\u2068i\u2069")
            << QStringLiteral("a b c d e f g h i") << QStringLiteral("a b c d e f g h i");
        // Code points just next to the direction controls are kept, which shows that only the
        // exact controls are matched.
        QTest::newRow("neighbours of the bidirectional controls kept")
            << QStringLiteral("a\u200Db\u2027c\u202Fd\u2065e\u206A") << QStringLiteral("a\u200Db\u2027c\u202Fd\u2065e\u206A")
            << QStringLiteral("a\u200Db\u2027c\u202Fd\u2065e\u206A");
        // In UTF-8 bytes these are two and three characters that no rule looks at: they go once decoded.
        QTest::newRow("controls as UTF-8 bytes go once decoded")
            << asCp1252Bytes("a\xC2\x85" "b\xE2\x80\xAE" "c\xE2\x80\xA8")
            << asCp1252Bytes("a\xC2\x85" "b\xE2\x80\xAE" "c\xE2\x80\xA8") << QStringLiteral("a b c");
    }
    void names() {
        QFETCH(QString, text);
        QFETCH(QString, filtered);
        QFETCH(QString, cleaned);
        // Both functions get the raw text: NettoieNom is not fed the filter's result.
        QCOMPARE(filtreinterdits(text), filtered);
        QCOMPARE(NettoieNom(text), cleaned);
    }

    // A name too long for a file system is cut at a character boundary so that the name and its
    // suffix take 255 bytes of UTF-8 at most.
    void fitFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("fitted");
        const QString a300(300, u'a');
        // With no cut needed, even the name's trailing blank stays.
        QTest::newRow("short name as it is") << QStringLiteral("00004 ") << QStringLiteral(".VCF")
                                             << QStringLiteral("00004 .VCF");
        // 251 + 4 = 255 bytes, exactly the limit, so nothing is cut.
        QTest::newRow("exactly 255 bytes") << QString(251, u'a') << QStringLiteral(".VCF")
                                           << QString(251, u'a') + QStringLiteral(".VCF");
        // "00001 " takes 6 bytes and " (PHOTO).VCF" takes 12, so 255 − 6 − 12 = 237 letters
        // remain.
        QTest::newRow("300 letters") << QStringLiteral("00001 ") + a300 << QStringLiteral(" (PHOTO).VCF")
                                     << QStringLiteral("00001 ") + QString(237, u'a') + QStringLiteral(" (PHOTO).VCF");
        // 90 characters of three bytes: 80 of them fit beside "00001 " and ".contact".
        QTest::newRow("CJK") << QStringLiteral("00001 ") + QString(90, QChar(0x4E2D)) << QStringLiteral(".contact")
                             << QStringLiteral("00001 ") + QString(80, QChar(0x4E2D)) + QStringLiteral(".contact");
        // Each "é" takes two bytes: (255 − 4) / 2 = 125.5, so 125 letters fit, which is 254 bytes
        // in all.
        QTest::newRow("two-byte letters") << QString(200, QChar(0xE9)) << QStringLiteral(".VCF")
                                          << QString(125, QChar(0xE9)) + QStringLiteral(".VCF");
        // The emoji's four bytes would end one past the limit: it goes whole, never half a pair.
        QTest::newRow("emoji at the cut") << QString(248, u'a') + QStringLiteral("\U0001F600b") << QStringLiteral(".VCF")
                                          << QString(248, u'a') + QStringLiteral(".VCF");
        // 247 + 4 + 4 = 255 bytes, so the emoji fits, and the "b" after it would go over.
        QTest::newRow("emoji that fits") << QString(247, u'a') + QStringLiteral("\U0001F600b") << QStringLiteral(".VCF")
                                         << QString(247, u'a') + QStringLiteral("\U0001F600.VCF");
        // 251 bytes are left for the name, so the cut falls after the two blanks; they are then
        // dropped, which leaves the 249 letters.
        QTest::newRow("blanks at the cut go") << QString(249, u'a') + QStringLiteral("  bc") << QStringLiteral(".VCF")
                                              << QString(249, u'a') + QStringLiteral(".VCF");
    }
    void fitFileName() {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, fitted);
        const QString got = FitFileName(name, suffix);
        QCOMPARE(got, fitted);
        // The checks hold for every row, beyond the expected text.
        QVERIFY(got.toUtf8().size() <= 255);
        // A lone half of a surrogate pair does not survive the round trip through UTF-8, so any
        // change here shows a bad cut.
        QVERIFY(QString::fromUtf8(got.toUtf8()) == got); // no half of a pair left
    }

    // The names that Windows keeps for devices, whatever their case and extension; names that
    // only begin like one are plain names.
    void deviceNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("device");
        // Case does not matter, and the name is judged by what comes before its first dot: "CON
        // .vcf" counts even with a blank, and "nul.tar.gz" counts by "nul".
        for (const char* name : {"CON", "prn", "Aux", "nul.dat", "COM1.vcf", "com9", "LPT1.VCF", "lpt9.txt", "CON .vcf",
                                 "nul.tar.gz", "AUX."})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Only COM1–COM9 and LPT1–LPT9 count, so COM0, COM10 and plain LPT do not. A device name
        // must be the whole first part: "xnul", "nul_x" and the empty first part of ".nul" are
        // plain names.
        for (const char* name : {"CONSOLE.vcf", "COM0.vcf", "COM10.vcf", "LPT.vcf", "xnul.dat", "nul_x.dat", ".nul",
                                 "merged.vcf", ""})
            QTest::newRow(*name ? name : "empty") << QString::fromLatin1(name) << false;
    }
    void deviceNames() {
        QFETCH(QString, name);
        QFETCH(bool, device);
        QCOMPARE(IsDeviceName(name), device);
    }

    // A list or log line holds nothing for a terminal to obey: controls but the tab are blanks.
    void shownLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("NICKNAME:Jo") << QStringLiteral("NICKNAME:Jo");
        // Only ESC and BEL become blanks; the rest of each sequence stays as plain text, so the
        // terminal sees no command.
        QTest::newRow("escape sequence") << QStringLiteral("a\x1B[31mb\x1B]0;title\x07")
                                         << QStringLiteral("a [31mb ]0;title ");
        // Each control is replaced on its own, so "\r\n" becomes two blanks.
        QTest::newRow("line ends") << QStringLiteral("a\r\nb\nc\rd") << QStringLiteral("a  b c d");
        // DEL and the C1 controls U+0085 and U+009B are blanked, while the no-break space, not a
        // control, is kept.
        QTest::newRow("tab kept, DEL and C1 blanked")
            << QStringLiteral("a\tb\x7F" "c\u0085d\u009Be\u00A0f")
            << QStringLiteral("a\tb c d e\u00A0f");
        // The length of 5 is given so the NUL inside is kept rather than ending the string.
        QTest::newRow("NUL and backspace") << QString::fromUtf16(u"a\0b\bc", 5) << QStringLiteral("a b c");
    }
    void shownLine() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(ShownLine(line), shown);
    }

    // The run is found the same wherever it ends, inside or at the edge of a block of sixteen.
    void asciiRun() {
        const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"); // 44
        // An empty string has a run of 0.
        QCOMPARE(asciiRunLength(QString()), 0);
        QCOMPARE(asciiRunLength(ascii), ascii.size());
        // With 44 = 16 + 16 + 12, the stopping character lands inside both full blocks, on their
        // edges and in the tail.
        for (qsizetype at = 0; at < ascii.size(); ++at) {
            // U+0080 is the first character above ASCII, and U+FFFF the last of its range.
            for (const char16_t c : {char16_t(0x80), char16_t(0xE9), char16_t(0xFFFF)}) {
                QString t = ascii;
                t[at] = QChar(c);
                QCOMPARE(asciiRunLength(t), at);
            }
            QString controls = ascii;
            controls[at] = QChar(u'\t');
            // By default a tab counts as ASCII, but with 0x20 as the lowest code a tab ends the
            // run.
            QCOMPARE(asciiRunLength(controls), ascii.size());
            QCOMPARE(asciiRunLength(controls, 0x20), at);
        }
    }

    void reDecode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // ReDecodeUtf8 reads text whose characters each stand for one Windows-1252 byte and turns
        // valid UTF-8 sequences back into the characters they encode.
        QTest::newRow("ascii") << "plain"
                               << "plain";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("two-byte") << QStringLiteral("\u00C3\u00A9t\u00C3\u00A9") << QStringLiteral("\u00E9t\u00E9");
        QTest::newRow("four-byte") << QStringLiteral("\u00F0\u0178\u02DC\u20AC") << QStringLiteral("\U0001F600");
        // A lead byte with nothing after it is left as it is.
        QTest::newRow("cut sequence kept") << QStringLiteral("\u00C3") << QStringLiteral("\u00C3");
        // An overlong two-byte form is not valid UTF-8, so both characters stay.
        QTest::newRow("overlong kept") << QStringLiteral("\u00C0\u00AF") << QStringLiteral("\u00C0\u00AF");
        // The ASCII run passes a block of sixteen before the pair, so decoding must resume after
        // it.
        QTest::newRow("two-byte after a long ASCII run")
            << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz \u00C3\u00A9")
            << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz \u00E9");
        // U+4E2D has no Windows-1252 byte, so the text cannot be bytes, and even the valid pair
        // before it is left alone.
        QTest::newRow("no exact byte kept")
            << QStringLiteral("\u00C3\u00A9\u4E2D") << QStringLiteral("\u00C3\u00A9\u4E2D");
    }
    void reDecode() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReDecodeUtf8(text), expected);
    }

    void encodeFile() {
        const QString abc = m_dir.filePath(QStringLiteral("abc.jpg"));
        writeBytes(abc, "abc");
        // The output starts as "junk" to show that it is replaced, not added to.
        QByteArray s("junk");
        QVERIFY(EncodeFile(abc, s));
        QCOMPARE(s, QByteArray("YWJj"));

        // 60 bytes give 80 base64 characters, so a line break comes after 76 and 4 follow.
        QByteArray sixty;
        for (int i = 0; i < 60; ++i)
            sixty += char(i);
        const QString longer = m_dir.filePath(QStringLiteral("sixty.jpg"));
        writeBytes(longer, sixty);
        QVERIFY(EncodeFile(longer, s));
        const QByteArray b64 = sixty.toBase64();
        // Lines are cut at 76 characters and joined with CRLF.
        QCOMPARE(s, b64.left(76) + "\r\n" + b64.mid(76));

        const QString empty = m_dir.filePath(QStringLiteral("empty.jpg"));
        writeBytes(empty, QByteArray());
        s = "junk";
        // An empty picture file counts as a failure and leaves the output empty.
        QVERIFY(!EncodeFile(empty, s));
        QVERIFY(s.isEmpty());

        s = "junk";
        // A missing file and a folder named like a picture both return false and empty the output.
        QVERIFY(!EncodeFile(m_dir.filePath(QStringLiteral("missing.jpg")), s));
        QVERIFY(s.isEmpty());

        const QString folder = m_dir.filePath(QStringLiteral("folder.jpg"));
        QVERIFY(QDir().mkpath(folder));
        s = "junk";
        QVERIFY(!EncodeFile(folder, s));
        QVERIFY(s.isEmpty());
    }

    // A picture of more than 16 MB is refused from its size alone: a sparse file of 200 MB is
    // never read. 16 MB itself is read.
    void pictureSize() {
        const QString limit = m_dir.filePath(QStringLiteral("limit.jpg"));
        const QString sparse = m_dir.filePath(QStringLiteral("sparse.jpg"));
        // resize extends a new file without writing its bytes, so even 200 MB takes little disk on
        // most file systems.
        for (const auto& [path, size] : {std::pair{limit, kPictureMaxBytes}, std::pair{sparse, qint64(200) << 20}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        // A picture of exactly kPictureMaxBytes is read whole.
        QCOMPARE(ReadPicture(limit).size(), kPictureMaxBytes);
        // One byte more puts the same file over the limit.
        QFile::resize(limit, kPictureMaxBytes + 1);
        QByteArray s("junk");
        for (const QString& path : {limit, sparse}) {
            try {
                // A picture over the limit makes EncodeFile throw FileReadError, unlike the empty
                // or missing files above, where it returns false.
                EncodeFile(path, s);
                QFAIL("no error");
            } catch (const FileReadError& e) {
                // The size in the expected text is read back from the file system.
                const qint64 size = QFileInfo(path).size();
                QCOMPARE(e.message(), QStringLiteral("The picture \"%1\" holds %2 bytes, more than the 16 MB a "
                                                     "picture may have: it was left out")
                                          .arg(path)
                                          .arg(size));
            }
            QVERIFY_THROWS_EXCEPTION(FileReadError, ReadPicture(path));
        }
        // The output was "junk" before the calls, so the refusal still empties it.
        QVERIFY(s.isEmpty());
    }

    void ecrirePhoto_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("continuation");
        QTest::addColumn<QStringList>("lines");
        // The prefix is 32 characters long, so 44 data characters make a 76-character line.
        const QString photo = QStringLiteral("PHOTO;ENCODING=BASE64;TYPE=JPEG:");
        const QByteArray d44(44, 'A'), d48(48, 'B'), d156(156, 'C');
        QTest::newRow("empty data writes nothing") << photo << QByteArray() << " " << QStringList();
        QTest::newRow("76 characters, one line") << photo << d44 << " " << QStringList{photo + QString(d44)};
        // The first line holds 78 characters with its prefix: 32 + 46, and the last 2 go on a line
        // that starts with the continuation.
        QTest::newRow("78 then 2") << photo << d48 << " "
                                   << QStringList{photo + QString(d48.left(46)), " " + QString(d48.right(2))};
        // The data is padded with "=" to a multiple of four: 10 becomes 12 and 5 becomes 8.
        QTest::newRow("10 characters padded")
            << photo << QByteArray("0123456789") << " " << QStringList{photo + "0123456789=="};
        QTest::newRow("7 gets one =") << QString() << QByteArray("abcdefg") << " " << QStringList{"abcdefg="};
        QTest::newRow("5 gets three =") << QString() << QByteArray("abcde") << " " << QStringList{"abcde==="};
        QTest::newRow("8 gets none") << QString() << QByteArray("abcdefgh") << " " << QStringList{"abcdefgh"};
        // Blanks, tabs and line ends are dropped before counting, leaving 8 characters and no
        // padding.
        QTest::newRow("every blank and line end removed")
            << QString() << QByteArray("ab\r\ncd\nef  g\th") << " " << QStringList{"abcdefgh"};
        // Data of blanks only writes no line at all, not even the prefix.
        QTest::newRow("blanks only: no line") << QString("PHOTO:") << QByteArray(" \r\n\t") << " " << QStringList{};
        // With an empty continuation, 156 = 78 + 78 characters fill two lines exactly.
        QTest::newRow("contact: 156 is two lines")
            << QString() << d156 << "" << QStringList{QString(d156.left(78)), QString(d156.mid(78))};
        // 156 + 4 = 160 characters once the CRLF goes: 78 on the first line, then the continuation
        // and 78, then the continuation and "DEFG".
        QTest::newRow("vCard: 157 data, three lines")
            << QString() << QByteArray(156, 'C') + "DEF\r\nG"
            << " " << QStringList{QString(d156.left(78)), " " + QString(d156.mid(78)), " DEFG"};
    }
    void ecrirePhoto() {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, data);
        QFETCH(QString, continuation);
        QFETCH(QStringList, lines);
        // The list starts with one line to show the photo lines are added after it.
        LineList out(QStringList{"BEGIN:VCARD"});
        EcrirePhotoLignes(prefix, data, out, continuation);
        QCOMPARE(out, QStringList{"BEGIN:VCARD"} + lines);
    }

    void writeFileAtomic_data() { bothWays(); }
    void writeFileAtomic() {
        QFETCH(bool, quick);
        const FileAccess access = quick ? FileAccess::Quick : FileAccess::Portable;
        const QString file = m_dir.filePath(QStringLiteral("atomic.vcf"));
        // The second write must replace the first whole.
        WriteFileAtomic(file, "first", WriteTarget::UserChosen, access);
        WriteFileAtomic(file, "second", WriteTarget::UserChosen, access);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("second"));
        try {
            // The path is a folder, so the write fails with a FileWriteError whose message holds
            // that path.
            WriteFileAtomic(m_dir.path(), "x", WriteTarget::UserChosen, access);
            QFAIL("no error raised");
        } catch (const FileWriteError& e) {
            QVERIFY(e.message().contains(m_dir.path()));
        }
    }

#ifdef Q_OS_UNIX
    // A link to a file: the file it names gets the new text and the link stays. A link to a
    // missing file is refused, so nothing is created elsewhere. No temporary file is left.
    void writeFileAtomicLinks_data() { bothWays(); }
    void writeFileAtomicLinks() {
        QFETCH(bool, quick);
        const FileAccess access = quick ? FileAccess::Quick : FileAccess::Portable;
        // A folder of its own, so the listing at the end sees only the files made here.
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.vcf"));
        const QString link = dir.filePath(QStringLiteral("link.vcf"));
        const QString dangling = dir.filePath(QStringLiteral("dangling.vcf"));
        WriteFileAtomic(real, "old", WriteTarget::UserChosen, access);
        // QFile::link takes the target first, then the link's name.
        QVERIFY(QFile::link(real, link));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing.vcf")), dangling));
        WriteFileAtomic(link, "new", WriteTarget::UserChosen, access);
        QVERIFY(QFileInfo(link).isSymLink());
        QFile f(real);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        // The link's target does not exist, so the write is refused.
        QVERIFY_THROWS_EXCEPTION(FileWriteError, WriteFileAtomic(dangling, "x", WriteTarget::UserChosen, access));
        // Only the three names remain: no temporary file is left and "missing.vcf" was never made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"dangling.vcf", "link.vcf", "real.vcf"}));
    }
#endif

    // A file made in one step: all of it under its name, or nothing when the name is taken
    // (whatever holds it stays as it was) or the folder is missing.
    void createComplete_data() {
        QTest::addColumn<QString>("taken"); // what holds the name first: "", "file", "folder", "link"
        QTest::addColumn<QString>("name");
        QTest::addColumn<Platform::NewFile>("result");
        QTest::newRow("new") << "" << "new.vcf" << Platform::NewFile::Created;
        QTest::newRow("empty contents") << "" << "empty.vcf" << Platform::NewFile::Created;
        QTest::newRow("file") << "file" << "taken.vcf" << Platform::NewFile::NameTaken;
        QTest::newRow("folder") << "folder" << "taken.vcf" << Platform::NewFile::NameTaken;
#ifdef Q_OS_UNIX
        QTest::newRow("link to a missing file") << "link" << "taken.vcf" << Platform::NewFile::NameTaken;
#endif
        // When the parent folder does not exist, the result is NotDone.
        QTest::newRow("missing folder") << "" << "missing/new.vcf" << Platform::NewFile::NotDone;
    }
    void createComplete() {
        QFETCH(QString, taken);
        QFETCH(QString, name);
        QFETCH(Platform::NewFile, result);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        // A probe file shows whether this system can make a file in one step; if not, the test is
        // skipped.
        if (Platform::createComplete(QFile::encodeName(dir.filePath(QStringLiteral("probe"))), "") !=
                Platform::NewFile::Created)
            QSKIP("no file made in one step here");
        // The probe is removed so the listing below sees only the file under test.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("probe"))));
        if (taken == u"file")
            writeBytes(file, "old");
        else if (taken == u"folder")
            QVERIFY(QDir().mkdir(file));
        else if (taken == u"link")
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.vcf")), file));
        // Every row writes 70000 bytes except "empty contents", which writes none.
        const QByteArray data = name.startsWith(u"empty") ? QByteArray() : QByteArray(70000, 'v');
        QCOMPARE(Platform::createComplete(QFile::encodeName(file), data), result);
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // A failed make leaves the folder empty.
        if (result == Platform::NewFile::NotDone) {
            QVERIFY(left.isEmpty());
            return;
        }
        // Exactly one entry, the name itself, so no temporary file is left beside it.
        QCOMPARE(left, QStringList{name});
        QFile f(file);
        // A new file holds the data, while a file that was there keeps "old".
        if (taken.isEmpty() || taken == u"file") {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), taken.isEmpty() ? data : QByteArray("old"));
        } else {
            // A folder or link keeps its place, and the link still points nowhere, so the name
            // does not lead to a file.
            QVERIFY(!QFileInfo(file).isFile());
        }
    }

    void pictureFolder() {
        QTemporaryDir dir;
        const QString folder = dir.path();
        writeBytes(dir.filePath(QStringLiteral("Dupont Jean.jpg")), "x");
        // The check must run on a file system that tells letter cases apart; otherwise the test is
        // skipped.
        if (QFileInfo::exists(dir.filePath(QStringLiteral("DUPONT JEAN.JPG"))))
            QSKIP("The file system ignores letter case: names that differ only in case are one file");
        writeBytes(dir.filePath(QStringLiteral("martin paul.JPG")), "x");
        writeBytes(dir.filePath(QStringLiteral("MARTIN PAUL.jpg")), "x");
        writeBytes(dir.filePath(QStringLiteral("\u00C9lise.jpg")), "x");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Folder.jpg"))));
        writeBytes(dir.filePath(QStringLiteral("folder.JPG")), "x");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Only Folder.jpg"))));

        QCOMPARE(PictureFolder(folder).find(QStringLiteral("Dupont Jean.jpg")), folder + "/Dupont Jean.jpg");
        // The name is matched without regard to case, and the path returned keeps the case on
        // disk.
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("dupont jean.JPG")), folder + "/Dupont Jean.jpg");
        // Several candidates: the first in UTF-16 order ('M' before 'm').
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("Martin Paul.jpg")), folder + "/MARTIN PAUL.jpg");
        // When the exact name exists, it wins over the candidate that comes first in order.
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("martin paul.JPG")), folder + "/martin paul.JPG");
        // Case folding reaches past ASCII: "é" finds "É".
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("\u00E9LISE.JPG")), folder + QStringLiteral("/\u00C9lise.jpg"));
        // The exact name is a folder, so it is passed over for the file "folder.JPG".
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("Folder.jpg")), folder + "/folder.JPG");
        // A name held only by a folder gives an empty path.
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("Only Folder.jpg")), QString());
        QCOMPARE(PictureFolder(folder).find(QStringLiteral("Nobody.jpg")), QString());
        // A trailing slash on the folder does not double the separator.
        QCOMPARE(PictureFolder(folder + "/").find(QStringLiteral("Dupont Jean.jpg")), folder + "/Dupont Jean.jpg");
        // A missing folder finds nothing.
        QCOMPARE(PictureFolder(folder + "/missing").find(QStringLiteral("Dupont Jean.jpg")), QString());
    }

    void joinPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "/photos"
                               << "/photos/a.jpg";
        QTest::newRow("slash") << "/photos/"
                               << "/photos/a.jpg";
        // A folder ending in a backslash gets no extra separator.
        QTest::newRow("backslash") << "C:\\photos\\"
                                   << "C:\\photos\\a.jpg";
        // An empty folder gives the bare file name.
        QTest::newRow("empty") << ""
                               << "a.jpg";
    }
    void joinPath() {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(JoinPath(folder, QStringLiteral("a.jpg")), joined);
    }

    void appConfigDir() {
        // The value and whether it was set are saved so the variable can be put back at the end.
        const QByteArray saved = qgetenv("APPDATA");
        const bool had = qEnvironmentVariableIsSet("APPDATA");
        qputenv("APPDATA", "/some/roaming");
        QCOMPARE(GetAppConfigDir(), QStringLiteral("/some/roaming"));
        // An empty APPDATA counts the same as an unset one.
        qputenv("APPDATA", "");
        QCOMPARE(GetAppConfigDir(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        qunsetenv("APPDATA");
        QCOMPARE(GetAppConfigDir(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QVERIFY(!GetAppConfigDir().isEmpty());
        // When APPDATA was not set before, it stays unset after the qunsetenv above.
        if (had)
            qputenv("APPDATA", saved);
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
