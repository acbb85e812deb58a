// One writer at a time: a run that writes the merge's or the phone book's output file holds a
// lock beside it; a second run on that file, from the window or the command line, in this
// process or another, fails its check with a message and changes nothing. A lock left by a
// process that died is taken over. Both file ways: the system's lock and Qt's lock file.
#include "conversionhelpers.h"
#include "fakewindow.h"
#include "ui/presenter/kzform.h"

#include <QProcess>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace helpers;

namespace {

QByteArray card(const QByteArray& family, const QByteArray& extra = {}) {
    return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + family + ";Jean;;;\r\n" + extra + "END:VCARD\r\n";
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

FileAccess way(bool quick) {
    return quick ? FileAccess::Quick : FileAccess::Portable;
}

} // namespace

class TestOutputLock : public QObject {
    Q_OBJECT

    QTemporaryDir* m_tmp = nullptr;
    QString path(const QString& name) const { return m_tmp->filePath(name); }

    // A merge of in/ or the phone book's pictures added, into `output`, in English.
    RunOptions options(const QString& action, const QString& output, FileAccess access) const {
        RunOptions o = testOptions();
        o.language = Language::English;
        o.files = access;
        o.photos = o.logos = false;
        if (action == QLatin1String("merge")) {
            o.action = Action::Merge;
            o.NomRepEntree = path("in");
        } else {
            o.action = Action::PhoneBook;
            o.NomFichierEntree = path("pb/Phonebook.dat");
            o.NomRepPhotos = o.NomRepLogos = path("photos");
        }
        o.outputFile = output;
        o.overwrite = true;
        return o;
    }

    // Rows for each action and each pair of ways: the lock held one way, the run made the other.
    static void actionsAndWays() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("heldQuick");
        QTest::addColumn<bool>("runQuick");
        for (const char* action : {"merge", "phonebook"})
            for (const bool heldQuick : {true, false})
                for (const bool runQuick : {true, false})
                    QTest::addRow("%s, held %s, run %s", action, heldQuick ? "quick" : "portable",
                                  runQuick ? "quick" : "portable")
                        << QString::fromLatin1(action) << heldQuick << runQuick;
    }

private slots:
    void init() {
        m_tmp = new QTemporaryDir;
        QVERIFY(m_tmp->isValid());
        for (const char* sub : {"in", "out", "pb", "photos"})
            QVERIFY(QDir(m_tmp->path()).mkpath(QLatin1String(sub)));
        QVERIFY(writeBytes(path("in/a.vcf"), card("Alpha")));
        QVERIFY(writeBytes(path("in/b.vcf"), card("Beta")));
        QVERIFY(writeBytes(path("pb/Phonebook.dat"), card("Dupont", "X-IRMC-LUID:12\r\n")));
        QVERIFY(writeBytes(path("photos/Dupont Jean.jpg"), "jpeg"));
    }
    void cleanup() { delete m_tmp; }

    // Each way sees the other's lock, in this process too; the lock file goes with the lock,
    // and the file can then be locked again. Two paths to one file share one lock.
    void lockAndUnlock_data() {
        QTest::addColumn<bool>("firstQuick");
        QTest::addColumn<bool>("secondQuick");
        for (const bool first : {true, false})
            for (const bool second : {true, false})
                QTest::addRow("%s then %s", first ? "quick" : "portable", second ? "quick" : "portable")
                    << first << second;
    }
    void lockAndUnlock() {
        QFETCH(bool, firstQuick);
        QFETCH(bool, secondQuick);
        const QString target = path("out/all.vcf");
        const QString lockFile = OutputLock::lockFileName(target);
        QCOMPARE(QFileInfo(lockFile).fileName(), QStringLiteral("all.vcf.lock"));
        OutputLock first, second;
        QCOMPARE(first.lock(target, way(firstQuick)), OutputLock::Result::Held);
        QVERIFY(QFileInfo::exists(lockFile));
        QCOMPARE(second.lock(target, way(secondQuick)), OutputLock::Result::Busy);
#ifdef Q_OS_UNIX
        // The same file through a link to its folder.
        QVERIFY(QFile::link(path("out"), path("link")));
        QCOMPARE(second.lock(path("link/all.vcf"), way(secondQuick)), OutputLock::Result::Busy);
#endif
        QVERIFY(QFileInfo::exists(lockFile)); // a failed lock leaves the holder's file alone
        first.unlock();
        QVERIFY(!QFileInfo::exists(lockFile));
        QCOMPARE(second.lock(target, way(secondQuick)), OutputLock::Result::Held);
        QCOMPARE(first.lock(target, way(firstQuick)), OutputLock::Result::Busy);
        second.unlock();
        QCOMPARE(entries(path("out")), QStringList{});
        // A folder where no file can be made: no lock, and the run's write says what is wrong.
        QCOMPARE(first.lock(path("missing/all.vcf"), way(firstQuick)), OutputLock::Result::NotMade);
    }

    // While another holds the lock, the run fails its check with the message, before it reads
    // or writes anything: no output, no image cache, the window's outputs as they were.
    void secondRunFails_data() { actionsAndWays(); }
    void secondRunFails() {
        QFETCH(QString, action);
        QFETCH(bool, heldQuick);
        QFETCH(bool, runQuick);
        const QString output = path("out/written.dat");
        OutputLock held;
        QCOMPARE(held.lock(output, way(heldQuick)), OutputLock::Result::Held);
        FakeWindow w;
        w.log = QStringList{QStringLiteral("old log")};
        const RunReport report = Run(options(action, output, way(runQuick)), w).exec();
        QCOMPARE(report.outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(report.checkMessage,
                 QStringLiteral("Another run is writing \"%1\": try again once it has ended").arg(output));
        QCOMPARE(w.log, QStringList{QStringLiteral("old log")});
        QVERIFY(w.memo.isEmpty());
        QCOMPARE(entries(path("out")), QStringList{"written.dat.lock"});
        QCOMPARE(entries(path("pb")), QStringList{"Phonebook.dat"});
        // Once the lock is let go, the same run goes through and leaves no lock file.
        held.unlock();
        FakeWindow again;
        QVERIFY(Run(options(action, output, way(runQuick)), again).exec().succeeded());
        QCOMPARE(entries(path("out")), QStringList{"written.dat"});
    }

    // A run started once the first one has shown its first card: the second fails its check;
    // the first writes its file and lets its lock go. The merge's output in its own input
    // folder: its lock file is no input.
    void secondRunDuringTheFirst_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("quick");
        for (const bool quick : {true, false}) {
            const char* w = quick ? "quick" : "portable";
            QTest::addRow("merge, %s", w) << "merge" << "out/all.vcf" << quick;
            QTest::addRow("merge into its input folder, %s", w) << "merge" << "in/all.vcf" << quick;
            QTest::addRow("phone book in place, %s", w) << "phonebook" << "pb/Phonebook.dat" << quick;
        }
    }
    void secondRunDuringTheFirst() {
        QFETCH(QString, action);
        QFETCH(QString, output);
        QFETCH(bool, quick);
        const QString target = path(output);
        std::optional<RunReport> second;
        FakeWindow w;
        w.onOutput = [&] {
            if (w.memo.size() != 1 || second)
                return;
            QVERIFY(QFileInfo::exists(target + ".lock"));
            FakeWindow other;
            second = Run(options(action, target, way(quick)), other).exec();
        };
        const RunReport first = Run(options(action, target, way(quick)), w).exec();
        QVERIFY2(first.succeeded(), qPrintable(w.log.join(u'\n')));
        QVERIFY(second.has_value());
        QCOMPARE(second->outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(second->checkMessage,
                 QStringLiteral("Another run is writing \"%1\": try again once it has ended").arg(target));
        QVERIFY(!QFileInfo::exists(target + ".lock"));
        if (action == QLatin1String("merge"))
            QCOMPARE(readBytes(target), card("Alpha") + card("Beta"));
        else
            QVERIFY(readBytes(target).contains("X-PHOTOPROPS"));
    }

    // The window: the run's check fails, its message in a warning box; nothing is written.
    void window() {
        const QString output = path("out/merged.vcf");
        OutputLock held;
        QCOMPARE(held.lock(output), OutputLock::Result::Held);
        FakeWindow w;
        TF_Principal p(w);
        p.Langue = Language::French;
        w.selectAction(Ctrl::R_MVCFToSVCF);
        w.checks[Ctrl::C_Photo] = w.checks[Ctrl::C_Logos] = false;
        w.edits[Ctrl::E_RepEntree] = path("in");
        w.edits[Ctrl::E_RepDest] = path("out");
        w.saveAnswers.enqueue(output);
        pressRun(p);
        QCOMPARE(p.lastReport().outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(w.boxes.size(), 1);
        QCOMPARE(w.boxes[0].text, QStringLiteral("Un autre traitement écrit \"%1\" : réessayez quand il sera terminé")
                                      .arg(output));
        QCOMPARE(w.boxes[0].kind, MsgKind::Warning);
        QCOMPARE(entries(path("out")), QStringList{"merged.vcf.lock"});
    }

    // The command line, in another process: its message alone on standard error, exit 1,
    // nothing read or written (not even the phone book's image cache).
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("heldQuick");
        QTest::addColumn<QString>("message");
        const QStringList merge{"merge", "in", "out/all.vcf"};
        const QStringList book{"phonebook", "pb/Phonebook.dat", "pb/Phonebook.dat", "--photos", "photos", "--force"};
        const QString english = QStringLiteral("Another run is writing \"%1\": try again once it has ended\n");
        for (const bool quick : {true, false}) {
            const char* w = quick ? "quick" : "portable";
            QTest::addRow("merge, %s", w) << merge << quick << english;
            QTest::addRow("merge, existing output without --force, %s", w) << merge << quick << english;
            QTest::addRow("phone book in place, French, %s", w)
                << book + QStringList{"--lang", "fr"} << quick
                << QStringLiteral("Un autre traitement écrit \"%1\" : réessayez quand il sera terminé\n");
        }
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, heldQuick);
        QFETCH(QString, message);
        const QString output = path(args[2]);
        if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("existing")))
            QVERIFY(writeBytes(output, "old\r\n"));
        const QByteArray before = readBytes(output);
        OutputLock held;
        QCOMPARE(held.lock(output, way(heldQuick)), OutputLock::Result::Held);
        const QStringList tree = treeEntries(m_tmp->path());
        QProcess p;
        p.setWorkingDirectory(m_tmp->path());
        p.start(QStringLiteral(CORVANTA_CLI), args);
        QVERIFY(p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), message.arg(output));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QCOMPARE(treeEntries(m_tmp->path()), tree);
        QCOMPARE(readBytes(output), before);
    }

#ifdef Q_OS_UNIX
    // A process that held the lock and died (it never let it go): its lock file is taken over,
    // whichever way it was made, and gone once the run has ended. A stale lock beside the
    // merge's output in its input folder is not read as an input.
    void deadHolder_data() { actionsAndWays(); }
    void deadHolder() {
        QFETCH(QString, action);
        QFETCH(bool, heldQuick);
        QFETCH(bool, runQuick);
        const QString output = path(action == QLatin1String("merge") ? "in/all.vcf" : "pb/Phonebook.dat");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Never destroyed: the lock file stays as a process that died leaves it.
            auto* lock = new OutputLock;
            ::_exit(lock->lock(output, way(heldQuick)) == OutputLock::Result::Held ? 0 : 3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo::exists(output + ".lock"));

        FakeWindow w;
        const RunReport report = Run(options(action, output, way(runQuick)), w).exec();
        QVERIFY2(report.succeeded(), qPrintable(report.checkMessage + w.log.join(u'\n')));
        QVERIFY(!QFileInfo::exists(output + ".lock"));
        if (action == QLatin1String("merge"))
            QCOMPARE(readBytes(output), card("Alpha") + card("Beta"));
        else
            QVERIFY(readBytes(output).contains("X-PHOTOPROPS"));
    }
#endif
};

QTEST_GUILESS_MAIN(TestOutputLock)
#include "tst_outputlock.moc"
