// corvanta-cli: help, bad usage, the checks' messages and reproducible .contact files, checking
// the output streams, the exit status and what the program leaves on disk. Conversions of
// input files are the cases of tests/data/cases (tst_cases).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <QTimeZone>
#include <csignal>

namespace {

struct Result {
    int exit = -1;
    QByteArray out, err;
};

QByteArray card(const QByteArray& name, const QByteArray& extra = QByteArray()) {
    return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + ";Jean;;;\r\nFN:Jean " + name + "\r\n" + extra + "END:VCARD\r\n";
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList listing(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The lines a terminal shows once it has been sent `bytes`: "\r" goes back to the line's start,
// "\033[K" erases the rest of the line, anything else is written over what is there. The blanks
// that end a line are not seen.
QList<QByteArray> screen(const QByteArray& bytes) {
    QList<QByteArray> lines{QByteArray()};
    qsizetype column = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray& line = lines.last();
        if (bytes.mid(i, 3) == "\033[K") {
            line.truncate(column);
            i += 2;
        } else if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            lines.append(QByteArray());
            column = 0;
        } else {
            if (column < line.size())
                line[column] = bytes[i];
            else
                line.append(bytes[i]);
            ++column;
        }
    }
    for (QByteArray& line : lines)
        while (line.endsWith(' '))
            line.chop(1);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every entry under a folder, hidden ones included, as a path relative to it.
QStringList treeEntries(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir* m_tmp = nullptr;

    QString path(const QString& name) const { return m_tmp->filePath(name); }

    void writeFile(const QString& name, const QByteArray& data) {
        QFile f(path(name));
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(name));
        f.write(data);
    }

    // Runs the program in the temporary folder.
    Result run(const QStringList& args, const QStringList& env = {},
               QProcess::ProcessChannelMode channels = QProcess::SeparateChannels) {
        QProcess p;
        p.setProcessChannelMode(channels);
        p.setProgram(QStringLiteral(CORVANTA_CLI));
        p.setArguments(args);
        p.setWorkingDirectory(m_tmp->path());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        for (const QString& kv : env)
            e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(e);
        p.start();
        Result r;
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.exit = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // `text` with each "{dir}" and the rest of the path it begins (up to a quote) as a message
    // names it: the temporary folder, in the system's form.
    QByteArray withDir(QByteArray text) const {
        for (qsizetype at = text.indexOf("{dir}"); at >= 0; at = text.indexOf("{dir}", at)) {
            const qsizetype end = text.indexOf('"', at) < 0 ? text.size() : text.indexOf('"', at);
            const QByteArray shown =
                QDir::toNativeSeparators(m_tmp->path() + QString::fromUtf8(text.mid(at + 5, end - at - 5))).toUtf8();
            text.replace(at, end - at, shown);
            at += shown.size();
        }
        return text;
    }

private slots:
    void init() {
        m_tmp = new QTemporaryDir;
        QVERIFY(m_tmp->isValid());
        QDir d(m_tmp->path());
        for (const char* sub : {"out", "in", "photos"})
            QVERIFY(d.mkpath(QLatin1String(sub)));
        writeFile(QStringLiteral("two.vcf"), card("Dupont") + card("Martin"));
        writeFile(QStringLiteral("in/a.vcf"), card("Alpha"));
        writeFile(QStringLiteral("in/b.vcf"), card("Beta"));
        writeFile(QStringLiteral("Phonebook.dat"), card("Dupont", "X-IRMC-LUID:12\r\n"));
        writeFile(QStringLiteral("empty.vcf"), QByteArray());
    }
    void cleanup() { delete m_tmp; }

    void help() {
        // "/?" as Windows programs take it, also after an action.
        for (const QStringList& h : {QStringList{"-h"}, QStringList{"--help"}, QStringList{"/?"},
                                     QStringList{"merge", "in", "/?"}}) {
            const Result r = run(h);
            QCOMPARE(r.exit, 0);
            QVERIFY(r.out.startsWith("Usage: corvanta-cli ACTION INPUT OUTPUT"));
            for (const char* action : {"contacts", "split", "merge", "phonebook", "--force", "--seed"})
                QVERIFY2(r.out.contains(action), action);
            QVERIFY(r.err.isEmpty());
        }
        const Result v = run({QStringLiteral("--version")});
        QCOMPARE(v.exit, 0);
        QCOMPARE(v.out, QByteArray("corvanta-cli 1.50\n"));
    }

    // Bad usage: exit 2, a short note on standard error, nothing done.
    void usage_data() {
        QTest::addColumn<QStringList>("args");
        const QString c = QStringLiteral("contacts"), s = QStringLiteral("split"), m = QStringLiteral("merge"),
                      p = QStringLiteral("phonebook"), vcf = QStringLiteral("two.vcf"), out = QStringLiteral("out"),
                      pb = QStringLiteral("Phonebook.dat"), mo = QStringLiteral("out/m.vcf");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("unknown action") << QStringList{QStringLiteral("convert"), vcf, out};
        QTest::newRow("missing output") << QStringList{c, vcf};
        QTest::newRow("extra argument") << QStringList{s, vcf, out, out};
        QTest::newRow("unknown option") << QStringList{c, vcf, out, QStringLiteral("--frobnicate")};
        QTest::newRow("bad language") << QStringList{c, vcf, out, QStringLiteral("--lang"), QStringLiteral("de")};
        QTest::newRow("bad seed") << QStringList{c, vcf, out, QStringLiteral("--seed"), QStringLiteral("12x")};
        QTest::newRow("negative seed") << QStringList{c, vcf, out, QStringLiteral("--seed=-1")};
        QTest::newRow("photos without folder") << QStringList{c, vcf, out, QStringLiteral("--photos")};
        QTest::newRow("contacts --myphone-out") << QStringList{c, vcf, out, QStringLiteral("--myphone-out")};
        QTest::newRow("split --myphone-out") << QStringList{s, vcf, out, QStringLiteral("--myphone-out")};
        QTest::newRow("merge --myphone-in") << QStringList{m, QStringLiteral("in"), mo, QStringLiteral("--myphone-in")};
        for (const char* o : {"--keep-x", "--keep-sync", "--keep-labels", "--myphone-in", "--myphone-out"})
            QTest::newRow(qPrintable(QStringLiteral("phonebook ") + QLatin1String(o)))
                << QStringList{p, pb, mo, QStringLiteral("--photos"), QStringLiteral("photos"), QLatin1String(o)};
    }
    void usage() {
        QFETCH(QStringList, args);
        const QStringList before = listing(m_tmp->path());
        const Result r = run(args);
        QCOMPARE(r.exit, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("corvanta-cli: ") && r.err.contains("--help"), r.err.constData());
        QCOMPARE(listing(m_tmp->path()), before);
        QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
    }

    // A failed check prints its message alone, in the chosen language.
    void checkFailure_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("input missing") << QStringList{QStringLiteral("contacts"), QStringLiteral("none.vcf"),
                                                      QStringLiteral("out")}
                                       << QByteArray("The input file doesn't exist\n");
        QTest::newRow("input missing, fr")
            << QStringList{QStringLiteral("split"), QStringLiteral("none.vcf"), QStringLiteral("out"),
                           QStringLiteral("--lang"), QStringLiteral("fr")}
            << QByteArray("Le fichier d'entrée n'existe pas\n");
        QTest::newRow("output missing, FR") << QStringList{QStringLiteral("split"), QStringLiteral("two.vcf"),
                                                           QStringLiteral("nothere"), QStringLiteral("--lang=FR")}
                                            << QByteArray("Le répertoire de sortie n'existe pas\n");
        QTest::newRow("photos missing") << QStringList{QStringLiteral("contacts"), QStringLiteral("two.vcf"),
                                                       QStringLiteral("out"), QStringLiteral("--photos"),
                                                       QStringLiteral("nothere")}
                                        << QByteArray("The photos directory doesn't exist\n");
        QTest::newRow("empty file, fr") << QStringList{QStringLiteral("split"), QStringLiteral("empty.vcf"),
                                                       QStringLiteral("out"), QStringLiteral("--lang"),
                                                       QStringLiteral("fr")}
                                        << QByteArray("Fichier vide : \"{dir}/empty.vcf\"\n");
        QTest::newRow("phonebook: input missing")
            << QStringList{QStringLiteral("phonebook"), QStringLiteral("none.dat"), QStringLiteral("new.dat"),
                           QStringLiteral("--photos"), QStringLiteral("photos")}
            << QByteArray("The input file doesn't exist\n");
        QTest::newRow("phonebook: photos missing")
            << QStringList{QStringLiteral("phonebook"), QStringLiteral("Phonebook.dat"), QStringLiteral("new.dat"),
                           QStringLiteral("--photos"), QStringLiteral("nothere")}
            << QByteArray("The photos directory doesn't exist\n");
        QTest::newRow("phonebook: output exists, no --force")
            << QStringList{QStringLiteral("phonebook"), QStringLiteral("Phonebook.dat"),
                           QStringLiteral("Phonebook.dat"), QStringLiteral("--photos"), QStringLiteral("photos")}
            << QByteArray("The file \"{dir}/Phonebook.dat\" already exists. Overwrite?\n");
        QTest::newRow("merge: output exists, no --force, fr")
            << QStringList{"merge", "in", "two.vcf", "--lang", "fr"}
            << QByteArray("Le fichier \"{dir}/two.vcf\" existe déjà, écraser ?\n");
        QTest::newRow("merge: no VCF") << QStringList{QStringLiteral("merge"), QStringLiteral("photos"),
                                                      QStringLiteral("m.vcf")}
                                       << QByteArray("No VCF file to process\n");
        QTest::newRow("merge: input missing")
            << QStringList{QStringLiteral("merge"), QStringLiteral("nothere"), QStringLiteral("m.vcf")}
            << QByteArray("The input directory doesn't exist\n");
    }
    void checkFailure() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        message = withDir(message);
        const QStringList before = listing(m_tmp->path());
        const QByteArray book = readFile(path(QStringLiteral("Phonebook.dat")));
        const Result r = run(args);
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.err, message);
        QVERIFY(r.out.isEmpty());
        // Nothing read or written: not even the phone book's ImageCache folder.
        QCOMPARE(listing(m_tmp->path()), before);
        QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
        QCOMPARE(readFile(path(QStringLiteral("Phonebook.dat"))), book);
    }

    // The merge's and the phone book's output file is checked before anything is read: a file
    // that could not be written (a folder at its name, a missing folder, a file in the folder's
    // place, a file marked read-only, a folder that takes no file) or a name that Windows keeps
    // for a device fails the check with its reason; exit 1, nothing read or written.
    void outputFileRefused_data() {
        QTest::addColumn<QStringList>("args");
        // "{dir}": the temporary folder; "{reason}" at the end: the system's words, whatever they are.
        QTest::addColumn<QByteArray>("message");
        const QByteArray cannot = "Cannot write the output file \"{dir}/";
        const QByteArray device = "\" has a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, "
                                  "LPT1 to LPT9): choose another name\n";
        for (const auto& [action, input] : {std::pair{"merge", "in"}, {"phonebook", "Phonebook.dat"}}) {
            const QStringList run{action, input};
            const QStringList photos{"--photos", "photos"};
            QTest::addRow("%s: folder at its name", action)
                << run + QStringList{"folder.vcf", "--force"} + photos
                << cannot + "folder.vcf\": Filename refers to a directory\n";
            QTest::addRow("%s: missing folder", action)
                << run + QStringList{"nothere/out.vcf"} + photos << cannot + "nothere/out.vcf\": {reason}";
            QTest::addRow("%s: a file in the folder's place", action)
                << run + QStringList{"two.vcf/out.vcf"} + photos << cannot + "two.vcf/out.vcf\": {reason}";
            QTest::addRow("%s: read-only file", action) << run + QStringList{"locked.vcf", "--force"} + photos
                                                        << cannot + "locked.vcf\": the file is read-only\n";
            QTest::addRow("%s: folder that takes no file", action)
                << run + QStringList{"{closed}/out.vcf"} + photos << QByteArray("{closed}");
            QTest::addRow("%s: COM1.vcf", action)
                << run + QStringList{"COM1.vcf"} + photos << "The output file \"{dir}/COM1.vcf" + device;
            QTest::addRow("%s: nul.dat, existing and --force", action)
                << run + QStringList{"nul.dat", "--force"} + photos << "The output file \"{dir}/nul.dat" + device;
            QTest::addRow("%s: Lpt9", action) << run + QStringList{"Lpt9"} + photos
                                              << "The output file \"{dir}/Lpt9" + device;
        }
        QTest::newRow("merge: read-only file, fr")
            << QStringList{"merge", "in", "locked.vcf", "--force", "--lang", "fr"}
            << QByteArray("Impossible d'écrire le fichier de sortie \"{dir}/locked.vcf\" : le fichier est en lecture "
                          "seule\n");
        QTest::newRow("phonebook: aux.txt, fr")
            << QStringList{"phonebook", "Phonebook.dat", "aux.txt", "--lang", "fr"}
            << QByteArray("Le fichier de sortie \"{dir}/aux.txt\" porte un nom que Windows réserve à un périphérique "
                          "(CON, PRN, AUX, NUL, COM1 à COM9, LPT1 à LPT9) : choisissez un autre nom\n");
    }
    void outputFileRefused() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("folder.vcf")));
        writeFile(QStringLiteral("locked.vcf"), card("Old"));
#ifndef Q_OS_WIN
        // Elsewhere than on Windows such a file can be made, and is kept.
        writeFile(QStringLiteral("nul.dat"), card("Old"));
#endif
        QVERIFY(QFile::setPermissions(path(QStringLiteral("locked.vcf")), QFileDevice::ReadOwner));
        // A folder without the right to write in it, or, where rights do not stop this user (an
        // administrator), a folder of the system that takes no file.
        QString closed = path(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(closed));
        QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(path(QStringLiteral("closed")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (message == "{closed}") {
            if (QTemporaryFile(closed + QStringLiteral("/XXXXXX")).open()) {
                closed = QStringLiteral("/proc/self");
                if (!QFileInfo(closed).isDir() || QTemporaryFile(closed + QStringLiteral("/XXXXXX")).open())
                    QSKIP("no folder here refuses new files");
            }
            for (QString& a : args)
                a.replace(QLatin1String("{closed}"), closed);
            message = "Cannot write the output file \"" + QDir::toNativeSeparators(closed + "/out.vcf").toUtf8() +
                      "\": {reason}";
        }
        message = withDir(message);
        const QStringList before = treeEntries(m_tmp->path());
        const Result r = run(args);
        QCOMPARE(r.exit, 1);
        if (message.endsWith("{reason}")) {
            message.chop(8);
            QVERIFY2(r.err.startsWith(message) && r.err.size() > message.size() + 1 && r.err.count('\n') == 1,
                     r.err.constData());
        } else {
            QCOMPARE(r.err, message);
        }
        QVERIFY(r.out.isEmpty());
        // Nothing read or written: no ImageCache folder, the files as they were.
        QCOMPARE(treeEntries(m_tmp->path()), before);
        QCOMPARE(readFile(path(QStringLiteral("locked.vcf"))), card("Old"));
#ifndef Q_OS_WIN
        QCOMPARE(readFile(path(QStringLiteral("nul.dat"))), card("Old"));
#endif
    }

    // What the command line prints names paths and arguments as they were typed, but a control
    // character in them (an escape sequence, a bell) is shown as a blank, as in the log: in a
    // usage error, a failed check and an error line. A check names the real cause: a FIFO given
    // as input is no regular file, a path longer than the system takes is too long.
    void shownTexts_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QByteArray>("err"); // "{dir}" stands for the temporary folder
        const QString esc = QStringLiteral("\x1B[2J"), bel = QStringLiteral("\x07"),
                      title = QStringLiteral("\x1B]0;x\x07");
        const QByteArray tryHelp = "Try 'corvanta-cli --help'.\n";
        QTest::newRow("usage: unknown action") << QStringList{esc + "convert" + bel, "two.vcf", "out"} << 2
                                               << "corvanta-cli: Unknown action ' [2Jconvert '.\n" + tryHelp;
        QTest::newRow("usage: unknown option") << QStringList{"contacts", "two.vcf", "out", "--" + esc + "x"} << 2
                                               << "corvanta-cli: Unknown option ' [2Jx'.\n" + tryHelp;
        QTest::newRow("usage: bad language")
            << QStringList{"contacts", "two.vcf", "out", "--lang", title} << 2
            << "corvanta-cli: The language must be fr or en, not ' ]0;x '.\n" + tryHelp;
#ifdef Q_OS_UNIX
        QTest::newRow("check: empty file") << QStringList{"split", "e" + esc + bel + ".vcf", "out"} << 1
                                           << QByteArray("Empty file: \"{dir}/e [2J .vcf\"\n");
        QTest::newRow("check: output folder that is a file")
            << QStringList{"split", "two.vcf", "x" + esc} << 1
            << QByteArray("The output directory \"{dir}/x [2J\" is a file\n");
        QTest::newRow("check: FIFO as the input")
            << QStringList{"split", "f" + title + ".vcf", "out"} << 1
            << QByteArray("Cannot read \"{dir}/f ]0;x .vcf\": not a regular file\n");
        QTest::newRow("check: FIFO as the phone book")
            << QStringList{"phonebook", "f" + title + ".vcf", "new.dat"} << 1
            << QByteArray("Cannot read \"{dir}/f ]0;x .vcf\": not a regular file\n");
        const QString deep = QString(QStringLiteral("a/")).repeated(3000);
        QTest::newRow("check: input path too long")
            << QStringList{"contacts", deep + "x.vcf", "out"} << 1
            << "The path \"{dir}/" + deep.toUtf8() + "x.vcf\" is too long for the system\n";
        QTest::newRow("check: output folder path too long")
            << QStringList{"split", "two.vcf", deep + "out"} << 1
            << "The path \"{dir}/" + deep.toUtf8() + "out\" is too long for the system\n";
        QTest::newRow("check: input folder path too long")
            << QStringList{"merge", deep + "in", "m.vcf"} << 1
            << "The path \"{dir}/" + deep.toUtf8() + "in\" is too long for the system\n";
        QTest::newRow("error line: NUL character")
            << QStringList{"split", "n" + esc + ".vcf", "out"} << 1
            << QByteArray("-> FileReadError Err The file \"{dir}/n [2J.vcf\" holds a NUL character at line 2 (binary "
                          "file, or UTF-16 without byte-order mark?)\n");
#endif
    }
    void shownTexts() {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QByteArray, err);
        const QString esc = QStringLiteral("\x1B[2J");
#ifdef Q_OS_UNIX
        writeFile("e" + esc + "\x07.vcf", QByteArray());
        writeFile("x" + esc, QByteArray());
        writeFile("n" + esc + ".vcf", QByteArray("BEGIN:VCARD\r\nN:A\0;;;\r\nEND:VCARD\r\n", 33));
        QCOMPARE(mkfifo(QFile::encodeName(path("f\x1B]0;x\x07.vcf")).constData(), 0600), 0);
#endif
        const QStringList before = listing(m_tmp->path());
        const Result r = run(args);
        QCOMPARE(r.err, err.replace("{dir}", QFile::encodeName(m_tmp->path())));
        QCOMPARE(r.exit, exit);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(listing(m_tmp->path()), before);
        QVERIFY(listing(path(QStringLiteral("out"))).isEmpty());
    }

    // A phone book without --photos: no picture, and the log says so; the phone book is written.
    void phoneBookWithoutPictures() {
        const Result r = run({QStringLiteral("phonebook"), QStringLiteral("Phonebook.dat"), QStringLiteral("new.dat")});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.err, QByteArray("--> No photos directory chosen: no photos added\n"
                                   "--> No logos directory chosen: no logos added\n--> Conversion done\n"));
        QVERIFY(readFile(path(QStringLiteral("new.dat"))).startsWith("BEGIN:VCARD\r\n"));
        QVERIFY(listing(path(QStringLiteral("ImageCache"))).isEmpty());
    }

    // Standard output and error on one pipe: the processed-files list and the log lines come in
    // the order the run made them.
    void oneStreamKeepsOrder() {
        writeFile(QStringLiteral("tags.vcf"), card("Dupont", "REV:1\r\n") + card("Martin", "REV:2\r\n"));
        const Result r = run({QStringLiteral("contacts"), QStringLiteral("tags.vcf"), QStringLiteral("out"),
                              QStringLiteral("--seed"), QStringLiteral("1")},
                             {}, QProcess::MergedChannels);
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, QByteArray("--> Tag Unknown (1)\nREV:1\nDupont Jean\n--> Tag Unknown (2)\nREV:2\nMartin "
                                   "Jean\n--> Conversion done\n--> Conversion done\n"));
    }

    // The counter on a terminal (the test hook takes both streams for one). On a terminal that
    // obeys escape sequences the counter line is erased with them; on a console that refuses
    // them (older Windows consoles, some of Wine's) no escape byte is written at all: the counter
    // is drawn over with "\r" and blanks. Either way the screen shows the log lines whole, then
    // the last count, and the list is that of a pipe.
    void counterOnConsole_data() {
        QTest::addColumn<QString>("console");
        QTest::addColumn<bool>("escapes");
        QTest::newRow("terminal that obeys escape sequences") << "escapes" << true;
        QTest::newRow("console that refuses them") << "plain" << false;
    }
    void counterOnConsole() {
        QFETCH(QString, console);
        QFETCH(bool, escapes);
        // A log line per card: the counter is taken away and drawn again around each.
        writeFile(QStringLiteral("tags.vcf"), card("Dupont", "REV:1\r\n") + card("Martin-Lefebvre", "REV:2\r\n"));
        QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("piped")));
        const Result piped = run({"contacts", "tags.vcf", "piped", "--seed", "1"});
        const Result r = run({"contacts", "tags.vcf", "out", "--seed", "1"}, {"CORVANTA_TEST_CONSOLE=" + console});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, piped.out);
        QCOMPARE(r.err.contains('\x1B'), escapes);
        QVERIFY(!piped.err.contains('\r') && piped.err.count('\n') == 5);
        QCOMPARE(screen(r.err), screen(piped.err) + QList<QByteArray>{"2 contacts"});
        // The counter is taken away before the log's last line at least: by blanks, without escapes.
        if (!escapes)
            QVERIFY(r.err.contains("\r" + QByteArray(QByteArrayLiteral("1 contact").size(), ' ') + '\r'));
    }

    // A seed and SOURCE_DATE_EPOCH make .contact files reproducible; a seed is taken modulo 2^32
    // and a SOURCE_DATE_EPOCH that is not an integer is ignored.
    void reproducibleContacts() {
        auto contacts = [&](const QString& dir, const QString& seed, const QString& epoch) {
            QDir(m_tmp->path()).mkpath(dir);
            const Result r =
                run({QStringLiteral("contacts"), QStringLiteral("two.vcf"), dir, QStringLiteral("--seed"), seed},
                    {QStringLiteral("SOURCE_DATE_EPOCH=") + epoch});
            QByteArray all;
            for (const QString& f : listing(path(dir)))
                all += f.toUtf8() + '\n' + readFile(path(dir + QLatin1Char('/') + f));
            return std::make_pair(r.exit, all);
        };
        const auto a = contacts(QStringLiteral("c1"), QStringLiteral("1234"), QStringLiteral("86400"));
        const auto b = contacts(QStringLiteral("c2"), QStringLiteral("0x1000004D2"), QStringLiteral("86400"));
        const auto c = contacts(QStringLiteral("c3"), QStringLiteral("1235"), QStringLiteral("86400"));
        const auto d = contacts(QStringLiteral("c4"), QStringLiteral("1234"), QStringLiteral("1d"));
        QCOMPARE(a.first, 0);
        QCOMPARE(d.first, 0);
        QVERIFY(a.second.contains("1970-01-02T00:00:00"));
        QCOMPARE(a.second, b.second);
        QVERIFY(a.second != c.second);
        QVERIFY(!d.second.contains("1970-01-02T00:00:00"));
    }

    // SOURCE_DATE_EPOCH is the creation date only within the dates a .contact can say with its
    // four-digit year; outside them, or when it is no integer, the clock's date is written.
    void sourceDateEpoch_data() {
        QTest::addColumn<QString>("epoch");
        QTest::addColumn<QByteArray>("date"); // the date written; empty: the clock's
        QTest::newRow("a day") << "86400" << QByteArray("1970-01-02T00:00:00Z");
        QTest::newRow("first second of year 1") << "-62135596800" << QByteArray("0001-01-01T00:00:00Z");
        QTest::newRow("last second of year 9999") << "253402300799" << QByteArray("9999-12-31T23:59:59Z");
        QTest::newRow("before year 1") << "-62135596801" << QByteArray();
        QTest::newRow("year 10000") << "253402300800" << QByteArray();
        QTest::newRow("largest 64-bit") << "9223372036854775807" << QByteArray();
        QTest::newRow("smallest 64-bit") << "-9223372036854775808" << QByteArray();
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << QByteArray();
        QTest::newRow("not an integer") << "1d" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
    }
    void sourceDateEpoch() {
        QFETCH(QString, epoch);
        QFETCH(QByteArray, date);
        const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
        const Result r = run({QStringLiteral("contacts"), QStringLiteral("two.vcf"), QStringLiteral("out")},
                             {QStringLiteral("SOURCE_DATE_EPOCH=") + epoch});
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QCOMPARE(r.exit, 0);
        const QByteArray contact = readFile(path(QStringLiteral("out/00001 Dupont Jean.contact")));
        const qsizetype start = contact.indexOf("<c:CreationDate>") + 16;
        const QByteArray written = contact.mid(start, contact.indexOf("</c:CreationDate>") - start);
        if (!date.isEmpty()) {
            QCOMPARE(written, date);
        } else {
            const QDateTime clock = QDateTime::fromString(QString::fromLatin1(written), Qt::ISODate);
            QVERIFY2(clock.isValid() && clock >= before && clock <= after, written.constData());
        }
    }

    // SIGINT, SIGTERM and SIGHUP stop the run as Stop does: one line says so, the files already
    // written stay, no temporary file or lock is left, exit 128 + the signal's number. The
    // program raises the signal on itself once its list has a given number of lines (a test
    // hook), caught the system's way and the portable way.
    void stoppedBySignal_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("signal");
        // List lines shown when the signal comes: the split and the phone book show a card's name
        // as they read it, so the card of the last line shown is cut short, not written.
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QStringList>("written"); // what the run leaves in the temporary folder
        const QStringList split{"split", "four.vcf", "out"}, contacts{"contacts", "four.vcf", "out"};
        const QStringList merge{"merge", "in", "out/m.vcf"};
        const QStringList book{"phonebook", "Phonebook.dat", "Phonebook.dat", "--photos", "photos", "--force"};
        const QStringList two{"out/00001 Dupont Jean.VCF", "out/00002 Martin Jean.VCF"};
        const QStringList twoContacts{"out/00001 Dupont Jean.contact", "out/00002 Martin Jean.contact"};
        const QStringList cache{"ImageCache", "ImageCache/12.dat"};
        for (const bool portable : {false, true}) {
            const char* way = portable ? "portable" : "native";
            QTest::addRow("split, SIGINT, %s", way) << split << int(SIGINT) << 3 << portable << two;
            QTest::addRow("contacts, SIGTERM, %s", way) << contacts << int(SIGTERM) << 2 << portable << twoContacts;
            QTest::addRow("merge, SIGTERM, %s", way) << merge << int(SIGTERM) << 1 << portable << QStringList{};
            QTest::addRow("phone book, SIGINT, %s", way) << book << int(SIGINT) << 2 << portable << cache;
#ifdef SIGHUP
            QTest::addRow("split, SIGHUP, %s", way) << split << int(SIGHUP) << 3 << portable << two;
#endif
        }
    }
    void stoppedBySignal() {
        QFETCH(QStringList, args);
        QFETCH(int, signal);
        QFETCH(int, lines);
        QFETCH(bool, portable);
        QFETCH(QStringList, written);
        writeFile(QStringLiteral("four.vcf"), card("Dupont") + card("Martin") + card("Petit") + card("Roux"));
        writeFile(QStringLiteral("Phonebook.dat"),
                  card("Dupont", "X-IRMC-LUID:12\r\n") + card("Martin", "X-IRMC-LUID:13\r\n"));
        writeFile(QStringLiteral("photos/Dupont Jean.jpg"), "jpeg");
        writeFile(QStringLiteral("photos/Martin Jean.jpg"), "jpeg");
        const QByteArray book = readFile(path(QStringLiteral("Phonebook.dat")));
        const QStringList before = treeEntries(m_tmp->path());
        const Result r = run(args, {QStringLiteral("CORVANTA_TEST_SIGNAL=%1 %2%3")
                                        .arg(signal)
                                        .arg(lines)
                                        .arg(portable ? QStringLiteral(" portable") : QString())});
        QCOMPARE(r.exit, 128 + signal);
        QCOMPARE(r.out.count('\n'), lines);
        QVERIFY2(r.err.endsWith("\n--> Run stopped by a signal\n") || r.err == "--> Run stopped by a signal\n",
                 r.err.constData());
        QCOMPARE(r.err.count("stopped"), 1);
        QStringList left;
        for (const QString& entry : treeEntries(m_tmp->path()))
            if (!before.contains(entry))
                left.append(entry);
        QCOMPARE(left, written);
        QCOMPARE(readFile(path(QStringLiteral("Phonebook.dat"))), book);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
