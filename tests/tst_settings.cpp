// The settings file: start state, reading rules, writing and the round trip.
#include "fakewindow.h"
#include "ui/presenter/kzform.h"
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Registers Ctrl with Qt's meta-type system, which QTest::addColumn<Ctrl> and QFETCH(Ctrl, …) in
// roundTripOfEveryAction need in order to store and fetch a Ctrl in a data row.
Q_DECLARE_METATYPE(Ctrl)

namespace {

// A file that cannot be opened yields an empty array, so a missing Config.txt shows up as a failed
// comparison in the caller rather than as an error here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY may be used because the function returns void; WriteOnly truncates, so each call
// replaces whatever the file held.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Joins the names of every checked action radio with '+', in the fixed order of the radios array;
// for example, split and merge both checked give "split+merge", and none checked gives an empty
// string, which startState uses to prove exactly one action.
QString actionOf(const FakeWindow& w) {
    QStringList on;
    const struct {
        Ctrl c;
        const char* name;
    } radios[] = {{Ctrl::R_SVCFToContacts, "contacts"},
                  {Ctrl::R_SVCFToMVCF, "split"},
                  {Ctrl::R_MVCFToSVCF, "merge"},
                  {Ctrl::R_MyPhonePhoto, "phonebook"}};
    for (const auto& r : radios)
        if (w.isChecked(r.c))
            on << QLatin1String(r.name);
    return on.join(QLatin1Char('+'));
}

// Everything the start state is made of, as "key=value" entries.
QHash<QString, QString> stateOf(const TF_Principal& p, const FakeWindow& w) {
    // Turns a check state into "1" or "0" so the hash matches row entries such as "photo=1".
    auto b = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Only keys named in a row are compared, so a row checks just what it lists; a key a row names
    // that is missing here fails the QVERIFY2 in startState, which prints that key.
    return {
        {"Langue", LanguageCode(p.Langue)},
        {"combo", QString::number(w.combo)},
        {"action", actionOf(w)},
        {"photo", b(w.isChecked(Ctrl::C_Photo))},
        {"logos", b(w.isChecked(Ctrl::C_Logos))},
        {"tagx", b(w.isChecked(Ctrl::C_TagX))},
        {"tagsync", b(w.isChecked(Ctrl::C_TagSync))},
        {"taglabel", b(w.isChecked(Ctrl::C_TagLabel))},
        {"in", b(w.isChecked(Ctrl::C_MyPhoneIn))},
        {"out", b(w.isChecked(Ctrl::C_MyphoneOut))},
        {"outEnabled", b(w.isEnabled(Ctrl::C_MyphoneOut))},
        {"FichierEntree", p.NomFichierEntree},
        {"FichierSortie", p.NomFichierSortie},
        {"RepSortie", p.NomRepSortie},
        {"RepEntree", p.NomRepEntree},
        {"RepPhotos", p.NomRepPhotos},
        {"RepLogos", p.NomRepLogos},
        {"E_InputFiles", w.editText(Ctrl::E_InputFiles)},
        {"E_RepDest", w.editText(Ctrl::E_RepDest)},
        {"E_RepEntree", w.editText(Ctrl::E_RepEntree)},
        {"E_RepPhotos", w.editText(Ctrl::E_RepPhotos)},
        {"E_RepLogos", w.editText(Ctrl::E_RepLogos)},
        {"B_go", w.captions.value(Ctrl::B_go)},
        {"log", w.log.join(QLatin1Char('|'))},
    };
}

// No settings file, and the language line.
void addStartLanguageRows() {
    // An empty QByteArray makes startState write no file at all; this row lists the whole default
    // state, with '@' replaced by m_documents before comparing.
    QTest::newRow("no file: the system's French, split, output box = documents folder")
        << QByteArray()
        << QStringList{"Langue=FR",   "combo=0",        "action=split",   "photo=1",      "logos=1",
                       "tagx=1",      "tagsync=1",      "taglabel=1",     "in=0",         "out=0",
                       "RepSortie=@", "E_RepDest=@",    "E_InputFiles=",  "E_RepEntree=", "E_RepPhotos=",
                       "E_RepLogos=", "FichierSortie=", "B_go=Convertir", "log="};
    // Blanks around the key, the '=' and the value are dropped and the key and code are matched in
    // any case, so "en" gives English, combo index 1 and the Run caption.
    QTest::newRow("lang = en, lower case with blanks")
        << QByteArray("  lang = en  \r\n") << QStringList{"Langue=EN", "combo=1", "B_go=Run"};
    QTest::newRow("English is not switched back by a later FR")
        << QByteArray("Lang=EN\r\nLang=FR\r\n") << QStringList{"Langue=EN", "combo=1"};
    // DE is not a known code, so the language comes from systemLocale, set to fr_FR in startState.
    QTest::newRow("an unknown language is the system's") << QByteArray("Lang=DE\r\n") << QStringList{"Langue=FR"};
}

// How a line's key is recognised.
void addStartKeyRows() {
    // The key must match as a whole, so the output folder keeps its default.
    QTest::newRow("REPSORTIE2 is not REPSORTIE")
        << QByteArray("REPSORTIE2=/x\r\n") << QStringList{"RepSortie=@", "E_RepDest=@"};
    // A line whose key has no '=' is still looked at for later keys, so TagX=False applies while
    // the language keeps its default.
    QTest::newRow("LANG then TagX=False: the key tests resume after LANG")
        << QByteArray("LANG TagX=False\r\n") << QStringList{"tagx=0", "Langue=FR"};
    // Only '=' separates key from value, so the photo box keeps its default, checked.
    QTest::newRow("a key followed by a colon is ignored")
        << QByteArray("InclurePhoto: False\r\n") << QStringList{"photo=1"};
}

// The action, and the MyPhoneExplorer boxes it allows.
void addStartActionRows() {
    QTest::newRow("two ACTION lines: the last known one wins")
        << QByteArray("Action=MyPhonePhoto\r\nAction=SVcfToContact\r\n") << QStringList{"action=contacts"};
    QTest::newRow("an unknown action changes nothing")
        << QByteArray("Action=MVcfToSVcf\r\nAction=Whatever\r\n") << QStringList{"action=merge"};
    // MyPhoneOut=True comes before the Action line, yet the final action still unchecks and
    // disables the box, so the action's rule is applied to the result of the whole file.
    QTest::newRow("MyPhoneOut with the contacts action: unchecked and disabled")
        << QByteArray("MyPhoneOut=True\r\nAction=SVcfToContact\r\n")
        << QStringList{"out=0", "outEnabled=0", "action=contacts"};
    // With merge, the In box is unchecked while Out stays checked and enabled.
    QTest::newRow("MyPhoneIn with merge is unchecked")
        << QByteArray("MyPhoneIn=True\r\nMyPhoneOut=True\r\nAction=MVcfToSVcf\r\n")
        << QStringList{"in=0", "out=1", "outEnabled=1"};
}

// How a value is read, for paths and for check boxes.
void addStartValueRows() {
    // The value is everything after the first '=', with blanks and the tab trimmed; the later '='
    // stays part of the path.
    QTest::newRow("a path keeps what follows its first =, trimmed")
        << QByteArray("RepPhotos =   /a b=c/d  \t\r\n") << QStringList{"RepPhotos=/a b=c/d", "E_RepPhotos=/a b=c/d"};
    // An empty value replaces the default documents folder with an empty path in both the field
    // and the edit box.
    QTest::newRow("= last on the line gives an empty path")
        << QByteArray("RepSortie=\r\n") << QStringList{"RepSortie=", "E_RepDest="};
    // The later line wins, its key in any case, and "true;" still counts as true.
    QTest::newRow("INCLUREPHOTO=true; checks")
        << QByteArray("InclurePhoto=False\r\nINCLUREPHOTO=true;\r\n") << QStringList{"photo=1"};
    // Only a true value checks a box: "yes", "1" and an empty value all uncheck, against defaults
    // that are checked.
    QTest::newRow("yes, 1 and nothing uncheck")
        << QByteArray("InclurePhoto=yes\r\nInclureLogo=1\r\nTagX=\r\n") << QStringList{"photo=0", "logos=0", "tagx=0"};
    // LF alone, CR alone and CRLF all end a line here.
    QTest::newRow("every path key, any case, lines in any order")
        << QByteArray("replogos=/l\nREPPHOTOS=/p\r\nRepEntree=/e\rFichierSortie=/s.vcf\r\n"
                      "repsortie=/o\r\nfichierentree=/in.vcf\r\n")
        << QStringList{"FichierEntree=/in.vcf", "E_InputFiles=/in.vcf", "FichierSortie=/s.vcf",
                       "RepSortie=/o",          "E_RepDest=/o",         "RepEntree=/e",
                       "E_RepEntree=/e",        "RepPhotos=/p",         "RepLogos=/l"};
}

// The file's encoding, with or without a byte order mark.
void addStartEncodingRows() {
    // Without a mark, a byte that is not valid UTF-8 makes the file decode as Windows-1252.
    QTest::newRow("Windows-1252 file without mark") << QByteArray("RepEntree=C:\\Donn\xE9"
                                                                  "es\r\n")
                                                    << QStringList{"RepEntree=C:\\Donn\u00E9es"};
    // The mark selects UTF-8 and is not part of the first key.
    QTest::newRow("UTF-8 file with mark") << QByteArray("\xEF\xBB\xBFRepEntree=/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\r\n")
                                          << QStringList{"RepEntree=/\u0424\u043E\u0442\u043E"};
    // Without a mark, a text that is valid UTF-8 throughout is UTF-8 (another editor saved it);
    // a single byte that is not keeps the whole file Windows-1252.
    QTest::newRow("UTF-8 file without mark")
        << QByteArray("RepEntree=C:\\Donn\xC3\xA9"
                      "es\r\nRepPhotos=/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\r\n")
        << QStringList{"RepEntree=C:\\Donn\u00E9es", "RepPhotos=/\u0424\u043E\u0442\u043E", "log="};
    // One invalid byte on the second line makes the whole file Windows-1252, so the first line's
    // UTF-8 pair comes back as two separate characters.
    QTest::newRow("UTF-8 lines and one Windows-1252 byte without mark")
        << QByteArray("RepEntree=C:\\Donn\xC3\xA9"
                      "es\r\nRepPhotos=/Photos \xE9t\xE9\r\n")
        << QStringList{"RepEntree=C:\\Donn\u00C3\u00A9es", "RepPhotos=/Photos \u00E9t\u00E9", "log="};
    // After a mark, invalid UTF-8 rejects the whole file: even the valid Lang=EN line before it is
    // not applied, and the trailing '*' lets startState check only the log line's prefix.
    QTest::newRow("invalid UTF-8 after a mark: one error line, defaults stand")
        << QByteArray("\xEF\xBB\xBFLang=EN\r\nRepEntree=/\xC3(\r\n")
        << QStringList{"Langue=FR", "RepEntree=", "log=-> EncodingError Err *"};
}

// The tag boxes, and lines that mean nothing.
void addStartTagAndGarbageRows() {
    // Both tag keys are matched in any case, with blanks around '='.
    QTest::newRow("X-SYNC and X-ABLabel boxes stored")
        << QByteArray("TagSync=False\r\ntaglabel = false\r\n") << QStringList{"tagsync=0", "taglabel=0"};
    QTest::newRow("X-SYNC and X-ABLabel boxes stored checked")
        << QByteArray("TagSync=True\r\nTagLabel=TRUE\r\n") << QStringList{"tagsync=1", "taglabel=1"};
    // Empty lines, a bare '=', ';;;', a key with no '=' and blank lines change no default and add
    // no log line.
    QTest::newRow("garbage lines are ignored")
        << QByteArray("\r\n=\r\n;;;\r\nTagX\r\n   \r\n") << QStringList{"tagx=1", "action=split", "log="};
}

} // namespace

// m_dir lives as long as the object, so files a test leaves in it outside the Corvanta folder,
// such as blocker, remain for later tests; init clears only that folder.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Ends in '/', so file names are appended directly and startState can compare it with
    // NomRepCour.
    QString m_folder;    // the settings folder, ending in "/"
    // Read from QStandardPaths after HOME is changed; on platforms where it does not follow HOME,
    // it is the real folder and is never created or removed.
    QString m_documents; // the user's documents folder, in a home folder of the test's own

    // Whether the documents folder follows HOME here (the test may then remove it).
    bool ownDocuments() const { return m_documents.startsWith(m_dir.path() + u'/'); }

private slots:
    // Qt Test calls init before every test function and every data row, so each one starts with
    // these variables and without a settings folder.
    void init() {
        QVERIFY(m_dir.isValid());
        // startState expects FormCreate to place its settings in this folder plus "/Corvanta/".
        qputenv("APPDATA", QFile::encodeName(m_dir.path()));
        // A home of the test's own, with its documents folder where the platform puts it.
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home/.config"))));
        // Must come after the HOME and XDG_CONFIG_HOME changes, or the location would not lie
        // inside m_dir.
        m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (ownDocuments())
            QVERIFY(QDir().mkpath(m_documents));
        m_folder = m_dir.path() + QStringLiteral("/Corvanta/");
        // Removes the Config.txt a previous test or row may have written.
        QDir(m_folder).removeRecursively();
    }

    void startState_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QStringList>("expected");
        addStartLanguageRows();
        addStartKeyRows();
        addStartActionRows();
        addStartValueRows();
        addStartEncodingRows();
        addStartTagAndGarbageRows();
    }

    // Writes Config.txt only for a non-empty row, starts the presenter, then compares each
    // expected "key=value" entry with stateOf.
    void startState() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        if (!file.isEmpty()) {
            QVERIFY(QDir().mkpath(m_folder));
            writeAll(m_folder + QStringLiteral("Config.txt"), file);
        }
        FakeWindow w;
        // Checked at every start unless the file says otherwise, whatever the window held.
        w.checks[Ctrl::C_TagSync] = false;
        w.checks[Ctrl::C_TagLabel] = false;
        TF_Principal p(w);
        // Fixed so the rows' fallback language is French on any host.
        p.systemLocale = QLocale(QStringLiteral("fr_FR")); // the rows' language when none is read
        QVERIFY(p.FormCreate());
        // The settings folder is set and created even when there is no file.
        QCOMPARE(p.NomRepCour, m_folder);
        QVERIFY(QFileInfo(m_folder).isDir());
        // No row opens a message box, not even the encoding error, which goes to the log instead.
        QVERIFY(w.boxes.isEmpty());

        const QHash<QString, QString> state = stateOf(p, w);
        for (const QString& e : expected) {
            // Splits at the first '=', so "RepPhotos=/a b=c/d" gives the key "RepPhotos" and
            // expects "/a b=c/d".
            const qsizetype eq = e.indexOf(QLatin1Char('='));
            const QString key = e.left(eq);
            QString want = e.mid(eq + 1);
            QVERIFY2(state.contains(key), qPrintable(key));
            want.replace(QLatin1Char('@'), m_documents);
            // A trailing '*' means a prefix match: "log=-> EncodingError Err *" accepts any text
            // after "Err ".
            if (want.endsWith(QLatin1Char('*')))
                QVERIFY2(state[key].startsWith(want.chopped(1)), qPrintable(key + QStringLiteral(": ") + state[key]));
            else
                QCOMPARE(state[key], want);
        }
        // Exactly one action is selected, always.
        QVERIFY(!actionOf(w).contains(QLatin1Char('+')));
        QVERIFY(!actionOf(w).isEmpty());
    }

    // Without a language in the settings (no file, no line, a code it does not know, a file it
    // cannot read) the start speaks French on a French system, English on any other; a file's
    // language stands on any system.
    void startLanguage_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("french");
        QTest::newRow("no file, fr_FR") << QByteArray() << "fr_FR" << true;
        // The language part decides, so fr_CA counts as French just like fr_FR.
        QTest::newRow("no file, fr_CA") << QByteArray() << "fr_CA" << true;
        QTest::newRow("no file, en_US") << QByteArray() << "en_US" << false;
        QTest::newRow("no file, de_DE") << QByteArray() << "de_DE" << false;
        QTest::newRow("no file, C") << QByteArray() << "C" << false;
        QTest::newRow("no language line, en_US") << QByteArray("TagX=False\r\n") << "en_US" << false;
        QTest::newRow("no language line, fr_FR") << QByteArray("TagX=False\r\n") << "fr_FR" << true;
        QTest::newRow("unknown code, de_DE") << QByteArray("Lang=DE\r\n") << "de_DE" << false;
        // The mark followed by invalid UTF-8 makes the file unreadable, so Lang=FR is ignored and
        // en_US gives English.
        QTest::newRow("unreadable file, en_US") << QByteArray("\xEF\xBB\xBFLang=FR\r\n\xC3(\r\n") << "en_US" << false;
        QTest::newRow("Lang=FR, en_US") << QByteArray("Lang=FR\r\n") << "en_US" << true;
        QTest::newRow("Lang=fr, de_DE") << QByteArray("lang = fr\r\n") << "de_DE" << true;
        QTest::newRow("Lang=EN, fr_FR") << QByteArray("Lang=EN\r\n") << "fr_FR" << false;
        // Together with the row "Lang=EN then FR" in startState, English wins in either order, so
        // this is not a rule that the last line wins.
        QTest::newRow("Lang=FR then EN, en_US") << QByteArray("Lang=FR\r\nLang=EN\r\n") << "en_US" << false;
    }
    void startLanguage() {
        QFETCH(QByteArray, file);
        QFETCH(QString, system);
        QFETCH(bool, french);
        if (!file.isEmpty()) {
            QVERIFY(QDir().mkpath(m_folder));
            writeAll(m_folder + QStringLiteral("Config.txt"), file);
        }
        FakeWindow w;
        TF_Principal p(w);
        p.systemLocale = QLocale(system);
        QVERIFY(p.FormCreate());
        const Language language = french ? Language::French : Language::English;
        QCOMPARE(p.Langue, language);
        // Combo index 0 is French and 1 is English.
        QCOMPARE(w.combo, french ? 0 : 1);
        QCOMPARE(w.captions.value(Ctrl::B_go), Mess(language, Msg::RunButton));
        // The next start keeps it, whatever the system's language.
        p.FormClose();
        FakeWindow w2;
        TF_Principal p2(w2);
        p2.systemLocale = QLocale(french ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
        QVERIFY(p2.FormCreate());
        QCOMPARE(p2.Langue, language);
    }

    void folderDefaultsWithoutAppData_data() {
        QTest::addColumn<bool>("unset");
        QTest::newRow("unset") << true;
        QTest::newRow("empty") << false;
    }

    void folderDefaultsWithoutAppData() {
        QFETCH(bool, unset);
        if (unset)
            qunsetenv("APPDATA");
        else
            qputenv("APPDATA", QByteArray());
        // Test mode makes GenericConfigLocation point at a test location; it is switched off
        // before QVERIFY(created), so a failed start cannot leave it on.
        QStandardPaths::setTestModeEnabled(true);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Clears a folder an earlier run may have left, so the isDir check proves FormCreate made
        // it.
        QDir(config + QStringLiteral("/Corvanta")).removeRecursively();
        FakeWindow w;
        TF_Principal p(w);
        const bool created = p.FormCreate();
        QStandardPaths::setTestModeEnabled(false);
        QVERIFY(created);
        QCOMPARE(p.NomRepCour, config + QStringLiteral("/Corvanta/"));
        QVERIFY(QFileInfo(p.NomRepCour).isDir());
        QDir(config + QStringLiteral("/Corvanta")).removeRecursively();
    }

    void folderThatCannotBeCreated() {
        // A file where the folder should go: nothing can be created below it.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        // A plain file at APPDATA makes creating the Corvanta folder below it impossible.
        writeAll(blocker, "x");
        qputenv("APPDATA", QFile::encodeName(blocker));
        FakeWindow w;
        TF_Principal p(w);
        p.Langue = Language::French;
        QVERIFY(!p.FormCreate());
        // Exactly one box, and it is an information box rather than a question.
        QCOMPARE(w.boxes.size(), 1);
        QCOMPARE(w.boxes[0].text, Mess(Language::English, Msg::CannotCreateSettings)); // English, whatever the language
        QCOMPARE(w.boxes[0].text, QStringLiteral("Unable to create the configuration file"));
        QCOMPARE(w.boxes[0].kind, MsgKind::Information);
        QCOMPARE(w.boxes[0].question, false);
    }

    void writtenFile() {
        FakeWindow w;
        TF_Principal p(w);
        QVERIFY(p.FormCreate());
        p.NomFichierEntree = QStringLiteral("/in/carnet.vcf");
        p.NomFichierSortie = QStringLiteral("/out/tous.vcf");
        p.NomRepEntree = QStringLiteral("/in");
        p.NomRepPhotos = QStringLiteral("/\u0424\u043E\u0442\u043E"); // outside Windows-1252
        p.NomRepLogos = QStringLiteral("/logos=1");
        p.Langue = Language::English;
        // selectAction is expected to leave a single radio checked; the written Action line is
        // checked below.
        w.selectAction(Ctrl::R_MVCFToSVCF);
        w.checks[Ctrl::C_Logos] = false;
        w.checks[Ctrl::C_MyphoneOut] = true;
        w.checks[Ctrl::C_TagSync] = false;
        // Typed but never read by a Run: not stored.
        w.edits[Ctrl::E_RepEntree] = QStringLiteral("/typed");
        p.FormClose();
        // A successful write adds nothing to the log.
        QVERIFY(w.log.isEmpty());

        // The written file starts with a UTF-8 mark and holds every key once, in a fixed order,
        // each ending in CRLF, with booleans as True or False; RepSortie holds the default
        // documents folder, and the path outside Windows-1252 is written as UTF-8.
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                    "FichierEntree=/in/carnet.vcf\r\n"
                                    "FichierSortie=/out/tous.vcf\r\n"
                                    "RepSortie=" +
                                    m_documents.toUtf8() +
                                    "\r\n"
                                    "RepEntree=/in\r\n"
                                    "RepPhotos=/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\r\n"
                                    "RepLogos=/logos=1\r\n"
                                    "Lang=EN\r\n"
                                    "Action=MVcfToSVcf\r\n"
                                    "InclurePhoto=True\r\n"
                                    "InclureLogo=False\r\n"
                                    "TagX=True\r\n"
                                    "MyPhoneIn=False\r\n"
                                    "MyPhoneOut=True\r\n"
                                    "TagSync=False\r\n"
                                    "TagLabel=True\r\n";
        const QByteArray bytes = readAll(m_folder + QStringLiteral("Config.txt"));
        QCOMPARE(bytes, expected);
        // Fifteen keys give fifteen CRLF pairs, so no key is repeated or left without its line
        // end.
        QCOMPARE(bytes.count("\r\n"), 15);

        // The next start gets it all back, the X-SYNC box too.
        FakeWindow w2;
        TF_Principal p2(w2);
        QVERIFY(p2.FormCreate());
        QCOMPARE(p2.NomFichierEntree, p.NomFichierEntree);
        QCOMPARE(p2.NomFichierSortie, p.NomFichierSortie);
        // "/in", not the "/typed" text from the edit box, comes back.
        QCOMPARE(p2.NomRepEntree, QStringLiteral("/in"));
        QCOMPARE(w2.editText(Ctrl::E_RepEntree), QStringLiteral("/in"));
        QCOMPARE(p2.NomRepPhotos, p.NomRepPhotos);
        QCOMPARE(w2.editText(Ctrl::E_RepLogos), QStringLiteral("/logos=1"));
        QCOMPARE(p2.Langue, Language::English);
        QCOMPARE(w2.captions.value(Ctrl::B_go), QStringLiteral("Run"));
        QCOMPARE(actionOf(w2), QStringLiteral("merge"));
        QVERIFY(!w2.isChecked(Ctrl::C_Logos));
        // The logos folder box is disabled because the logos check box was stored unchecked.
        QVERIFY(!w2.isEnabled(Ctrl::E_RepLogos));
        QVERIFY(w2.isChecked(Ctrl::C_MyphoneOut));
        QVERIFY(!w2.isChecked(Ctrl::C_TagSync));
        QVERIFY(w2.isChecked(Ctrl::C_TagLabel));
    }

    // A settings file over 1 MB is not read, its size looked at before any byte (a sparse file of
    // 4 GB is never read): the defaults stand and one notice names it. The window's settings
    // replace it when it closes. A file of 1 MB exactly is read.
    void largeSettingsFile_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // 1 << 20 is 1048576 bytes, the largest size that is still read.
        QTest::newRow("1 MB exactly") << (qint64(1) << 20) << true;
        QTest::newRow("1 MB and one byte") << (qint64(1) << 20) + 1 << false;
        QTest::newRow("4 GB") << (qint64(4) << 30) << false;
    }
    void largeSettingsFile() {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QVERIFY(QDir().mkpath(m_folder));
        const QString name = m_folder + QStringLiteral("Config.txt");
        QByteArray bytes = "Lang=EN\r\nRepEntree=/in\r\n";
        // Up to 8 MB, real bytes are written: for 1048577, the 24 bytes of the two lines plus
        // 1048553 spaces; larger sizes are made by resize, which can give a sparse file, and the
        // row is skipped where that fails.
        if (size <= (qint64(8) << 20)) {
            bytes += QByteArray(size - bytes.size(), ' ');
            writeAll(name, bytes);
        } else {
            writeAll(name, bytes);
            QFile f(name);
            if (!f.resize(size))
                QSKIP("no sparse file of that size here");
        }
        // Confirms the exact size before FormCreate looks at it.
        QCOMPARE(QFileInfo(name).size(), size);
        FakeWindow w;
        TF_Principal p(w);
        p.systemLocale = QLocale(QStringLiteral("fr_FR"));
        QVERIFY(p.FormCreate());
        // When the file is read, English comes from it; otherwise fr_FR gives the French default.
        QCOMPARE(p.Langue, read ? Language::English : Language::French);
        QCOMPARE(p.NomRepEntree, read ? QStringLiteral("/in") : QString());
        // The notice is in French because the default language stands, and it names the path with
        // native separators.
        const QStringList notice{QStringLiteral("--> Le fichier de configuration \"") + QDir::toNativeSeparators(name) +
                                 QStringLiteral("\" dépasse 1 Mo : il n'a pas été lu, les réglages par défaut sont "
                                                "utilisés")};
        QCOMPARE(w.log, read ? QStringList() : notice);
        p.FormClose();
        const QByteArray mark = "\xEF\xBB\xBF";
        // On close the file is rewritten from the window: when it was read, the first key,
        // FichierEntree, is empty because no line set it.
        QVERIFY(readAll(name).startsWith(read ? mark + "FichierEntree=\r\n" : mark));
        // Being under 1000 bytes shows the large file was replaced, not appended to.
        QVERIFY(QFileInfo(name).size() < 1000);
    }

    // Without a documents folder, the output folder is the home folder; a file that names no
    // output folder leaves the documents folder.
    void outputFolderOnAFirstStart() {
        if (!ownDocuments())
            QSKIP("the platform's documents folder does not follow HOME here");
        // With no documents folder, the output folder falls back to the home folder.
        QVERIFY(QDir(m_documents).removeRecursively());
        FakeWindow w;
        TF_Principal p(w);
        QVERIFY(p.FormCreate());
        QCOMPARE(p.NomRepSortie, QDir::homePath());
        QVERIFY(QDir().mkpath(m_documents));
        // The first start wrote nothing, since FormClose was never called; this file has no
        // RepSortie line, so the recreated documents folder becomes the default.
        writeAll(m_folder + QStringLiteral("Config.txt"), "Lang=EN\r\n");
        FakeWindow w2;
        TF_Principal p2(w2);
        QVERIFY(p2.FormCreate());
        QCOMPARE(p2.NomRepSortie, m_documents);
        QCOMPARE(w2.editText(Ctrl::E_RepDest), m_documents);
    }

    void roundTripOfEveryAction_data() {
        QTest::addColumn<Ctrl>("action");
        QTest::newRow("contacts") << Ctrl::R_SVCFToContacts;
        QTest::newRow("split") << Ctrl::R_SVCFToMVCF;
        QTest::newRow("merge") << Ctrl::R_MVCFToSVCF;
        QTest::newRow("phone book") << Ctrl::R_MyPhonePhoto;
    }

    void roundTripOfEveryAction() {
        QFETCH(Ctrl, action);
        FakeWindow w;
        TF_Principal p(w);
        QVERIFY(p.FormCreate());
        w.selectAction(action);
        p.FormClose();
        FakeWindow w2;
        TF_Principal p2(w2);
        QVERIFY(p2.FormCreate());
        // actionOf names the single checked radio, so the comparison covers one action per row.
        QCOMPARE(actionOf(w2), actionOf(w));
    }

    void photosPickIsStoredForLogos() {
        FakeWindow w;
        TF_Principal p(w);
        QVERIFY(p.FormCreate());
        // The queued answer is what the folder dialog returns when b_repphotosClick opens it.
        w.folderAnswers.enqueue(QStringLiteral("/pics"));
        p.b_repphotosClick();
        // The pick does not fill the logos edit box now; only after close and restart does
        // E_RepLogos show it too.
        QCOMPARE(w.editText(Ctrl::E_RepLogos), QString());
        p.FormClose();
        FakeWindow w2;
        TF_Principal p2(w2);
        QVERIFY(p2.FormCreate());
        QCOMPARE(w2.editText(Ctrl::E_RepLogos), QStringLiteral("/pics"));
        QCOMPARE(w2.editText(Ctrl::E_RepPhotos), QStringLiteral("/pics"));
    }

    void failedWriteIsLoggedAndKeepsNothingElse() {
        FakeWindow w;
        TF_Principal p(w);
        QVERIFY(p.FormCreate());
        // A folder in the file's place: the write fails, the folder stays as it was.
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("Config.txt/inside")));
        p.FormClose();
        // Exactly one log line and no box: a write failure on close is only logged.
        QCOMPARE(w.log.size(), 1);
        QVERIFY2(w.log[0].startsWith(QStringLiteral("-> FileWriteError Err ")), qPrintable(w.log[0]));
        QVERIFY(w.boxes.isEmpty());
        QVERIFY(QFileInfo(m_folder + QStringLiteral("Config.txt/inside")).isDir());
    }
};

// Creates a QCoreApplication, with no GUI application object, and runs the TestSettings slots.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
