// The Run: checks of each action, reading the input, the error guard, the merge listing, the
// save step and the run guard, driven through a fake window.
#include "fakewindow.h"
#include "ui/presenter/kzform.h"
#include "ui/presenter/runthread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Drives the presenter TF_Principal through a FakeWindow that records its message boxes, save
// dialogs, memo, log, counter, progress and ended runs. The tests script that window through the
// saveAnswers and boxAnswers queues and the onOutput and onSaveDialog hooks. init() builds fresh
// fixture files in a temporary folder before each test. Each test then sets the window's edit
// boxes, check boxes and selected action, presses Run with pressRun or B_goClick, and compares
// what the window holds, what is on disk and lastReport(). Some tests skip the window's checks by
// running a Run from RunOptions directly, or call ShownBatch::showAll and RunSummary on their own.
// Language is declared as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(Language)

namespace {

// Builds a minimal version 2.1 card with CRLF line ends. The name goes in the family-name slot
// beside a fixed given name, which is why the merge's memo lines read the family name followed by
// that given name.
QByteArray card(const QString& name, const QString& note = QString()) {
    QByteArray c = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name.toUtf8() + ";Jean;;;\r\n";
    // The NOTE line is added only for a non-empty note; mergeOrder gives each file its own note so
    // it can find where that file's card landed in the merged output.
    if (!note.isEmpty())
        c += "NOTE:" + note.toUtf8() + "\r\n";
    return c + "END:VCARD\r\n";
}

// Opening for writing truncates any earlier content. A failed open records the failure with the
// path as its message, but it returns only from this helper, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    // The data reaches the disk when f leaves scope and closes, so it is there before any run
    // reads it.
    f.write(data);
}

// A card line holding a NUL character.
QByteArray withNul() {
    // A QByteArray built from a C string stops at the first NUL, so the NUL is appended as a
    // single char and the rest of the card is added after it.
    QByteArray a("BEGIN:VCARD\r\nN:a");
    a += '\0';
    return a + "b;;\r\nEND:VCARD\r\n";
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that is missing or cannot be opened reads as a visible marker, so it never compares
    // equal to an empty or expected file content and the failure message shows why.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList listing(const QString& dir) {
    // Takes files, folders and links, hidden ones included, without . and .., sorted by name.
    // Tests compare listings taken before and after a run to prove that the run wrote nothing.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// QTest calls init() before and cleanup() after each test slot and each of its data rows, so every
// row gets its own temporary folder, window and presenter.
class TestDriver : public QObject {
    Q_OBJECT

    QString m_startDir;
    // Owned by the test and remade for each row. Deleting it in cleanup() removes the folder and
    // everything a run wrote into it.
    QTemporaryDir* m_tmp = nullptr;
    // Must outlive m_main, which is bound to it by reference; cleanup() deletes the presenter
    // first.
    FakeWindow* m_win = nullptr;
    TF_Principal* m_main = nullptr;

    // An empty name stays empty, so a data row that leaves a field blank puts an empty text into
    // the edit box rather than the temporary folder's own path.
    QString path(const QString& name) const { return name.isEmpty() ? name : m_tmp->filePath(name); }

    // Outputs as a window would hold them from an earlier run.
    void fillOutputs() {
        // Seeds values that a run starting its work would clear, so outputsUntouched() can tell
        // whether a run got past its checks.
        m_win->memo = {QStringLiteral("old memo")};
        m_win->log = {QStringLiteral("old log")};
        m_win->counter = QStringLiteral("42");
    }
    // Compares the exact seeded values: any clear or any appended line makes this false.
    bool outputsUntouched() const {
        return m_win->memo == QStringList{QStringLiteral("old memo")} &&
               m_win->log == QStringList{QStringLiteral("old log")} && m_win->counter == QLatin1String("42");
    }

    // A merge of `in` (a folder under the temporary folder) into `out`.
    void setMerge(const QString& in) {
        // Turns both picture options off and fills only the merge's input and output folder
        // fields; callers that then select another action keep these fields.
        m_win->selectAction(Ctrl::R_MVCFToSVCF);
        m_win->checks[Ctrl::C_Photo] = false;
        m_win->checks[Ctrl::C_Logos] = false;
        m_win->edits[Ctrl::E_RepEntree] = path(in);
        m_win->edits[Ctrl::E_RepDest] = path(QStringLiteral("out"));
    }
    // The options of a split of `input` (under the temporary folder) into out/, without pictures.
    RunOptions splitOptions(const QString& input) const {
        // Starts from testOptions() and overrides the action, the language and every path, so the
        // run needs no window fields.
        RunOptions o = testOptions();
        o.action = Action::Split;
        o.photos = o.logos = false;
        o.language = Language::English;
        // An input under the temporary folder, output into out/, and the existing photos and logos
        // folders made by init().
        o.NomFichierEntree = path(input);
        o.NomRepSortie = path(QStringLiteral("out"));
        o.NomRepPhotos = path(QStringLiteral("photos"));
        o.NomRepLogos = path(QStringLiteral("logos"));
        return o;
    }
    void makeMergeInput() {
        // Two cards whose names sort a.vcf before b.vcf, so a merge must put Alpha before Beta in
        // its output.
        QDir(m_tmp->path()).mkpath(QStringLiteral("in"));
        writeFile(path(QStringLiteral("in/a.vcf")), card(QStringLiteral("Alpha")));
        writeFile(path(QStringLiteral("in/b.vcf")), card(QStringLiteral("Beta")));
    }

    // The save dialogs a merge opened, one per answer, and the overwrite questions it asked.
    void checkSaveQuestions(const QStringList& paths, int questions) {
        // One dialog is expected per queued answer; paths[0] is the first dialog's answer.
        QCOMPARE(m_win->saveRequests.size(), paths.size());
        // The first dialog opens in the output folder field's path and proposes the presenter's
        // previous output name, which saveStep sets to previous.vcf.
        QCOMPARE(m_win->saveRequests[0].initialDir, path(QStringLiteral("out")));
        QCOMPARE(m_win->saveRequests[0].initialName, QStringLiteral("previous.vcf"));
        QCOMPARE(m_win->saveRequests[0].filter, QStringLiteral("VCF, DAT (*.VCF, *.DAT)|*.VCF; *.DAT| ALL | *.*"));
        // A name typed without a suffix gets ".vcf".
        QCOMPARE(m_win->saveRequests[0].defaultSuffix, QStringLiteral("vcf"));
        // After No the dialog proposes the declined path.
        for (qsizetype i = 1; i < paths.size(); ++i) {
            // Unlike the first dialog, a later one opens in the output folder with a trailing
            // separator. Example: for paths {merged, other}, dialog 2 proposes the full path of
            // out/merged.vcf in the folder out/.
            QCOMPARE(m_win->saveRequests[i].initialName, path(paths[i - 1]));
            QCOMPARE(m_win->saveRequests[i].initialDir, path(QStringLiteral("out")) + QLatin1Char('/'));
        }
        // Every row that asks a question asks it about out/merged.vcf, so one expected text serves
        // all boxes. The path is shown with native separators, and the box is a warning question.
        QCOMPARE(m_win->boxes.size(), questions);
        for (const FakeWindow::Box& b : m_win->boxes) {
            QCOMPARE(b.text, QStringLiteral("The file \"%1\" already exists. Overwrite?")
                                 .arg(QDir::toNativeSeparators(path(QStringLiteral("out/merged.vcf")))));
            QCOMPARE(b.kind, MsgKind::Warning);
            QCOMPARE(b.question, true);
        }
    }
    // What a merge that was saved as `written` ("" = declined) leaves in the window and the file.
    void checkMergeWritten(const QString& written) {
        // An empty name means the save was declined, by a dismissed dialog or by an overwrite that
        // was not accepted.
        if (written.isEmpty()) {
            // Nothing read, nothing written, the outputs as they were.
            QVERIFY(outputsUntouched());
            // A declined save keeps the output name that was set before the run.
            QCOMPARE(m_main->NomFichierSortie, QStringLiteral("previous.vcf"));
            QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::SaveDeclined);
        } else {
            // The outputs start afresh.
            const QString done = Mess(Language::English, Msg::ConversionDone);
            // One memo line per card in file order, then the done message. The log holds only the
            // done message and the counter counts both cards.
            QCOMPARE(m_win->memo, (QStringList{"Alpha Jean", "Beta Jean", done}));
            QCOMPARE(m_win->log, QStringList{done});
            QCOMPARE(m_win->counter, QStringLiteral("2 contacts"));
            QCOMPARE(m_main->NomFichierSortie, path(written));
            QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Done);
            const QByteArray out = readFile(path(written));
            QVERIFY(out.contains("Alpha") && out.contains("Beta"));
            // a.vcf is read before b.vcf, so Alpha comes first in the written file.
            QVERIFY(out.indexOf("Alpha") < out.indexOf("Beta"));
        }
    }

private slots:
    // Kept so cleanup() can restore the current folder and mergeOrder can prove the run did not
    // change it.
    void initTestCase() { m_startDir = QDir::currentPath(); }

    void init() {
        // The fixtures every row may use. out, photos and logos are valid folders. empty is an
        // input folder with no VCF file. pb holds a readable phone book and an empty one. pbbad,
        // pblink and pbnone hold a phone book beside an ImageCache that is not a plain folder.
        m_tmp = new QTemporaryDir;
        QVERIFY(m_tmp->isValid());
        QDir d(m_tmp->path());
        for (const char* sub : {"out", "photos", "logos", "empty", "pb", "pbbad", "pblink", "pbnone", "elsewhere"})
            QVERIFY(d.mkpath(QLatin1String(sub)));
        writeFile(path(QStringLiteral("in.vcf")), card(QStringLiteral("Dupont")));
        // A zero-byte input for the empty-file check, message 9.
        writeFile(path(QStringLiteral("zero.vcf")), QByteArray());
        writeFile(path(QStringLiteral("pb/Phonebook.dat")), card(QStringLiteral("Dupont")));
        writeFile(path(QStringLiteral("pb/Empty.dat")), QByteArray());
        writeFile(path(QStringLiteral("pbbad/Phonebook.dat")), card(QStringLiteral("Dupont")));
        // A plain file sits where the phone book's ImageCache folder would be made.
        writeFile(path(QStringLiteral("pbbad/ImageCache")), "a file where the folder should be");
        writeFile(path(QStringLiteral("pblink/Phonebook.dat")), card(QStringLiteral("Dupont")));
        // ImageCache here is a link whose target, elsewhere, exists as a folder;
        // phoneBookChecksAfterTheDialog checks that nothing lands in it.
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("pblink/ImageCache"))));
        writeFile(path(QStringLiteral("pbnone/Phonebook.dat")), card(QStringLiteral("Dupont")));
        // The target nowhere is never created, so this link points at nothing.
        QVERIFY(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("pbnone/ImageCache"))));
        m_win = new FakeWindow;
        // The presenter reads and writes only through the fake window. English is its default
        // language, so expected texts are English unless a row sets another language.
        m_main = new TF_Principal(*m_win);
        m_main->Langue = Language::English;
    }

    void cleanup() {
        // Restores the current folder before deleting anything. The presenter goes before the
        // window it refers to, and the temporary folder goes last.
        QDir::setCurrent(m_startDir);
        delete m_main;
        delete m_win;
        delete m_tmp;
    }

    // Every failed check: its message in the window's language, in a box of its kind, and
    // nothing else happens.
    void checks_data() {
        // The "information" column picks the expected box kind: true expects an Information box,
        // false a Warning box. Every row below passes false.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("outdir");
        QTest::addColumn<QString>("indir");
        QTest::addColumn<QString>("photos");
        QTest::addColumn<QString>("logos");
        QTest::addColumn<bool>("photoChecked");
        QTest::addColumn<bool>("logosChecked");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("information");

        // Short action names, mapped to radio buttons in checks(); any text other than contacts,
        // split or merge selects the phone book.
        const QString c = QStringLiteral("contacts"), s = QStringLiteral("split"), m = QStringLiteral("merge"),
                      p = QStringLiteral("phonebook");
        const Language fr = Language::French, en = Language::English;
        // In expected texts, {in} and {out} stand for the row's input and output paths in native
        // form. The number in parentheses at the end of each row name is the message's number,
        // which checks() parses.
        const QString in = QStringLiteral("in.vcf"), out = QStringLiteral("out"), ph = QStringLiteral("photos"),
                      lo = QStringLiteral("logos"), no = QStringLiteral("nothere"),
                      pb = QStringLiteral("pb/Phonebook.dat");
        // clang-format off
        QTest::newRow("contacts: input missing (12)") << c << no << out << "" << ph << lo << true << true << fr << QStringLiteral("Le fichier d'entrée n'existe pas") << false;
        // An existing folder given as the input file fails the same check as a missing file,
        // message 12.
        QTest::newRow("contacts: input is a folder (12)") << c << out << out << "" << ph << lo << true << true << en << QStringLiteral("The input file doesn't exist") << false;
        QTest::newRow("split: input text empty (12)") << s << "" << out << "" << ph << lo << true << true << en << QStringLiteral("The input file doesn't exist") << false;
        // The only row where the output folder is really missing, so checks() expects the offer to
        // create it before the message.
        QTest::newRow("contacts: output folder missing (11)") << c << in << no << "" << ph << lo << true << true << en << QStringLiteral("The output directory doesn't exist") << false;
        // in.vcf is given as the output folder: it exists but is a file, so the message names it
        // in place of {out}.
        QTest::newRow("split: output is a file (11)") << s << in << in << "" << ph << lo << true << true << fr << QStringLiteral("Le répertoire de sortie \"{out}\" est un fichier") << false;
        QTest::newRow("contacts: output is a file, English (11)") << c << in << in << "" << ph << lo << true << true << en << QStringLiteral("The output directory \"{out}\" is a file") << false;
        QTest::newRow("contacts: photos missing, checked (10)") << c << in << out << "" << no << no << true << true << fr << QStringLiteral("Le répertoire photo n'existe pas") << false;
        // Photos are unchecked, so the missing photos folder passes; logos are checked and
        // missing, so message 21 fires.
        QTest::newRow("split: photos unchecked, logos missing (21)") << s << in << out << "" << no << no << false << true << en << QStringLiteral("The logos directory doesn't exist") << false;
        // With both boxes unchecked the missing picture folders pass, and the zero-byte input is
        // the first failure.
        QTest::newRow("contacts: zero-byte input (9)") << c << "zero.vcf" << out << "" << no << no << false << false << fr << QStringLiteral("Fichier vide : \"{in}\"") << false;
        // Both boxes are checked but both fields are empty. emptyPictureFolders shows that this
        // means no pictures, not a failure, so the empty-file check is the one that fires.
        QTest::newRow("split: zero-byte input, English (9)") << s << "zero.vcf" << out << "" << "" << "" << true << true << en << QStringLiteral("Empty file: \"{in}\"") << false;
        // The phone book needs no output folder field, so an empty one is not checked.
        QTest::newRow("phonebook: missing (12)") << p << "pb/none.dat" << "" << "" << ph << lo << false << false << en << QStringLiteral("The input file doesn't exist") << false;
        // The phone book checks its picture folders even with both boxes unchecked: a missing
        // photos folder fails with message 10.
        QTest::newRow("phonebook: photos missing, unchecked (10)") << p << pb << "" << "" << no << lo << false << false << en << QStringLiteral("The photos directory doesn't exist") << false;
        QTest::newRow("phonebook: logos missing, unchecked (21)") << p << pb << "" << "" << ph << no << false << false << fr << QStringLiteral("Le répertoire logo n'existe pas") << false;
        // An empty input folder field fails like a missing folder, message 17.
        QTest::newRow("merge: input folder text empty (17)") << m << "" << out << "" << ph << lo << true << true << en << QStringLiteral("The input directory doesn't exist") << false;
        QTest::newRow("merge: input folder missing (17)") << m << "" << out << no << ph << lo << true << true << fr << QStringLiteral("Le répertoire d'entrée n'existe pas") << false;
        // The input folder out exists but holds no VCF file, yet the photos message is expected.
        // So the picture folder checks come before the check for VCF entries.
        QTest::newRow("merge: photos missing, checked (10)") << m << "" << out << "out" << no << lo << true << true << en << QStringLiteral("The photos directory doesn't exist") << false;
        QTest::newRow("merge: logos missing, checked (21)") << m << "" << out << "out" << no << no << false << true << en << QStringLiteral("The logos directory doesn't exist") << false;
        // The output folder nothere is missing too, yet the no-VCF message is the only box and no
        // offer comes first. So for a merge the entry check comes before the output folder check.
        QTest::newRow("merge: no VCF entry (18)") << m << "" << no << "empty" << no << no << false << false << fr << QStringLiteral("Pas de fichiers VCF à traiter") << false;
        QTest::newRow("merge: no VCF entry, English (18)") << m << "" << no << "empty" << no << no << false << false << en << QStringLiteral("No VCF file to process") << false;
        // clang-format on
    }

    void checks() {
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, outdir);
        QFETCH(QString, indir);
        QFETCH(QString, photos);
        QFETCH(QString, logos);
        QFETCH(bool, photoChecked);
        QFETCH(bool, logosChecked);
        QFETCH(Language, language);
        QFETCH(QString, text);
        QFETCH(bool, information);
        // Messages name paths in the system's form.
        text.replace(QLatin1String("{in}"), QDir::toNativeSeparators(path(input)))
            .replace(QLatin1String("{out}"), QDir::toNativeSeparators(path(outdir)));

        // Any action text other than the three named ones selects the phone book.
        const Ctrl radio = action == QLatin1String("contacts") ? Ctrl::R_SVCFToContacts
                           : action == QLatin1String("split")  ? Ctrl::R_SVCFToMVCF
                           : action == QLatin1String("merge")  ? Ctrl::R_MVCFToSVCF
                                                               : Ctrl::R_MyPhonePhoto;
        m_win->selectAction(radio);
        m_win->edits[Ctrl::E_InputFiles] = path(input);
        m_win->edits[Ctrl::E_RepDest] = path(outdir);
        m_win->edits[Ctrl::E_RepEntree] = path(indir);
        m_win->edits[Ctrl::E_RepPhotos] = path(photos);
        m_win->edits[Ctrl::E_RepLogos] = path(logos);
        m_win->checks[Ctrl::C_Photo] = photoChecked;
        m_win->checks[Ctrl::C_Logos] = logosChecked;
        m_main->Langue = language;
        fillOutputs();
        // Snapshot of out/, so the test can show afterwards that the failed run wrote nothing
        // there.
        const QStringList before = listing(path(QStringLiteral("out")));

        pressRun(*m_main);

        // The report names the field to put right, by the message's number in the row's name.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The message number is read from the row name. Example: for "contacts: output folder
        // missing (11)", mid after the last "(" gives "11)", chopped(1) gives "11", and toInt
        // gives 11.
        const int no = tag.mid(tag.lastIndexOf(u'(') + 1).chopped(1).toInt();
        // A missing output folder is offered to be made first; the fake window says No.
        if (no == 11 && !QFileInfo::exists(path(outdir))) {
            QVERIFY(!m_win->boxes.isEmpty());
            // Takes the offer out of the list, so the check below sees only the check's own
            // message. The folder must still be absent after the fake window's answer.
            const FakeWindow::Box offer = m_win->boxes.takeFirst();
            QCOMPARE(offer.text, Mess(language, Msg::CreateOutputFolder).arg(QDir::toNativeSeparators(path(outdir))));
            QVERIFY(offer.question);
            QVERIFY(!QFileInfo::exists(path(outdir)));
        }
        // A failed check shows exactly one box, a plain message rather than a question. It leaves
        // the outputs, the save dialogs and out/ as they were.
        QCOMPARE(m_win->boxes.size(), 1);
        QCOMPARE(m_win->boxes[0].text, text);
        QCOMPARE(m_win->boxes[0].kind, information ? MsgKind::Information : MsgKind::Warning);
        QCOMPARE(m_win->boxes[0].question, false);
        QVERIFY(outputsUntouched());
        QVERIFY(m_win->saveRequests.isEmpty());
        QCOMPARE(listing(path(QStringLiteral("out"))), before);
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::CheckFailed);
        using F = RunReport::Field;
        // Message numbers mapped to the field the report points at: 12 and 9 to the input file, 11
        // to the output folder, 17 and 18 to the input folder, 10 to photos, 21 to logos.
        const QHash<int, F> fields{{12, F::InputFile},   {9, F::InputFile},    {11, F::OutputFolder},
                                   {17, F::InputFolder}, {18, F::InputFolder}, {10, F::PhotosFolder},
                                   {21, F::LogosFolder}};
        // A row whose number is not in the map fails here with its row name as the message.
        QVERIFY2(fields.contains(no), qPrintable(tag));
        QCOMPARE(m_main->lastReport().checkField, fields.value(no));
        QVERIFY(!m_main->isRunning());
        // The fields follow the edit boxes even when the run stops at a check.
        QCOMPARE(m_main->NomFichierEntree, path(input));
        // The photos field is copied from its edit box too, even when it is empty.
        QCOMPARE(m_main->NomRepPhotos, path(photos));
    }

    // A file holding only a line break is not empty: the outputs are cleared and the
    // conversion runs (and finds no card).
    void lineBreakOnlyIsNotEmpty() {
        // Two bytes, so the file passes the zero-byte check. It holds no card, yet the run reaches
        // its done message.
        writeFile(path(QStringLiteral("nl.vcf")), "\r\n");
        m_win->selectAction(Ctrl::R_SVCFToMVCF);
        m_win->checks[Ctrl::C_Photo] = false;
        m_win->checks[Ctrl::C_Logos] = false;
        m_win->edits[Ctrl::E_InputFiles] = path(QStringLiteral("nl.vcf"));
        m_win->edits[Ctrl::E_RepDest] = path(QStringLiteral("out"));
        fillOutputs();
        pressRun(*m_main);
        // No box means no check failed. The old memo and log lines are gone because the run
        // cleared the outputs before converting.
        QVERIFY(m_win->boxes.isEmpty());
        QVERIFY(!m_win->memo.contains(QStringLiteral("old memo")));
        QVERIFY(!m_win->log.contains(QStringLiteral("old log")));
        QCOMPARE(m_win->memo.value(m_win->memo.size() - 1), Mess(Language::English, Msg::ConversionDone));
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Done);
    }

    // The phone book's checks after the save dialog: the ImageCache folder, made only once the
    // output file is chosen, and an empty phone book. Nothing is written, the outputs stay.
    void phoneBookChecksAfterTheDialog_data() {
        QTest::addColumn<QString>("book");
        // Every row expects a Warning box, and checkField is InputFile in all of them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("information");
        // The cache is never followed through a link: the pictures would land where it points.
        QTest::newRow("ImageCache a file") << "pbbad/Phonebook.dat"
                                           << QStringLiteral("\"{dir}/ImageCache\" est un lien ou un fichier, pas un "
                                                             "répertoire : rien n'est écrit")
                                           << false;
        // The link's target folder exists, yet the check still refuses it.
        QTest::newRow("ImageCache a link to a folder")
            << "pblink/Phonebook.dat"
            << QStringLiteral("\"{dir}/ImageCache\" est un lien ou un fichier, pas un répertoire : rien n'est écrit")
            << false;
        // The link points at nothing; the run must not create that target either.
        QTest::newRow("ImageCache a link to nothing")
            << "pbnone/Phonebook.dat"
            << QStringLiteral("\"{dir}/ImageCache\" est un lien ou un fichier, pas un répertoire : rien n'est écrit")
            << false;
        // For the contacts and split actions an empty input fails before anything else. For a
        // phone book the same message 9 comes only after the save dialog.
        QTest::newRow("empty phone book (9)") << "pb/Empty.dat" << QStringLiteral("Fichier vide : \"{in}\"") << false;
    }
    void phoneBookChecksAfterTheDialog() {
        QFETCH(QString, book);
        QFETCH(QString, text);
        QFETCH(bool, information);
        m_win->selectAction(Ctrl::R_MyPhonePhoto);
        m_win->edits[Ctrl::E_InputFiles] = path(book);
        m_win->edits[Ctrl::E_RepPhotos] = path(QStringLiteral("photos"));
        m_win->edits[Ctrl::E_RepLogos] = path(QStringLiteral("logos"));
        // One answer, a new file in out/, so the dialog is accepted without an overwrite question
        // and the checks after it run.
        m_win->saveAnswers.enqueue(path(QStringLiteral("out/saved.dat")));
        m_main->Langue = Language::French;
        fillOutputs();
        pressRun(*m_main);
        QCOMPARE(m_win->saveRequests.size(), 1);
        QCOMPARE(m_win->boxes.size(), 1);
        // {in} is replaced with native separators, but {dir} is replaced with QFileInfo::path() as
        // it stands, because the expected ImageCache text is given that way.
        QCOMPARE(m_win->boxes[0].text, text.replace(QLatin1String("{in}"), QDir::toNativeSeparators(path(book)))
                                           .replace(QLatin1String("{dir}"), QFileInfo(path(book)).path()));
        QCOMPARE(m_win->boxes[0].kind, information ? MsgKind::Information : MsgKind::Warning);
        QVERIFY(outputsUntouched());
        // Nothing in out/. Nothing written through the link into elsewhere. The dangling link's
        // target nowhere not created.
        QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
        QVERIFY(listing(path(QStringLiteral("elsewhere"))).isEmpty());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere"))));
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(m_main->lastReport().checkField, RunReport::Field::InputFile);
    }

    // A photos or logos box checked while its field is empty: no pictures of that kind, one
    // notice in the run's language, and the run goes on. The phone book reads no box: an empty
    // field is no folder.
    void emptyPictureFolders_data() {
        // The action is stored as an int and cast back, since only Language is declared as a
        // metatype here.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("photos");
        QTest::addColumn<QString>("logos");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QStringList>("notices");
        // Split on '|' into two entries, the photos notice first, to match the order of the log
        // lines.
        const QString both = QStringLiteral("--> Pas de répertoire photo choisi : aucune photo ajoutée|"
                                            "--> Pas de répertoire logo choisi : aucun logo ajouté");
        QTest::newRow("split, both empty") << int(Action::Split) << ""
                                           << "" << Language::French << both.split(u'|');
        // Photos point at a real folder, so only the logos notice is expected.
        QTest::newRow("contacts, logos empty, English")
            << int(Action::Contacts) << "photos"
            << "" << Language::English << QStringList{QStringLiteral("--> No logos directory chosen: no logos added")};
        // A merge with an empty photos field and a real logos folder gets only the photos notice.
        QTest::newRow("merge, photos empty")
            << int(Action::Merge) << ""
            << "logos" << Language::English
            << QStringList{QStringLiteral("--> No photos directory chosen: no photos added")};
        // For the phone book, both fields empty gives both notices, even though its boxes are not
        // read.
        QTest::newRow("phone book, both empty") << int(Action::PhoneBook) << ""
                                                << "" << Language::French << both.split(u'|');
        // Its logos are looked for in the photos folder too.
        QTest::newRow("phone book, logos empty") << int(Action::PhoneBook) << "photos"
                                                 << "" << Language::French << QStringList{};
    }
    void emptyPictureFolders() {
        QFETCH(int, action);
        QFETCH(QString, photos);
        QFETCH(QString, logos);
        QFETCH(Language, language);
        QFETCH(QStringList, notices);
        // The merge row reads in/, so it needs the two cards there.
        makeMergeInput();
        const Ctrl radio = Action(action) == Action::Contacts ? Ctrl::R_SVCFToContacts
                           : Action(action) == Action::Split  ? Ctrl::R_SVCFToMVCF
                           : Action(action) == Action::Merge  ? Ctrl::R_MVCFToSVCF
                                                              : Ctrl::R_MyPhonePhoto;
        // Fills the merge's input and output folder fields first. The action selected next
        // replaces the merge radio; other actions leave those fields unused.
        setMerge(QStringLiteral("in"));
        m_win->selectAction(radio);
        m_win->checks[Ctrl::C_Photo] = true;
        m_win->checks[Ctrl::C_Logos] = true;
        // The phone book reads pb/Phonebook.dat; every other action reads in.vcf.
        m_win->edits[Ctrl::E_InputFiles] =
            path(radio == Ctrl::R_MyPhonePhoto ? QStringLiteral("pb/Phonebook.dat") : QStringLiteral("in.vcf"));
        m_win->edits[Ctrl::E_RepPhotos] = path(photos);
        m_win->edits[Ctrl::E_RepLogos] = path(logos);
        // Only actions that open a save dialog consume this answer.
        m_win->saveAnswers.enqueue(path(QStringLiteral("out/saved")));
        m_main->Langue = language;
        fillOutputs();
        pressRun(*m_main);
        // No box and no error line: an empty picture field with its box checked is a notice, not a
        // failure.
        QVERIFY(m_win->boxes.isEmpty());
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Done);
        QVERIFY(m_main->lastReport().errorLines.isEmpty());
        // The notices open the run's log.
        QCOMPARE(m_win->log.mid(0, notices.size()), notices);
        // The log holds only the notices followed by the done message; for the last row that is
        // the done message alone.
        QCOMPARE(m_win->log.size(), notices.size() + 1);
        QCOMPARE(m_win->log.last(), Mess(language, Msg::ConversionDone));
    }

    // An output folder that cannot take a new file fails its check before anything is written,
    // with its own message naming it; the window is pointed at the field.
    void outputFolderThatCannotTakeAFile() {
        // The owner may list and enter this folder but not create files in it.
        QString folder = path(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Gives the owner write rights back when the test ends, even on an early return, so
        // QTemporaryDir can remove the folder.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // Probes whether the rights hold. The temporary file is created and removed within this
        // statement, so it leaves no entry behind.
        if (QTemporaryFile(folder + QStringLiteral("/XXXXXX")).open()) {
            // Rights do not stop an administrator: a folder of the system that takes no file.
            folder = QStringLiteral("/proc/self");
            // Falls back to /proc/self. The test is skipped when that folder is absent or also
            // takes new files.
            if (!QFileInfo(folder).isDir() || QTemporaryFile(folder + QStringLiteral("/XXXXXX")).open())
                QSKIP("no folder here refuses new files");
        }
        m_win->selectAction(Ctrl::R_SVCFToContacts);
        m_win->checks[Ctrl::C_Photo] = false;
        m_win->checks[Ctrl::C_Logos] = false;
        m_win->edits[Ctrl::E_InputFiles] = path(QStringLiteral("in.vcf"));
        m_win->edits[Ctrl::E_RepDest] = folder;
        m_main->Langue = Language::English;
        fillOutputs();
        pressRun(*m_main);
        QCOMPARE(m_win->boxes.size(), 1);
        // The message prefix names the folder, and the system's reason follows it. The size check
        // requires that reason to be non-empty.
        const QString prefix = QStringLiteral("Cannot create a file in the output directory \"%1\": ").arg(QDir::toNativeSeparators(folder));
        QVERIFY2(m_win->boxes[0].text.startsWith(prefix) && m_win->boxes[0].text.size() > prefix.size(),
                 qPrintable(m_win->boxes[0].text));
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(m_main->lastReport().checkField, RunReport::Field::OutputFolder);
        QVERIFY(outputsUntouched());
        // Only a folder under the temporary folder can be shown to be empty; /proc/self always
        // lists entries.
        if (folder.startsWith(m_tmp->path()))
            QVERIFY(listing(folder).isEmpty());
    }

    // A contacts or split input that cannot be read ends the run with its KzError, thrown again
    // for the window's general error report once the run has ended, before anything is cleared
    // or written.
    void inputReadErrorPropagates_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        // The row name and the kind column give the expected error kind for this input.
        QTest::newRow("bad UTF-8 after a mark") << QByteArray("\xEF\xBB\xBF"
                                                              "BEGIN:VCARD\r\nN:\xC3\x28;;\r\n")
                                                << QStringLiteral("EncodingError");
        // withNul() puts a NUL inside the N line.
        QTest::newRow("NUL character") << withNul() << QStringLiteral("FileReadError");
    }
    void inputReadErrorPropagates() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        writeFile(path(QStringLiteral("bad.vcf")), bytes);
        // Both actions read the same bad file. The outputs are seeded again each time, so each
        // pass checks them on its own.
        for (Ctrl radio : {Ctrl::R_SVCFToContacts, Ctrl::R_SVCFToMVCF}) {
            m_win->selectAction(radio);
            m_win->checks[Ctrl::C_Photo] = false;
            m_win->checks[Ctrl::C_Logos] = false;
            m_win->edits[Ctrl::E_InputFiles] = path(QStringLiteral("bad.vcf"));
            m_win->edits[Ctrl::E_RepDest] = path(QStringLiteral("out"));
            fillOutputs();
            QString caught;
            try {
                pressRun(*m_main);
                // Rethrows the error the ended run kept. If no KzError comes out, caught stays
                // empty and the comparison below fails.
                m_main->rethrowRunError();
            } catch (const KzError& e) {
                caught = e.kind();
                // The error's message must name the unreadable file's path.
                QVERIFY2(e.message().contains(path(QStringLiteral("bad.vcf"))), qPrintable(e.message()));
            }
            QCOMPARE(caught, kind);
            QVERIFY(outputsUntouched());
            // Besides the untouched outputs, no file may appear in out/ for either action.
            QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
            QVERIFY(!m_main->isRunning());
            QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Error);
        }
    }

    // What escapes a conversion becomes one error line, whatever its type.
    void errorGuardLines_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("line");
        // Each guard line reads "-> ", the error kind, " Err " and the message. A std::exception
        // shows as Error with its what() text, and std::bad_alloc as OutOfMemory with a fixed
        // text.
        QTest::newRow("toolkit error") << 0 << QStringLiteral("-> FileWriteError Err cannot write x");
        QTest::newRow("standard exception") << 1 << QStringLiteral("-> Error Err boom");
        QTest::newRow("out of memory") << 2 << QStringLiteral("-> OutOfMemory Err Not enough memory to finish the run");
    }
    void errorGuardLines() {
        QFETCH(int, which);
        QFETCH(QString, line);
        // in.vcf holds one card, so the hook throws while the memo holds that card and nothing
        // follows.
        RunOptions o = splitOptions(QStringLiteral("in.vcf"));
        // Thrown from the conversion as it shows its first card.
        bool thrown = false;
        // onOutput runs each time the window is updated. It throws once, the first time the memo
        // is not empty. The flag stops it from throwing again while the guard writes its error
        // line.
        m_win->onOutput = [&] {
            if (thrown || m_win->memo.isEmpty())
                return;
            thrown = true;
            if (which == 0)
                throw FileWriteError(QStringLiteral("cannot write x"));
            if (which == 1)
                throw std::runtime_error("boom");
            throw std::bad_alloc();
        };
        // Built directly from options, without the presenter's checks or save dialog.
        Run run(o, *m_win);
        const RunReport report = run.exec();
        // The log holds only the guard's line, with no done message after it. The memo keeps the
        // one card shown before the throw.
        QCOMPARE(m_win->log, QStringList{line});
        QCOMPARE(m_win->memo.size(), 1);
        QCOMPARE(report.outcome, RunReport::Outcome::Error);
    }

    // The save step of the merge: answers to the dialog and to the overwrite question.
    void saveStep_data() {
        QTest::addColumn<bool>("existing");      // out/merged.vcf exists before the run
        QTest::addColumn<QStringList>("paths");  // dialog answers; "" = dismissed
        QTest::addColumn<QList<int>>("answers"); // answers to the overwrite question
        QTest::addColumn<QString>("written");    // file that gets the merge, "" = none
        QTest::addColumn<int>("questions");
        const QString merged = QStringLiteral("out/merged.vcf"), other = QStringLiteral("out/other.vcf");
        // Answers are stored as ints so a QList<int> column can hold them; saveStep turns them
        // back into MsgResult.
        const int yes = int(MsgResult::Yes), no = int(MsgResult::No), cancel = int(MsgResult::Cancel);
        // The file does not exist yet, so no question is asked and the first answer is written.
        QTest::newRow("new file: no question") << false << QStringList{merged} << QList<int>{} << merged << 0;
        QTest::newRow("existing, Yes replaces") << true << QStringList{merged} << QList<int>{yes} << merged << 1;
        // Dialog 1 picks merged.vcf, which exists; No reopens the dialog on that path, and dialog
        // 2's other.vcf is new. The listing ends as {merged.vcf, other.vcf}, with merged.vcf
        // holding its old content.
        QTest::newRow("existing, No then other name")
            << true << QStringList{merged, other} << QList<int>{no} << other << 1;
        // The second dialog picks the same file, so the question comes twice; the second answer,
        // Yes, replaces it.
        QTest::newRow("existing, No then Yes")
            << true << QStringList{merged, merged} << QList<int>{no, yes} << merged << 2;
        // Cancel declines the save: nothing is read or written and the outputs keep their old
        // values.
        QTest::newRow("existing, Cancel") << true << QStringList{merged} << QList<int>{cancel} << QString() << 1;
        // No answer is queued, so the fake window's reply for an empty queue stands, and the save
        // is declined.
        QTest::newRow("existing, box closed") << true << QStringList{merged} << QList<int>{} << QString() << 1;
        // A dismissed dialog is queued as std::nullopt, and the run ends with no question asked.
        QTest::newRow("dialog dismissed") << false << QStringList{QString()} << QList<int>{} << QString() << 0;
        // No reopens the dialog, and the second dialog is dismissed, so nothing is saved.
        QTest::newRow("No then dismissed")
            << true << QStringList{merged, QString()} << QList<int>{no} << QString() << 1;
        // The fake dialog returns the name as given, so the merge is saved to out/merged with no
        // suffix added by the presenter.
        QTest::newRow("name without extension")
            << false << QStringList{QStringLiteral("out/merged")} << QList<int>{} << QStringLiteral("out/merged") << 0;
    }
    void saveStep() {
        QFETCH(bool, existing);
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, answers);
        QFETCH(QString, written);
        QFETCH(int, questions);
        makeMergeInput();
        setMerge(QStringLiteral("in"));
        const QString merged = path(QStringLiteral("out/merged.vcf"));
        if (existing)
            writeFile(merged, "old file\r\n");
        // Sets the name the first dialog must propose and that a declined save must leave
        // unchanged.
        m_main->NomFichierSortie = QStringLiteral("previous.vcf");
        for (const QString& p : paths)
            m_win->saveAnswers.enqueue(p.isEmpty() ? std::nullopt : std::optional<QString>(path(p)));
        for (int a : answers)
            m_win->boxAnswers.enqueue(MsgResult(a));
        fillOutputs();

        pressRun(*m_main);

        checkSaveQuestions(paths, questions);
        // A failed QCOMPARE inside a helper returns only from that helper, so the test stops here
        // itself to avoid a second set of failures.
        if (QTest::currentTestFailed())
            return;
        checkMergeWritten(written);
        if (QTest::currentTestFailed())
            return;
        // When the existing file is not the one written, it keeps its old content.
        if (existing && written != QLatin1String("out/merged.vcf"))
            QCOMPARE(readFile(merged), QByteArray("old file\r\n"));
        // The expected listing of out/. It holds merged.vcf if it existed before, plus the written
        // file when that is a different name, sorted to match the listing. Example: "No then other
        // name" gives {merged.vcf, other.vcf}.
        QStringList expected;
        if (existing)
            expected.append(QStringLiteral("merged.vcf"));
        if (!written.isEmpty() && !expected.contains(QFileInfo(written).fileName()))
            expected.append(QFileInfo(written).fileName());
        expected.sort();
        QCOMPARE(listing(path(QStringLiteral("out"))), expected);
    }

    // An output file chosen in the save step that could not be written, or that has a name
    // Windows keeps for a device, fails its check before anything is read: its box names it and
    // why; the outputs stay as they were and nothing is written (no ImageCache either).
    void outputFileRefused_data() {
        QTest::addColumn<bool>("phoneBook");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("questions"); // overwrite questions answered Yes before the box
        QTest::addColumn<QString>("text");  // "{target}": the chosen path as messages name it; "" ends: a reason
        const QString cannot = QStringLiteral("Cannot write the output file \"{target}\": ");
        const QString device = QStringLiteral("The output file \"{target}\" has a name that Windows keeps for a "
                                              "device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9): choose "
                                              "another name");
        // Each refusal is tried once with a merge and once with a phone book, which use different
        // save paths.
        for (const bool phoneBook : {false, true}) {
            const char* action = phoneBook ? "phone book" : "merge";
            // out/dir.vcf is a folder made below. The system's reason after the prefix is compared
            // in full.
            QTest::addRow("%s: target is a folder", action)
                << phoneBook << "out/dir.vcf" << 0 << cannot + QStringLiteral("Filename refers to a directory");
            // The chosen folder is in.vcf, a file. Only the prefix is compared; the reason is left
            // to the system.
            QTest::addRow("%s: parent is a file", action) << phoneBook << "in.vcf/merged.vcf" << 0 << cannot;
            QTest::addRow("%s: folder missing", action) << phoneBook << "nothere/merged.vcf" << 0 << cannot;
            // The file exists, so the overwrite question is asked and answered Yes, and the
            // refusal follows. That makes two boxes.
            QTest::addRow("%s: read-only file, replaced with Yes", action)
                << phoneBook << "out/locked.vcf" << 1 << cannot + QStringLiteral("the file is read-only");
            // The device check ignores the suffix and letter case: Com3.dat matches COM3. Its text
            // is compared in full.
            QTest::addRow("%s: device name", action) << phoneBook << "out/Com3.dat" << 0 << device;
        }
    }
    void outputFileRefused() {
        QFETCH(bool, phoneBook);
        QFETCH(QString, target);
        QFETCH(int, questions);
        QFETCH(QString, text);
        makeMergeInput();
        // A folder named like a VCF file, for the "target is a folder" rows.
        QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("out/dir.vcf")));
        writeFile(path(QStringLiteral("out/locked.vcf")), "old file\r\n");
        // Owner read only, so the file cannot be opened for writing.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("out/locked.vcf")), QFileDevice::ReadOwner));
        if (phoneBook) {
            m_win->selectAction(Ctrl::R_MyPhonePhoto);
            m_win->edits[Ctrl::E_InputFiles] = path(QStringLiteral("pb/Phonebook.dat"));
            m_win->edits[Ctrl::E_RepPhotos] = path(QStringLiteral("photos"));
            m_win->edits[Ctrl::E_RepLogos] = path(QStringLiteral("logos"));
        } else {
            setMerge(QStringLiteral("in"));
        }
        m_win->saveAnswers.enqueue(path(target));
        for (int i = 0; i < questions; ++i)
            m_win->boxAnswers.enqueue(MsgResult::Yes);
        fillOutputs();
        // Snapshots taken before the run. An unchanged pb/ listing shows that the phone book's
        // ImageCache folder was not made.
        const QStringList out = listing(path(QStringLiteral("out"))), pb = listing(path(QStringLiteral("pb")));
        pressRun(*m_main);
        // One box per overwrite question answered, plus the refusal, which is the last box.
        QCOMPARE(m_win->boxes.size(), questions + 1);
        const FakeWindow::Box& box = m_win->boxes.last();
        text.replace(QLatin1String("{target}"), QDir::toNativeSeparators(path(target)));
        // A text that ends with ": " is followed by the system's reason.
        if (text.endsWith(QLatin1String(": ")))
            QVERIFY2(box.text.startsWith(text) && box.text.size() > text.size(), qPrintable(box.text));
        else
            QCOMPARE(box.text, text);
        QCOMPARE(box.kind, MsgKind::Warning);
        QCOMPARE(box.question, false);
        QVERIFY(outputsUntouched());
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(listing(path(QStringLiteral("out"))), out);
        QCOMPARE(listing(path(QStringLiteral("pb"))), pb);
        // The read-only file and the input are byte for byte as before the run.
        QCOMPARE(readFile(path(QStringLiteral("out/locked.vcf"))), QByteArray("old file\r\n"));
        QCOMPARE(readFile(path(QStringLiteral("in.vcf"))), card(QStringLiteral("Dupont")));
    }

#ifdef Q_OS_UNIX
    // Answering Yes no longer deletes the old file: a write cut short (file size limit)
    // leaves it whole.
    void saveFailureKeepsOldFile() {
        makeMergeInput();
        setMerge(QStringLiteral("in"));
        const QString merged = path(QStringLiteral("out/merged.vcf"));
        writeFile(merged, "old file\r\n");
        // The merge is saved over an existing file, and the question is answered Yes.
        m_win->saveAnswers.enqueue(merged);
        m_win->boxAnswers.enqueue(MsgResult::Yes);

        // Lowers this process's file size limit to 32 bytes. The two cards take 54 bytes each, so
        // the merge cannot be written in full, while the old file's 10 bytes were written before
        // the limit took effect.
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 32;
        // Exceeding the limit raises SIGXFSZ, which would end the process. With the signal
        // ignored, the write fails instead and the run reports it.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        pressRun(*m_main);
        // The limit and the signal handler are restored right after the run, before any check that
        // could return early.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        // The one box is the overwrite question; the write failure shows as a log line.
        QCOMPARE(m_win->boxes.size(), 1);
        // A buffered QSaveFile reports a short write at commit() as success: the writer must
        // open it unbuffered so that write() returns the short count.
        QVERIFY2(m_win->log.last().startsWith(QStringLiteral("-> FileWriteError Err ")), qPrintable(m_win->log.last()));
        // The old file is whole, and out/ holds no other entry left by the failed write.
        QCOMPARE(readFile(merged), QByteArray("old file\r\n"));
        QCOMPARE(listing(path(QStringLiteral("out"))), QStringList{QStringLiteral("merged.vcf")});
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Error);
    }
#endif

    // Entries of every kind whose name ends in .vcf in any case, hidden ones included, read
    // in case-folded name order, then exact name order.
    void mergeOrder() {
        // Probes the file system: if a file written in lower case can be found in upper case,
        // names differing only in case cannot coexist.
        QDir(m_tmp->path()).mkpath(QStringLiteral("in"));
        writeFile(path(QStringLiteral("in/case.vcf")), QByteArray());
        const bool oneCase = QFileInfo::exists(path(QStringLiteral("in/CASE.VCF")));
        QFile::remove(path(QStringLiteral("in/case.vcf")));
        if (oneCase)
            QSKIP("The file system ignores letter case: a.vcf and A.VCF would be one file");
        // Six names that all end in .vcf in some letter case, including a hidden one and one with
        // a non-ASCII letter.
        const QStringList names{QStringLiteral("b.vcf"),       QStringLiteral("a.vcf"), QStringLiteral("C.Vcf"),
                                QStringLiteral(".hidden.vcf"), QStringLiteral("A.VCF"), QStringLiteral("É.vcf")};
        for (const QString& n : names)
            writeFile(path(QStringLiteral("in/") + n), card(QStringLiteral("Name"), QStringLiteral("from ") + n));
        // These names do not end in .vcf, so their cards must not be read.
        writeFile(path(QStringLiteral("in/notes.txt")), card(QStringLiteral("Txt"), QStringLiteral("from txt")));
        writeFile(path(QStringLiteral("in/x.vcf.bak")), card(QStringLiteral("Bak"), QStringLiteral("from bak")));
        setMerge(QStringLiteral("in"));
        m_win->saveAnswers.enqueue(path(QStringLiteral("out/all.vcf")));
        fillOutputs();
        pressRun(*m_main);

        // The merge starts with empty outputs, as every run does.
        QVERIFY(!m_win->memo.contains(QStringLiteral("old memo")));
        QCOMPARE(m_win->log, QStringList{Mess(Language::English, Msg::ConversionDone)});
        // Only the six .vcf entries are counted.
        QCOMPARE(m_win->counter, QStringLiteral("6 contacts"));
        const QByteArray out = readFile(path(QStringLiteral("out/all.vcf")));
        // Case-folded order puts the dot before letters. A.VCF and a.vcf fold to the same name,
        // and exact order puts A before a. É comes after the ASCII letters.
        const QStringList order{QStringLiteral(".hidden.vcf"), QStringLiteral("A.VCF"), QStringLiteral("a.vcf"),
                                QStringLiteral("b.vcf"),       QStringLiteral("C.Vcf"), QStringLiteral("É.vcf")};
        qsizetype last = -1;
        for (const QString& n : order) {
            // A missing note gives -1, which is never greater than the previous position, so it
            // fails here.
            const qsizetype at = out.indexOf(("NOTE:from " + n).toUtf8());
            QVERIFY2(at > last, qPrintable(n));
            last = at;
        }
        QVERIFY(!out.contains("from txt") && !out.contains("from bak"));
        // The process's current folder is not changed.
        QCOMPARE(QDir::currentPath(), m_startDir);
    }

    // A read error in the merge (a folder named x.vcf, a NUL) is one error line; the files after
    // it are not read and nothing is saved.
    void mergeReadError_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("sub-folder named b.vcf") << true;
        QTest::newRow("NUL in b.vcf") << false;
    }
    void mergeReadError() {
        QFETCH(bool, folder);
        // Files are read as a.vcf, b.vcf, c.vcf; the error at b.vcf must stop the run before
        // c.vcf.
        QDir(m_tmp->path()).mkpath(QStringLiteral("in"));
        writeFile(path(QStringLiteral("in/a.vcf")), card(QStringLiteral("Alpha")));
        // A folder named b.vcf is taken as a VCF entry but cannot be read as a file.
        if (folder)
            QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("in/b.vcf")));
        else
            writeFile(path(QStringLiteral("in/b.vcf")), withNul());
        writeFile(path(QStringLiteral("in/c.vcf")), card(QStringLiteral("Gamma")));
        setMerge(QStringLiteral("in"));
        m_win->saveAnswers.enqueue(path(QStringLiteral("out/merged.vcf")));
        pressRun(*m_main);

        // The save dialog comes before reading: it was answered, yet nothing was saved.
        QCOMPARE(m_win->saveRequests.size(), 1);
        QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
        // Only a.vcf's card was read before the error.
        QCOMPARE(m_win->counter, QStringLiteral("1 contact"));
        QCOMPARE(m_win->log.size(), 1);
        QVERIFY2(m_win->log[0].startsWith(QStringLiteral("-> FileReadError Err ")) &&
                     m_win->log[0].contains(QStringLiteral("b.vcf")),
                 qPrintable(m_win->log[0]));
        // The run ends without its done message.
        QVERIFY(!m_win->memo.contains(Mess(Language::English, Msg::ConversionDone)));
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Error);
    }

    // A folder named x.vcf counts as a VCF entry, so the no-VCF check passes with no box. The
    // failure comes from reading it, and nothing is saved.
    void mergeOnlyFolderMatches() {
        QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("in/x.vcf")));
        setMerge(QStringLiteral("in"));
        m_win->saveAnswers.enqueue(path(QStringLiteral("out/merged.vcf")));
        pressRun(*m_main);
        QVERIFY(m_win->boxes.isEmpty());
        QCOMPARE(m_win->log.size(), 1);
        QVERIFY(m_win->log[0].startsWith(QStringLiteral("-> FileReadError Err ")));
        QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
    }

    // The phone book: ImageCache made beside it, the phone book itself proposed, the overwrite question on
    // accepting it, Yes replaces it.
    void phoneBookSave() {
        m_win->selectAction(Ctrl::R_MyPhonePhoto);
        m_win->checks[Ctrl::C_Photo] = false;
        m_win->checks[Ctrl::C_Logos] = false;
        const QString pb = path(QStringLiteral("pb/Phonebook.dat"));
        m_win->edits[Ctrl::E_InputFiles] = pb;
        m_win->edits[Ctrl::E_RepPhotos] = path(QStringLiteral("photos"));
        m_win->edits[Ctrl::E_RepLogos] = path(QStringLiteral("logos"));
        m_win->edits[Ctrl::E_RepDest] = path(QStringLiteral("nothere")); // not looked at
        // The answer is the phone book itself, which exists, so the question is asked and answered
        // Yes.
        m_win->saveAnswers.enqueue(pb);
        m_win->boxAnswers.enqueue(MsgResult::Yes);
        bool cacheAtDialog = true;
        // Records whether ImageCache exists when the dialog opens; the test expects it to be made
        // only after the output file is chosen.
        m_win->onSaveDialog = [&] { cacheAtDialog = QFileInfo::exists(path(QStringLiteral("pb/ImageCache"))); };
        fillOutputs();
        pressRun(*m_main);

        QVERIFY(!cacheAtDialog);
        QVERIFY(QFileInfo(path(QStringLiteral("pb/ImageCache"))).isDir());
        QCOMPARE(m_win->saveRequests.size(), 1);
        // The dialog opens in the phone book's own folder, with a trailing separator, and proposes
        // the phone book's full path.
        QCOMPARE(m_win->saveRequests[0].initialDir, path(QStringLiteral("pb")) + QLatin1Char('/'));
        QCOMPARE(m_win->saveRequests[0].initialName, pb);
        QCOMPARE(m_win->saveRequests[0].filter, QStringLiteral("DAT (*.DAT)|*.DAT| ALL (*.*) | *.*"));
        QCOMPARE(m_win->boxes.size(), 1);
        QCOMPARE(m_win->boxes[0].question, true);
        QVERIFY(!m_win->memo.contains(QStringLiteral("old memo")));
        QCOMPARE(m_win->memo.last(), Mess(Language::English, Msg::ConversionDone));
        QCOMPARE(m_main->NomFichierSortie, pb);
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Done);
        const QByteArray written = readFile(pb);
        // The phone book was replaced by the run's card output.
        QVERIFY(written.startsWith("BEGIN:VCARD\r\n") && written.endsWith("END:VCARD\r\n"));
    }

    // An error that ends the phone-book conversion is one error line; what reached the output
    // list is still offered for saving, and the run counts as failed.
    void phoneBookPartialSave() {
        // The output file is set in the options, so the run opens no save dialog.
        RunOptions o = testOptions();
        o.action = Action::PhoneBook;
        o.language = Language::English;
        o.NomFichierEntree = path(QStringLiteral("pb/Phonebook.dat"));
        o.NomRepPhotos = path(QStringLiteral("photos"));
        o.NomRepLogos = path(QStringLiteral("logos"));
        o.outputFile = path(QStringLiteral("pb/partial.dat"));
        // Thrown from the conversion as it shows its first card.
        bool thrown = false;
        // Throws once, the first time the counter is not empty, which is when the first card is
        // shown.
        m_win->onOutput = [&] {
            if (!thrown && !m_win->counter.isEmpty()) {
                thrown = true;
                throw FileReadError(QStringLiteral("disk gone"));
            }
        };
        RunReport report = Run(o, *m_win).exec();
        QCOMPARE(m_win->log, QStringList{QStringLiteral("-> FileReadError Err disk gone")});
        // The partial list, the first card, was still written to the separate output file, and the
        // report names that file.
        QVERIFY(readFile(o.outputFile).startsWith("BEGIN:VCARD\r\n"));
        QCOMPARE(report.savedFile, o.outputFile);
        QCOMPARE(report.outcome, RunReport::Outcome::Error);

        // Chosen to replace the phone book itself, the list cut short is not written over it.
        const QString pb = o.NomFichierEntree;
        // Content before the second run, which targets the phone book itself with overwrite
        // allowed.
        const QByteArray before = readFile(pb);
        // Reset so the hook throws again in the second run.
        thrown = false;
        o.outputFile = pb;
        o.overwrite = true;
        report = Run(o, *m_win).exec();
        QCOMPARE(readFile(pb), before);
        // The second run cleared the log as it started, so it holds that run's error line and the
        // notice that the phone book was kept.
        QCOMPARE(m_win->log,
                 (QStringList{"-> FileReadError Err disk gone",
                              QStringLiteral("--> \"%1\" was not replaced: the list is incomplete").arg(QDir::toNativeSeparators(pb))}));
        QCOMPARE(report.outcome, RunReport::Outcome::Error);
        QCOMPARE(report.filesWritten, 0);
    }

    // The phone book's output file comes first: a cancelled dialog or a declined overwrite
    // leaves no ImageCache folder, no picture and no other trace.
    void phoneBookCancelLeavesNothing_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("dialog dismissed") << false;
        QTest::newRow("overwrite declined") << true;
    }
    void phoneBookCancelLeavesNothing() {
        QFETCH(bool, overwrite);
        m_win->selectAction(Ctrl::R_MyPhonePhoto);
        const QString pb = path(QStringLiteral("pb/Phonebook.dat"));
        // A phone book with one card and a matching photo in photos/, so the run would have a
        // picture to place if it went past the save step.
        writeFile(pb, "BEGIN:VCARD\r\nN:Dupont;Jean;;;\r\nX-IRMC-LUID:12\r\nEND:VCARD\r\n");
        writeFile(path(QStringLiteral("photos/Dupont Jean.jpg")), "photo");
        m_win->edits[Ctrl::E_InputFiles] = pb;
        m_win->edits[Ctrl::E_RepPhotos] = path(QStringLiteral("photos"));
        m_win->edits[Ctrl::E_RepLogos] = path(QStringLiteral("logos"));
        // This row answers with the phone book itself and cancels the overwrite. The other row
        // queues nothing, so its dialog is dismissed.
        if (overwrite) {
            m_win->saveAnswers.enqueue(pb);
            m_win->boxAnswers.enqueue(MsgResult::Cancel);
        }
        fillOutputs();
        pressRun(*m_main);
        QCOMPARE(m_win->saveRequests.size(), 1);
        QCOMPARE(m_win->boxes.size(), overwrite ? 1 : 0);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("pb/ImageCache"))));
        // pb/ still holds only the two files made by init().
        QCOMPARE(listing(path(QStringLiteral("pb"))), (QStringList{"Empty.dat", "Phonebook.dat"}));
        QVERIFY(outputsUntouched());
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::SaveDeclined);
    }

    // A run stops at the next line when asked; the phone book's partial list is then not written.
    void stopRequest_data() {
        QTest::addColumn<int>("action");
        QTest::addRow("split") << int(Action::Split);
        QTest::addRow("phone book") << int(Action::PhoneBook);
        QTest::addRow("merge") << int(Action::Merge);
    }
    void stopRequest() {
        QFETCH(int, action);
        makeMergeInput();
        // Starts from a split of in.vcf into out/. The phone book gets its own input, and the
        // merge reads in/ into a fixed output file, so no dialog is needed.
        RunOptions o = splitOptions(QStringLiteral("in.vcf"));
        o.action = Action(action);
        if (o.action == Action::PhoneBook)
            o.NomFichierEntree = path(QStringLiteral("pb/Phonebook.dat"));
        o.NomRepEntree = path(QStringLiteral("in"));
        o.outputFile = path(QStringLiteral("out/stopped.vcf"));
        Run run(o, *m_win);
        // Asked as the work starts (its outputs emptied), seen at the first line.
        m_win->onOutput = [&] {
            // The first output with an empty log is the run emptying its outputs as its work
            // starts; true asks the stop a closing window makes.
            if (m_win->log.isEmpty())
                run.requestStop(true);
        };
        const RunReport report = run.exec();
        QCOMPARE(report.outcome, RunReport::Outcome::Stopped);
        // A stop is no error.
        QCOMPARE(m_win->log, QStringList{QStringLiteral("--> Run stopped: the window is closing")});
        QVERIFY(report.errorLines.isEmpty());
        // No output file exists, not even the phone book's partial list.
        QVERIFY(!QFileInfo::exists(o.outputFile));
        // Example: a stop before any card gives "Stopped: 0 contacts, 0 files written", with no
        // error count.
        QCOMPARE(RunSummary(report, Language::English), QStringLiteral("Stopped: 0 contacts, 0 files written"));
    }

    // Stop (the window stays open) says so in its own words; the outcome is the same.
    void stopByTheUser() {
        // Three cards in one file; the contacts action writes one file per card.
        writeFile(path(QStringLiteral("three.vcf")),
                  card(QStringLiteral("A")) + card(QStringLiteral("B")) + card(QStringLiteral("C")));
        RunOptions o = splitOptions(QStringLiteral("three.vcf"));
        o.action = Action::Contacts;
        Run run(o, *m_win);
        // Asked once the first card is shown: the run stops at the second card's first line.
        m_win->onOutput = [&] {
            // The memo holds one line once the first card is shown; false asks a stop by the user.
            if (m_win->memo.size() == 1)
                run.requestStop(false);
        };
        const RunReport report = run.exec();
        QCOMPARE(report.outcome, RunReport::Outcome::Stopped);
        QCOMPARE(m_win->log.last(), QStringLiteral("--> Run stopped by the user"));
        // Only the first card was handled: one contact and one file written.
        QCOMPARE(report.filesWritten, 1);
        QVERIFY(report.errorLines.isEmpty());
        QCOMPARE(RunSummary(report, Language::English), QStringLiteral("Stopped: 1 contact, 1 file written"));
    }

    // The line that sums up a run, in both languages: French takes the singular for 0 and 1.
    void summaryLine_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<qint64>("cards");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("line");
        using O = RunReport::Outcome;
        // clang-format off
        QTest::newRow("EN done") << Language::English << int(O::Done) << qint64(6) << qint64(6) << 0 << "6 contacts, 6 files written, no errors";
        // English uses the singular for exactly 1 and the plural for 0 and above 1.
        QTest::newRow("EN one each") << Language::English << int(O::Done) << qint64(1) << qint64(1) << 1 << "1 contact, 1 file written, 1 error";
        QTest::newRow("EN none") << Language::English << int(O::Done) << qint64(0) << qint64(0) << 2 << "0 contacts, 0 files written, 2 errors";
        QTest::newRow("FR done") << Language::French << int(O::Done) << qint64(6) << qint64(6) << 0 << QStringLiteral("6 contacts, 6 fichiers écrits, aucune erreur");
        // French uses the singular for 0 and 1: "0 contact, 0 fichier écrit, 1 erreur".
        QTest::newRow("FR none") << Language::French << int(O::Done) << qint64(0) << qint64(0) << 1 << QStringLiteral("0 contact, 0 fichier écrit, 1 erreur");
        // A stopped run's line has no error count, even with one error line in the report.
        QTest::newRow("FR stopped: no error count") << Language::French << int(O::Stopped) << qint64(2) << qint64(2) << 1 << QStringLiteral("Arrêté : 2 contacts, 2 fichiers écrits");
        // Declined and error outcomes get their own prefix, and the rest of the line is as for a
        // finished run.
        QTest::newRow("EN not saved") << Language::English << int(O::SaveDeclined) << qint64(3) << qint64(0) << 0 << "Nothing saved: 3 contacts, 0 files written, no errors";
        QTest::newRow("EN error") << Language::English << int(O::Error) << qint64(3) << qint64(2) << 1 << "Ended by an error: 3 contacts, 2 files written, 1 error";
        // A run that failed a check has no summary line.
        QTest::newRow("check failed") << Language::English << int(O::CheckFailed) << qint64(0) << qint64(0) << 0 << "";
        // clang-format on
    }
    void summaryLine() {
        QFETCH(Language, language);
        QFETCH(int, outcome);
        QFETCH(qint64, cards);
        QFETCH(qint64, files);
        QFETCH(int, errors);
        QFETCH(QString, line);
        RunReport r;
        r.outcome = RunReport::Outcome(outcome);
        r.cards = cards;
        r.filesWritten = files;
        // Only the number of error lines counts, not their text.
        for (int i = 0; i < errors; ++i)
            r.errorLines << QStringLiteral("-> Error Err x");
        QCOMPARE(RunSummary(r, language), line);
    }

    // A front end that shows progress is told the share done: from 0, never backwards, to the
    // whole input (its lines; the merge's files).
    void progressReachesTheEnd_data() {
        QTest::addColumn<int>("action");
        QTest::addRow("contacts") << int(Action::Contacts);
        QTest::addRow("split") << int(Action::Split);
        QTest::addRow("phone book") << int(Action::PhoneBook);
        QTest::addRow("merge") << int(Action::Merge);
    }
    void progressReachesTheEnd() {
        QFETCH(int, action);
        QByteArray cards;
        // Each card with a note has 5 lines, so 500 cards make 2500 lines.
        for (int i = 0; i < 500; ++i)
            cards += card(QStringLiteral("N%1").arg(i), QStringLiteral("a note"));
        const qint64 lines = cards.count('\n');
        writeFile(path(QStringLiteral("many.vcf")), cards);
        // The same cards as a phone book, for the phone book row.
        writeFile(path(QStringLiteral("pb/Many.dat")), cards);
        QVERIFY(QDir().mkpath(path(QStringLiteral("in"))));
        // Seven single-card files for the merge row, whose progress counts files.
        for (int i = 0; i < 7; ++i)
            writeFile(path(QStringLiteral("in/%1.vcf").arg(i)), card(QStringLiteral("M%1").arg(i)));
        RunOptions o = splitOptions(Action(action) == Action::PhoneBook ? QStringLiteral("pb/Many.dat")
                                                                        : QStringLiteral("many.vcf"));
        o.action = Action(action);
        o.NomRepEntree = path(QStringLiteral("in"));
        // A fixed output file, so the merge and the phone book need no save dialog.
        o.outputFile = path(QStringLiteral("out/saved"));
        // Asks the window to receive progress reports, which it records as pairs of done and
        // total.
        m_win->showProgress = true;
        const RunReport report = Run(o, *m_win).exec();
        QCOMPARE(report.outcome, RunReport::Outcome::Done);
        // The expected total: 7 files for the merge, 2500 lines for the other actions.
        const qint64 total = Action(action) == Action::Merge ? 7 : lines;
        // At least 3 reports for the seven merge files and at least 10 for the others, so this is
        // more than a start and an end.
        QVERIFY(m_win->progress.size() >= (Action(action) == Action::Merge ? 3 : 10));
        QCOMPARE(m_win->progress.first(), std::make_pair(qint64(0), total));
        QCOMPARE(m_win->progress.last(), std::make_pair(total, total));
        for (qsizetype i = 1; i < m_win->progress.size(); ++i) {
            QVERIFY(m_win->progress[i].first >= m_win->progress[i - 1].first);
            QCOMPARE(m_win->progress[i].second, total);
        }
    }

    // The batches that wait when the window looks are shown in order, lines and clears as they
    // came; the counter and the progress go once, as the last batch left them (a clear of the
    // counter in a later batch drops an earlier batch's counter).
    void batchesShown() {
        // Builds one batch: an optional counter text, an optional clear of the counter, one log
        // line with no notice flag, and progress of the line's length out of 10.
        auto batch = [](std::optional<QString> counter, bool clearsCounter, const QString& logLine) {
            auto b = std::make_shared<ShownBatch>();
            if (clearsCounter)
                b->clears.append(ShownBatch::Kind::ClearCompteur);
            b->log.append(logLine);
            b->notices.push_back(false);
            b->compteur = std::move(counter);
            b->progress = std::make_pair(qint64(logLine.size()), qint64(10));
            return b;
        };
        QStringList counters; // the counter each time it changed
        m_win->showProgress = true;
        // Records the counter only when it changes, so the list shows how many times it was set.
        m_win->onOutput = [&] {
            if (counters.value(counters.size() - 1) != m_win->counter)
                counters << m_win->counter;
        };
        // Three batches shown at once. The log gets all three lines in order. The counter is set
        // once, to "2 contacts" from the last batch that set one. Progress is set once, to {3, 10}
        // from "ccc".
        ShownBatch::showAll({batch(QStringLiteral("1 contact"), false, QStringLiteral("a")),
                             batch(QStringLiteral("2 contacts"), false, QStringLiteral("bb")),
                             batch(std::nullopt, false, QStringLiteral("ccc"))},
                            *m_win);
        QCOMPARE(m_win->log, (QStringList{"a", "bb", "ccc"}));
        QCOMPARE(counters, QStringList{QStringLiteral("2 contacts")});
        QCOMPARE(m_win->progress, (QList<std::pair<qint64, qint64>>{{3, 10}}));

        // The later batch's clear drops "3 contacts" from the batch before it, so the counter ends
        // empty while both log lines are shown.
        ShownBatch::showAll({batch(QStringLiteral("3 contacts"), false, QStringLiteral("d")),
                             batch(std::nullopt, true, QStringLiteral("e"))},
                            *m_win);
        QCOMPARE(m_win->counter, QString());
        QCOMPARE(m_win->log, (QStringList{"a", "bb", "ccc", "d", "e"}));
    }

    // The Run button's work goes on a worker thread: Run returns at once, and a stop asked for
    // then ends the run at its next look at the stop token. A big input is read in blocks with
    // that look between them: the run ends before anything is cleared or written. The worker is
    // held before its work until the stop is asked for, however busy the machine.
    void stopWhileReading() {
        // Each card is 256 bytes, so the loop writes 36864 cards, 9 MiB in all. That is big enough
        // to be read in several blocks.
        QByteArray card("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nNOTE:");
        card += QByteArray(200, 'x') + "\r\nEND:VCARD\r\n";
        QFile big(path(QStringLiteral("big.vcf")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Every write must write the whole card, or the file would not have the intended size.
        for (qint64 written = 0; written < (9 << 20); written += card.size())
            QCOMPARE(big.write(card), card.size());
        big.close();
        m_win->selectAction(Ctrl::R_SVCFToMVCF);
        m_win->checks[Ctrl::C_Photo] = false;
        m_win->checks[Ctrl::C_Logos] = false;
        m_win->edits[Ctrl::E_InputFiles] = big.fileName();
        m_win->edits[Ctrl::E_RepDest] = path(QStringLiteral("out"));
        fillOutputs();
        HeldRun held(*m_main);
        // Starts the run on the worker and returns while the worker is held. runsEnded at 0 shows
        // that the run has not ended.
        m_main->B_goClick();
        QVERIFY(m_main->isRunning());
        QCOMPARE(m_win->runsEnded, 0);
        // The presenter's own stop is the kind a closing window asks for, as the log line below
        // shows.
        m_main->requestStop();
        held.open();
        // Waits for the worker and lets the run's end reach the window.
        finishRun(*m_main);
        QCOMPARE(m_win->runsEnded, 1);
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Stopped);
        // The log is the old line plus the stop notice, and the memo is untouched: the run stopped
        // before clearing anything.
        QCOMPARE(m_win->log.size(), 2);
        QCOMPARE(m_win->log.first(), QStringLiteral("old log"));
        QCOMPARE(m_win->log.last(), QStringLiteral("--> Run stopped: the window is closing"));
        QCOMPARE(m_win->memo, QStringList{QStringLiteral("old memo")});
        QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
        QVERIFY(!m_main->isRunning());
    }

    // A press of Run during a run does nothing.
    void runGuard() {
        m_win->selectAction(Ctrl::R_SVCFToMVCF);
        m_win->checks[Ctrl::C_Photo] = false;
        m_win->checks[Ctrl::C_Logos] = false;
        m_win->edits[Ctrl::E_InputFiles] = path(QStringLiteral("in.vcf"));
        m_win->edits[Ctrl::E_RepDest] = path(QStringLiteral("out"));
        // The first press starts a valid split on the worker thread.
        m_main->B_goClick();
        QVERIFY(m_main->isRunning());
        // A second press that would fail a check and clear nothing if it ran.
        m_win->edits[Ctrl::E_InputFiles] = path(QStringLiteral("nothere"));
        // The input field now names a missing file. If this press ran, it would show a box.
        m_main->B_goClick();
        finishRun(*m_main);
        // No box, the input field as the first press read it, and one ended run show that the
        // second press was ignored.
        QVERIFY(m_win->boxes.isEmpty());
        QCOMPARE(m_main->NomFichierEntree, path(QStringLiteral("in.vcf")));
        QCOMPARE(m_win->memo.last(), Mess(Language::English, Msg::ConversionDone));
        QVERIFY(!m_main->isRunning());
        QCOMPARE(m_win->runsEnded, 1);
        QCOMPARE(m_main->lastReport().outcome, RunReport::Outcome::Done);
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDriver)
#include "tst_driver.moc"
