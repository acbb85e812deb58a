// The real window, offscreen: its controls, the language switch, a Run and the run guard.
#include "fakewindow.h"
#include "ui/browse.h"
#include "ui/lineview.h"
#include "ui/principal.h"
#include "ui/style.h"
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A VCF file of `count` small cards.
QString writeCards(const QString& path, int count) {
    // The file is opened write-only, so an earlier file at the path is truncated. Each of the
    // three "%1" in a card takes the same number, so for a count of 3 the cards are named Nom1 to
    // Nom3. runFillsTheThreeOutputs looks for "Nom2" in the memo.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 1; i <= count; ++i)
        f.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nom%1;Prenom;;;\r\nFN:Prenom Nom%1\r\n"
                               "TEL;CELL:+33 6 00 00 %1\r\nEND:VCARD\r\n")
                    .arg(i)
                    .toUtf8());
    // The path is returned so that a call can be nested straight into prepareSplit or setEditText.
    // An open failure gives "" instead.
    return path;
}

// `bytes` written to `path`; the path, or "" when it cannot be written.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    // An empty byte array writes 0 bytes, which equals its size, so the path is still returned.
    // The empty-file tests rely on this.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}

// A caption as read: without the "&" that marks its Alt letter.
QString shown(const QAbstractButton* b) {
    // Every '&' is removed, not only the one before the Alt letter. For example, "&Convertir"
    // reads "Convertir".
    return b->text().remove(QLatin1Char('&'));
}

// Counts only files ending in ".vcf" directly in the folder, not in its subfolders. A split run
// writes one such file per card.
int vcfCount(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.vcf")}, QDir::Files).size();
}

// Answers the next modal dialog of type T once it is open (the run may let events run first).
template <typename T> void answerNextDialog(QObject* owner, std::function<void(T*)> answer) {
    // The timer is a child of `owner`, so it is deleted with it even if no dialog of type T ever
    // opens.
    auto* timer = new QTimer(owner);
    // The timeout also fires inside the nested event loop of a modal exec(). That is how the
    // answer reaches a dialog whose caller is still blocked in the test.
    QObject::connect(timer, &QTimer::timeout, owner, [timer, answer] {
        // Any other modal widget, or none, leaves the timer polling until a T is the active modal
        // widget.
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped before answering, so one call of answerNextDialog answers one
            // dialog at most. deleteLater frees the timer only once control returns to the event
            // loop.
            timer->stop();
            timer->deleteLater();
            answer(dlg);
        }
    });
    // The timer polls every 10 ms until the dialog appears.
    timer->start(10);
}

// Answers every message box as it opens: a question with the next of `answers` (No once they
// are spent), a box with OK; the texts of the boxes are kept in order.
class BoxAnswerer : public QObject {
public:
    // Unlike answerNextDialog, this keeps answering for as long as the object lives, because its
    // timer is a member. Scoping a BoxAnswerer on the stack bounds which boxes it handles.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only QMessageBox is handled. A file dialog that is open at the time is skipped and
            // stays open.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is recorded before the click. Clicking closes the box, so the next tick
            // sees the next box, and each box is recorded once in the order it opened.
            texts << box->text();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // A box that has an OK button is always answered with OK, and no answer is spent on
            // it. For example, a Yes answer followed by a refusal box gives Yes, then OK.
            ok ? ok->click() : box->button(m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst())->click();
        });
        m_timer.start(10);
    }
    // This is public so that tests can compare the whole sequence of texts with QCOMPARE.
    QStringList texts;

private:
    // Answers are consumed from the front by takeFirst. Once the list is empty, every further
    // question gets No.
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

} // namespace

// Each private slot is one test, run in declaration order. All of them share m_dir, whose folder
// also stands in for APPDATA and HOME, so settings and the documents folder land inside it.
class TestWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // mkpath creates missing parents and succeeds if the folder already exists, so a name can be
    // reused by several data rows.
    QString outDir(const char* name) {
        const QString d = m_dir.filePath(QLatin1String(name));
        QDir().mkpath(d);
        return d;
    }

    // Creates the window as on a French system: without settings it speaks French.
    static bool startFrench(F_Principal& w) {
        // The locale must be set before FormCreate, which reads it when no stored setting names a
        // language.
        w.principal().systemLocale = QLocale(QLocale::French, QLocale::France);
        // FormCreate's result is passed on, so every test stops at QVERIFY if the window could not
        // be created.
        return w.FormCreate();
    }

    // Lets the event loop run until the window's run has ended (its work is on a worker thread).
    static bool runEnded(F_Principal& w) {
        // qWaitFor keeps processing events while it polls, so the worker thread's queued signals
        // reach the window. It gives up after 120 s and returns false for QVERIFY to report.
        return QTest::qWaitFor([&] { return !w.principal().isRunning(); }, 120000);
    }

    // Ready for a split run of `input` into `out`, without pictures.
    static void prepareSplit(F_Principal& w, const QString& input, const QString& out) {
        w.setEditText(Ctrl::E_InputFiles, input);
        w.setEditText(Ctrl::E_RepDest, out);
        // Photos and logos are unchecked so that no photo or logo folder needs to exist for the
        // check to pass.
        w.setChecked(Ctrl::C_Photo, false);
        w.setChecked(Ctrl::C_Logos, false);
        w.setChecked(Ctrl::R_SVCFToMVCF, true);
        // R_Button is called after the radio button is set, as every test here does, so that the
        // window reacts to the chosen action.
        w.principal().R_Button();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Settings are read and written under this folder. init deletes Corvanta/Config.txt inside
        // it before each test.
        qputenv("APPDATA", QFile::encodeName(m_dir.path()));
        // A home of the test's own: the window's first output folder is its documents folder.
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        // Moving HOME moves the standard Documents location on Unix. XDG_CONFIG_HOME keeps
        // per-user configuration inside the test folder too.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home/.config"))));
        // The documents folder is created only when it lies inside the test folder. Elsewhere it
        // is left as found, and controlsAndGeometry then accepts the home folder as the start
        // output folder.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.startsWith(m_dir.path() + u'/'))
            QVERIFY(QDir().mkpath(documents));
        // The style is applied once for the whole application, so every window created by a later
        // test carries the style sheet.
        QVERIFY(ApplyVisualStyle(*qApp));
        QVERIFY(!qApp->styleSheet().isEmpty());
    }

    // This runs before every test function and every data row. Without a stored language, each
    // window starts in French, and no test sees the language stored by another test's close.
    void init() { QFile::remove(m_dir.filePath(QStringLiteral("Corvanta/Config.txt"))); }

    void controlsAndGeometry() {
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Conversion Corvanta version 1.50"));
        // Minimum, maximum and current size are all equal, which makes the window fixed-size.
        QCOMPARE(w.size(), QSize(619, 650));
        QCOMPARE(w.minimumSize(), QSize(619, 650));
        QCOMPARE(w.maximumSize(), QSize(619, 650));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.font().pixelSize(), 11);

        // Every name must exist as a child widget. Only the controls visible on the current page
        // are checked against the window's rectangle.
        const char* names[] = {
            "Panel1",       "Panel2",       "PageLog",        "TabSheet1",   "TabSheet2",    "L_Fichierstraites",
            "Memo",         "L_Log",        "M_Log",          "L_Langue",    "ComboLangue",  "C_Photo",
            "C_Logos",      "C_TagX",       "C_TagSync",      "C_MyPhoneIn", "C_MyphoneOut", "C_TagLabel",
            "E_InputFiles", "B_InputFile",  "E_RepDest",      "b_repdest",   "E_RepEntree",  "B_RepEntree",
            "E_RepPhotos",  "b_repphotos",  "E_RepLogos",     "B_RepLogos",  "R_Action",     "R_SVCFToContacts",
            "R_SVCFToMVCF", "R_MVCFToSVCF", "R_MyPhonePhoto", "B_go",        "B_Cancel",     "L_Compteur",
            "M_Compteur",   "L_Siteweb"};
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("PageLog"));
        QVERIFY(tabs);
        // Page 1 is checked first, so the loop leaves page 0 current. The currentIndex check
        // further down relies on that order.
        for (int page : {1, 0}) {
            tabs->setCurrentIndex(page);
            for (const char* n : names) {
                QWidget* c = w.findChild<QWidget*>(QLatin1String(n));
                QVERIFY2(c, n);
                // Controls on the hidden tab page are not visible to the window and are skipped.
                if (c->isVisibleTo(&w)) // nothing sticks out of the window
                    QVERIFY2(w.rect().contains(QRect(c->mapTo(&w, QPoint(0, 0)), c->size())), n);
            }
        }
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("Panel2"))->height(), 292);
        for (const char* e : {"E_InputFiles", "E_RepDest", "E_RepEntree", "E_RepPhotos", "E_RepLogos"})
            QCOMPARE(w.findChild<QLineEdit*>(QLatin1String(e))->width(), 394);
        for (const char* b :
             {"B_InputFile", "b_repdest", "B_RepEntree", "b_repphotos", "B_RepLogos", "B_go", "B_Cancel"})
            QCOMPARE(w.findChild<QPushButton*>(QLatin1String(b))->width(), 91);
        auto* go = w.findChild<QPushButton*>(QStringLiteral("B_go"));
        QCOMPARE(go->height(), 85);
        QVERIFY(go->font().bold());
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("PageLog"))->currentIndex(), 0);
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("PageLog"))->tabText(1), QStringLiteral("Options"));
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("L_Siteweb"))->text().contains(QLatin1String(kSiteWeb)));
        // Start state: split, the output folder box on the documents folder.
        QVERIFY(w.isChecked(Ctrl::R_SVCFToMVCF));
        QVERIFY(!w.isEnabled(Ctrl::E_RepEntree));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The expected folder is the documents folder when it exists as a folder, and the home
        // folder otherwise.
        QCOMPARE(w.editText(Ctrl::E_RepDest), QFileInfo(documents).isDir() ? documents : QDir::homePath());
        QCOMPARE(shown(w.findChild<QCheckBox*>(QStringLiteral("C_TagSync"))),
                 QStringLiteral("Supprimer les tags X-SYNC"));
    }

    void captionsFollowTheLanguageList() {
        F_Principal w;
        QVERIFY(startFrench(w));
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboLangue"));
        auto* go = w.findChild<QPushButton*>(QStringLiteral("B_go"));
        auto* photo = w.findChild<QCheckBox*>(QStringLiteral("C_Photo"));
        QCOMPARE(shown(go), QStringLiteral("Convertir"));
        QCOMPARE(shown(photo), QStringLiteral("Inclure photos"));
        // setCurrentIndex alone does not emit activated, which QComboBox emits only on a user's
        // choice. The signal is therefore emitted by hand, as it is throughout this file. Index 1
        // is English and 0 is French.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(w.principal().Langue, Language::English);
        QCOMPARE(shown(go), QStringLiteral("Run"));
        QCOMPARE(shown(photo), QStringLiteral("Include photos"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Fichierstraites"))->text(), QStringLiteral("FILES PROCESSED"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Log"))->text(), QStringLiteral("LOG"));
        QCOMPARE(shown(w.findChild<QRadioButton*>(QStringLiteral("R_MyPhonePhoto"))),
                 QStringLiteral("Add photos/logos to Phonebook.dat file"));
        QCOMPARE(shown(w.findChild<QCheckBox*>(QStringLiteral("C_TagSync"))), QStringLiteral("Remove X-SYNC tags"));
        // The title stays the same in both languages.
        QCOMPARE(w.windowTitle(), QStringLiteral("Conversion Corvanta version 1.50"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(shown(go), QStringLiteral("Convertir"));

        // Closing stores the language; the next window starts in it.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // Closing stores the choice in Config.txt under the test folder. w2 reads it although it
        // is still told the system locale is French.
        w.close();
        F_Principal w2;
        QVERIFY(startFrench(w2));
        QCOMPARE(w2.comboIndex(), 1);
        QCOMPARE(shown(w2.findChild<QPushButton*>(QStringLiteral("B_go"))), QStringLiteral("Run"));
    }

    // No caption stays in French once English is chosen, and none in English once French is
    // chosen again: every button, box and label but the names both languages share.
    void everyCaptionFollowsTheLanguage() {
        // Captions are collected by object name in French, in English, and in French again. Every
        // French caption except the shared ones must change.
        F_Principal w;
        QVERIFY(startFrench(w));
        auto captions = [&] {
            QHash<QString, QString> c;
            // Buttons and labels with empty text are skipped, but group boxes are taken even with
            // an empty title.
            for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
                if (!b->text().isEmpty())
                    c.insert(b->objectName(), shown(b));
            for (QLabel* l : w.findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    c.insert(l->objectName(), l->text());
            for (QGroupBox* g : w.findChildren<QGroupBox*>())
                c.insert(g->objectName(), g->title());
            return c;
        };
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboLangue"));
        const QHash<QString, QString> french = captions();
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        const QHash<QString, QString> english = captions();
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        // Going back to French must restore every caption exactly, not only the ones compared
        // below.
        QCOMPARE(captions(), french);
        // These three controls keep the same text in both languages, so they are not required to
        // change.
        const QStringList shared{"L_Log", "R_Action", "L_Siteweb"};
        // This guards against a walk that finds too few controls, which would make the loop below
        // pass trivially.
        QVERIFY(french.size() > 25);
        for (auto it = french.cbegin(); it != french.cend(); ++it) {
            QVERIFY2(!it.key().isEmpty(), qPrintable(it.value()));
            if (!shared.contains(it.key()))
                QVERIFY2(english.value(it.key()) != it.value(),
                         qPrintable(it.key() + QStringLiteral(": ") + it.value()));
        }
    }

    void runFillsTheThreeOutputs() {
        // Three cards split into three files, with the memo, the log and the counter all filled by
        // one run.
        const QString input = writeCards(m_dir.filePath(QStringLiteral("three.vcf")), 3);
        const QString out = outDir("split-out");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        prepareSplit(w, input, out);
        // The click returns while the worker thread runs. runEnded waits for it with events
        // flowing so the outputs are delivered.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        QVERIFY(runEnded(w));

        const QString memo = w.findChild<LineView*>(QStringLiteral("Memo"))->toPlainText();
        const QString log = w.findChild<LineView*>(QStringLiteral("M_Log"))->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("Nom2")), qPrintable(memo));
        // The memo's last line must be the done message, so nothing is appended after it.
        QVERIFY2(memo.endsWith(Mess(Language::French, Msg::ConversionDone)), qPrintable(memo));
        QVERIFY2(log.contains(Mess(Language::French, Msg::ConversionDone)), qPrintable(log));
        QCOMPARE(w.compteur(), QStringLiteral("3 contacts"));
        QCOMPARE(vcfCount(out), 3);
        // B_go is enabled again once the run guard is lifted.
        QVERIFY(w.isEnabled(Ctrl::B_go));
    }

    // The lists of the Log page: they follow new lines only when showing the last one, and
    // whole lines are selected and copied.
    void lineViewFollowsAndCopies() {
        // LineView is tested on its own, outside the window.
        LineView view;
        view.resize(200, 120);
        view.show();
        QStringList lines;
        for (int i = 1; i <= 100; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        view.appendLines(lines);
        QScrollBar* v = view.verticalScrollBar();
        QVERIFY(v->maximum() > 0);
        // After the first append the view shows the last line, so it keeps following new lines.
        QCOMPARE(v->value(), v->maximum());
        view.appendLines({QStringLiteral("line 101")});
        QCOMPARE(v->value(), v->maximum());
        // Once scrolled away from the bottom, the view keeps its position while lines arrive.
        v->setValue(10);
        view.appendLines({QStringLiteral("line 102")});
        QCOMPARE(v->value(), 10);
        QCOMPARE(view.lines().size(), 102);
        QCOMPARE(view.toPlainText().section(u'\n', -1), QStringLiteral("line 102"));

        // A click on one line, Shift+click on another: the lines between them.
        const int h = view.fontMetrics().lineSpacing();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 3 + h / 2));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 3 + 2 * h + h / 2));
        // Shift+click extends the selection to whole lines, joined by '\n' with no trailing
        // newline.
        QCOMPARE(view.selectedText(), QStringLiteral("line 11\nline 12\nline 13"));
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 11\nline 12\nline 13"));
        QTest::keySequence(&view, QKeySequence::SelectAll);
        // Select All covers every line, including those scrolled out of view.
        QCOMPARE(view.selectedText(), view.toPlainText());

        // A long line can be scrolled to; clearing empties the view.
        view.appendLines({QString(300, u'W')});
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        view.clear();
        QVERIFY(view.lines().isEmpty());
        QVERIFY(view.selectedText().isEmpty());
        // Clearing also resets the vertical range to 0 and the selection to empty.
        QCOMPARE(v->maximum(), 0);
    }

    void runGuardDisablesWhatARunReads() {
        // A 3000-card input keeps the worker busy so that the guarded state can be read right
        // after the click.
        const QString input = writeCards(m_dir.filePath(QStringLiteral("many.vcf")), 3000);
        const QString out = outDir("guard-out");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        prepareSplit(w, input, out);
        const QList<Ctrl> guarded{Ctrl::B_go,           Ctrl::R_SVCFToContacts, Ctrl::R_SVCFToMVCF, Ctrl::R_MVCFToSVCF,
                                  Ctrl::R_MyPhonePhoto, Ctrl::C_Photo,          Ctrl::C_Logos,      Ctrl::C_TagX,
                                  Ctrl::C_TagSync,      Ctrl::C_MyPhoneIn,      Ctrl::C_MyphoneOut, Ctrl::C_TagLabel,
                                  Ctrl::ComboLangue,    Ctrl::B_InputFile,      Ctrl::b_repdest,    Ctrl::B_RepEntree,
                                  Ctrl::b_repphotos,    Ctrl::B_RepLogos};
        // States are saved before the run because the guard must restore each control to its
        // earlier state, not simply enable everything.
        QHash<Ctrl, bool> before;
        for (Ctrl c : guarded)
            before[c] = w.isEnabled(c);
        // b_repphotos is disabled before the run. It must come back disabled, not enabled, after
        // the run.
        QVERIFY(!before[Ctrl::b_repphotos]); // photos unchecked: the row is off before and after
        QVERIFY(before[Ctrl::C_Photo]);

        // The path fields can be read but not changed.
        const QList<Ctrl> paths{Ctrl::E_InputFiles, Ctrl::E_RepDest, Ctrl::E_RepEntree, Ctrl::E_RepPhotos,
                                Ctrl::E_RepLogos};
        // This collects the ids of the path fields that are read-only, as text, so a failure
        // message names them.
        auto readOnly = [&] {
            QStringList on;
            for (Ctrl c : paths)
                if (static_cast<QLineEdit*>(w.control(c))->isReadOnly())
                    on << QString::number(int(c));
            return on;
        };
        QVERIFY(readOnly().isEmpty());
        // The click returns with the run still going on its thread. No other call is needed before
        // reading the guarded state.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        // Run has returned; the work goes on on its thread.
        QVERIFY(w.principal().isRunning());
        QStringList enabledDuringRun;
        for (Ctrl c : guarded)
            if (w.isEnabled(c))
                enabledDuringRun << QString::number(int(c));
        QVERIFY2(enabledDuringRun.isEmpty(), qPrintable(enabledDuringRun.join(',')));
        // During the run, every path field is read-only rather than disabled, so its text can
        // still be selected and read.
        QCOMPARE(readOnly().size(), paths.size());
        QVERIFY(w.isEnabled(Ctrl::B_Cancel));
        auto* field = static_cast<QLineEdit*>(w.control(Ctrl::E_RepDest));
        // Keys typed into the read-only field change nothing, and the field keeps the folder the
        // run writes into.
        QTest::keyClicks(field, QStringLiteral("xyz"));
        QCOMPARE(field->text(), out);
        QVERIFY(runEnded(w));
        QVERIFY(readOnly().isEmpty());
        // After the run every control is back to the state it had before, including b_repphotos,
        // which stays disabled.
        for (Ctrl c : guarded)
            QCOMPARE(w.isEnabled(c), before[c]);
        // All 3000 files are written, so the guard did not disturb the run.
        QCOMPARE(vcfCount(out), 3000);
    }

    // Closing the window during a run asks first. Yes: the run stops, then the window closes
    // and saves. No: the run goes on to its end and the window stays. The run is held before
    // its work until the question is answered.
    void closingDuringARunAsksFirst_data() {
        // Each row closes the window once during a held run, answering the question Yes or No.
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes: stop and close") << true;
        QTest::newRow("No: the run goes on") << false;
    }
    void closingDuringARunAsksFirst() {
        QFETCH(bool, yes);
        const QString input = writeCards(m_dir.filePath(QStringLiteral("long.vcf")), 2000);
        const QString out = outDir(yes ? "close-yes-out" : "close-no-out");
        // init removed this file, so its existence afterwards shows whether the window saved on
        // closing.
        const QString config = m_dir.filePath(QStringLiteral("Corvanta/Config.txt"));
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        prepareSplit(w, input, out);
        // HeldRun comes from fakewindow.h. As the test comment says, it keeps the run from
        // starting its work until open() is called, so the run is certainly still going when
        // close() asks.
        HeldRun held(w.principal());
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        QVERIFY(w.principal().isRunning());

        // The answerer must exist before close(), because the question is shown modally inside
        // close(). close() returns only once the question is answered.
        BoxAnswerer answers({yes ? QMessageBox::Yes : QMessageBox::No});
        w.close();
        // Exactly one box, the question, was shown during close().
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Une conversion est en cours. L'arrêter et fermer ?")});
        // Either way the window waits for the run.
        QVERIFY(w.isVisible());
        QVERIFY(w.principal().isRunning());
        // Releasing the run now lets it reach its end: stopped after Yes, or finished after No.
        held.open();
        QVERIFY(runEnded(w));
        // No second box appears after the run.
        QCOMPARE(answers.texts.size(), 1);
        if (!yes) {
            QVERIFY(w.isVisible());
            QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::Done);
            QCOMPARE(vcfCount(out), 2000);
            // The window never closed after No, so no settings were written.
            QVERIFY(!QFileInfo::exists(config));
            return;
        }
        QVERIFY(!w.isVisible());
        QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::Stopped);
        // The stop came before any work, so no file was written.
        QCOMPARE(vcfCount(out), 0);
        const QString log = w.findChild<LineView*>(QStringLiteral("M_Log"))->toPlainText();
        QVERIFY2(log.endsWith(QStringLiteral("--> Traitement arrêté : la fenêtre se ferme")), qPrintable(log));
        // Settings written once the run had returned, with the paths the run read.
        QFile f(config);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The stored input path uses the file-system encoding and is followed by CRLF.
        QVERIFY(f.readAll().contains("FichierEntree=" + QFile::encodeName(input) + "\r\n"));
    }

    void uncaughtErrorGoesToTheErrorReport() {
        // Marked UTF-8 but not UTF-8: the Run cannot read it.
        const QString input = writeBytes(m_dir.filePath(QStringLiteral("bad-utf8.vcf")),
                                         "\xEF\xBB\xBF"
                                         "BEGIN:VCARD\r\nN:\xC3(;\r\nEND:VCARD\r\n");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        prepareSplit(w, input, outDir("bad-out"));
        // A line is logged before the run, so the check at the end can show that a failure while
        // reading leaves the earlier outputs in place.
        w.appendLog(QStringLiteral("earlier line"));

        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // It starts true, so a box that never opens fails the test just as a box shown during the
        // run would.
        bool runningAtBox = true;
        // The error is read on the run's thread and reported once the run has ended.
        answerNextDialog<QMessageBox>(this, [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            runningAtBox = w.principal().isRunning();
            box->accept();
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        // The worker reads the error. The box comes from the window's thread only after the run
        // has ended.
        QVERIFY(runEnded(w));
        QVERIFY(!runningAtBox);
        QCOMPARE(title, QStringLiteral("Corvanta"));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY2(text.contains(QStringLiteral("bad-utf8.vcf")), qPrintable(text));
        // The message names the file and ends with a full stop.
        QVERIFY2(text.endsWith(QLatin1Char('.')), qPrintable(text));
        QVERIFY(w.isVisible());
        QVERIFY(w.isEnabled(Ctrl::B_go));
        // The outputs are not cleared: reading comes first.
        QCOMPARE(w.findChild<LineView*>(QStringLiteral("M_Log"))->toPlainText(), QStringLiteral("earlier line"));
    }

    void mergeSavesThroughTheSaveDialog() {
        const QString in = outDir("merge-in");
        // The upper-case ".VCF" file is also read: the counter below must show 2 contacts.
        writeCards(in + QStringLiteral("/a.vcf"), 1);
        writeCards(in + QStringLiteral("/b.VCF"), 1);
        // The target has no suffix, so the save dialog's default suffix is added to it.
        const QString target = m_dir.filePath(QStringLiteral("merged"));
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        w.setEditText(Ctrl::E_RepEntree, in);
        w.setChecked(Ctrl::C_Photo, false);
        w.setChecked(Ctrl::C_Logos, false);
        w.setChecked(Ctrl::R_MVCFToSVCF, true);
        w.principal().R_Button();

        bool confirms = true;
        QString suffix = QStringLiteral("?");
        QStringList filters;
        // The save dialog is answered with the target, and the options it was opened with are
        // recorded.
        answerNextDialog<QFileDialog>(this, [&](QFileDialog* dlg) {
            confirms = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
            suffix = dlg->defaultSuffix();
            filters = dlg->nameFilters();
            dlg->selectFile(target);
            static_cast<QDialog*>(dlg)->accept(); // public in QDialog; QFileDialog::accept runs
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        QVERIFY(runEnded(w));
        // The dialog was opened with DontConfirmOverwrite, so it asked no overwrite question of
        // its own.
        QVERIFY(!confirms);
        QCOMPARE(suffix, QStringLiteral("vcf"));
        QCOMPARE(filters, (QStringList{"VCF, DAT (*.VCF *.DAT)", "ALL (*)"}));
        // A name typed without a suffix gets ".vcf".
        QVERIFY(QFileInfo(target + QStringLiteral(".vcf")).isFile());
        QVERIFY(!QFileInfo::exists(target));
        // The window keeps the name the dialog returned, suffix included.
        QCOMPARE(w.principal().NomFichierSortie, target + QStringLiteral(".vcf"));
        QCOMPARE(w.compteur(), QStringLiteral("2 contacts"));
    }

    void folderPickerFromTheWindow() {
        const QString pics = outDir("pics");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboLangue"));
        // English is chosen before the picker opens, so the prompt is expected in English.
        combo->setCurrentIndex(1);
        emit combo->activated(1);

        QString prompt;
        bool dirsOnly = false;
        QPoint pos;
        QSize size;
        answerNextDialog<QFileDialog>(this, [&](QFileDialog* dlg) {
            prompt = dlg->labelText(QFileDialog::LookIn);
            // The picker must accept folders only and show only folders.
            dirsOnly = dlg->fileMode() == QFileDialog::Directory && dlg->testOption(QFileDialog::ShowDirsOnly);
            pos = dlg->pos();
            size = dlg->size();
            // Typed into the name box: the folder's listing, which the dialog makes in the
            // background, plays no part in what is chosen.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Typing into the dialog's own name field, found by the object name Qt gives it, picks
            // the folder without waiting for the listing.
            name->setText(pics);
            static_cast<QDialog*>(dlg)->accept(); // public in QDialog; QFileDialog::accept runs
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("b_repphotos")), Qt::LeftButton);
        QCOMPARE(prompt, QStringLiteral("Photos directory"));
        QVERIFY(dirsOnly);
        const QRect wa = w.screen()->availableGeometry();
        // The picker is centred on the work area. For example, a 1024×768 work area at the origin
        // with a 400×300 dialog gives the position (312, 234).
        QCOMPARE(pos,
                 QPoint(wa.left() + wa.width() / 2 - size.width() / 2, wa.top() + wa.height() / 2 - size.height() / 2));
        // QDir compares the paths in cleaned form, so separator or trailing-slash differences
        // between the field and pics do not matter.
        QCOMPARE(QDir(w.editText(Ctrl::E_RepPhotos)), QDir(pics));
        // The logos field was empty: it takes the folder, its box does not.
        QCOMPARE(QDir(w.principal().NomRepLogos), QDir(pics));
        QCOMPARE(w.editText(Ctrl::E_RepLogos), QString());
    }

    // A file or folder dropped on the window fills the field it belongs in; nothing is taken
    // during a run.
    void dropFillsTheFieldItBelongsIn_data() {
        // Each row gives a name under the test folder, the action chosen and the field expected to
        // take the drop.
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("field"); // -1: refused
        QTest::newRow("vcf file") << "cards.vcf" << false << int(Ctrl::E_InputFiles);
        QTest::newRow("DAT file, merge chosen") << "Phonebook.DAT" << true << int(Ctrl::E_InputFiles);
        QTest::newRow("folder, split") << "drop-folder" << false << int(Ctrl::E_RepDest);
        QTest::newRow("folder, merge") << "drop-folder" << true << int(Ctrl::E_RepEntree);
        QTest::newRow("text file") << "notes.txt" << false << -1;
        // gone.vcf is never written, so it is refused although its suffix is right.
        QTest::newRow("missing file") << "gone.vcf" << false << -1;
    }
    void dropFillsTheFieldItBelongsIn() {
        QFETCH(QString, dropped);
        QFETCH(bool, merge);
        QFETCH(int, field);
        // The drop folder and the three files are made for every row, so each row can drop any of
        // them.
        outDir("drop-folder");
        for (const char* f : {"cards.vcf", "Phonebook.DAT", "notes.txt"})
            writeCards(m_dir.filePath(QLatin1String(f)), 1);
        // The field shows the dropped path with native separators.
        const QString path = QDir::toNativeSeparators(m_dir.filePath(dropped));
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        // Merge or split is chosen with R_Button, because the same folder goes to a different
        // field in each mode.
        w.setChecked(merge ? Ctrl::R_MVCFToSVCF : Ctrl::R_SVCFToMVCF, true);
        w.principal().R_Button();
        const QList<Ctrl> fields{Ctrl::E_InputFiles, Ctrl::E_RepDest, Ctrl::E_RepEntree};
        // Every field starts as "before", so a field that changes shows where the drop went.
        for (Ctrl c : fields)
            w.setEditText(c, QStringLiteral("before"));

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(m_dir.filePath(dropped))});
        // The drop point lies inside the 619×650 window. The enter event alone decides whether the
        // drop is accepted.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QCOMPARE(enter.isAccepted(), field >= 0);
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The drop is sent even for refused rows, and no field may change then.
        QApplication::sendEvent(&w, &drop);
        for (Ctrl c : fields)
            QCOMPARE(w.editText(c), int(c) == field ? path : QStringLiteral("before"));
        if (field < 0)
            return;

        // The same drop during a run is refused, and the field keeps what the run read.
        prepareSplit(w, writeCards(m_dir.filePath(QStringLiteral("drop-run.vcf")), 50), outDir("drop-out"));
        const QString before = w.editText(Ctrl::E_InputFiles);
        // B_goClick returns with the run going on its thread, so both events below arrive mid-run.
        w.B_goClick();
        QVERIFY(w.principal().isRunning());
        QDragEnterEvent duringEnter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &duringEnter);
        QVERIFY(!duringEnter.isAccepted());
        QDropEvent duringDrop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &duringDrop);
        QVERIFY(!duringDrop.isAccepted());
        // The input field still holds what the run read.
        QCOMPARE(w.editText(Ctrl::E_InputFiles), before);
        QVERIFY(runEnded(w));
    }

    // The progress bar ends at 100 %; Stop ends the run (outcome Stopped) and the window stays.
    void progressAndStop() {
        const QString input = writeCards(m_dir.filePath(QStringLiteral("progress.vcf")), 2000);
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        prepareSplit(w, input, outDir("progress-out"));
        // The bar and B_Stop are found by object name. B_Stop is disabled before any run.
        auto* bar = w.findChild<QProgressBar*>(QStringLiteral("P_Avancement"));
        auto* stop = w.findChild<QPushButton*>(QStringLiteral("B_Stop"));
        QVERIFY(bar && stop);
        QVERIFY(!stop->isEnabled());
        QList<int> seen;
        // The connection uses `this` as context, so disconnect(this) below can remove it before
        // the second run.
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) { seen.append(value); });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        QVERIFY(runEnded(w));
        // Without this, the second run's values would also be added to seen.
        bar->disconnect(this);
        QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::Done);
        // At the end of a full run the bar sits at its maximum and reads "100 %".
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->text(), QStringLiteral("100 %"));
        // The values never went down during the run.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QVERIFY(!stop->isEnabled());

        // Stop once the first cards are shown: the window stays live during the run. The run is
        // held where it hands over its second batch with a counter, until Stop was pressed.
        const QString out2 = outDir("stop-out");
        const QString big = writeCards(m_dir.filePath(QStringLiteral("progress-big.vcf")), 50000);
        prepareSplit(w, big, out2);
        // The counter is cleared so that the wait below sees this run's counter and not the text
        // left by the first run.
        w.clearCompteur();
        // The semaphores are shared_ptr so that the hook's copies keep them alive on the worker
        // thread, whatever the test's scope does.
        auto arrived = std::make_shared<QSemaphore>();
        auto gate = std::make_shared<QSemaphore>();
        auto counted = std::make_shared<int>(0); // read on the worker thread only
        // The hook runs on the worker thread before each batch. Only batches that carry a counter
        // are counted.
        w.principal().runHooks.beforeBatch = [arrived, gate, counted](const ShownBatch& batch) {
            // The count reaches 2 only once, so the worker blocks once: it signals arrived, then
            // waits for gate.
            if (batch.compteur && ++*counted == 2) {
                arrived->release();
                gate->acquire();
            }
        };
        // If a QVERIFY below fails and returns, the guard still releases gate so the worker is
        // never left blocked. After the explicit release below, its extra permit is never
        // acquired.
        const auto opened = qScopeGuard([gate] { gate->release(); });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        // The main thread blocks without processing events until the worker reaches the second
        // batch, or for 120 s.
        QVERIFY(arrived->tryAcquire(1, 120000));
        // Events now flow so the first batch's counter reaches the window. The run is still held,
        // so Stop arrives mid-run.
        QVERIFY(QTest::qWaitFor([&] { return !w.compteur().isEmpty(); }, 120000));
        QVERIFY(w.principal().isRunning());
        QVERIFY(stop->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
        // The gate is opened only after Stop was clicked, so the worker sees the stop when it
        // resumes.
        gate->release();
        QVERIFY(runEnded(w));
        QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::Stopped);
        QVERIFY(w.isVisible());
        QVERIFY(!stop->isEnabled());
        QVERIFY(w.isEnabled(Ctrl::B_go));
        // Some files but not all 50,000 were written, which shows the stop cut the run short.
        QVERIFY(vcfCount(out2) > 0 && vcfCount(out2) < 50000);
        QVERIFY(bar->value() < bar->maximum());
        // The summary is prefixed with "Arrêté : ".
        QVERIFY2(w.summary().startsWith(QStringLiteral("Arrêté : ")), qPrintable(w.summary()));
    }

    // The end of a run: its summary, and the output folder's button once something was written.
    void summaryAndOutputFolder() {
        const QString input = writeCards(m_dir.filePath(QStringLiteral("summary.vcf")), 3);
        const QString out = outDir("summary-out");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        auto* open = w.findChild<QPushButton*>(QStringLiteral("B_OuvrirSortie"));
        // The output folder button stays disabled until a run has written something.
        QVERIFY(!open->isEnabled());
        prepareSplit(w, input, out);
        w.B_goClick();
        QVERIFY(runEnded(w));
        // The summary gives contacts, files written and errors: 3, 3 and none for the 3-card
        // input.
        QCOMPARE(w.summary(), QStringLiteral("3 contacts, 3 fichiers écrits, aucune erreur"));
        QVERIFY(open->isEnabled());
        // The button opens the folder the last run wrote into.
        QCOMPARE(QDir(w.principal().lastOutputFolder()), QDir(out));
        // English follows the language list at once.
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboLangue"));
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // The summary is rebuilt in the new language without a new run.
        QCOMPARE(w.summary(), QStringLiteral("3 contacts, 3 files written, no errors"));
        QCOMPARE(shown(open), QStringLiteral("Open output folder"));
        // A failed check clears both.
        w.setEditText(Ctrl::E_InputFiles, m_dir.filePath(QStringLiteral("absent.vcf")));
        answerNextDialog<QMessageBox>(this, [](QMessageBox* box) { box->accept(); });
        // The failed check and its box are handled within B_goClick, so the next lines already see
        // the result.
        w.B_goClick();
        QCOMPARE(w.summary(), QString());
        QVERIFY(!open->isEnabled());
    }

    // A message box shows its text as plain text, the control characters of the paths it names
    // as blanks, and markup in a name as it is.
    void boxTextIsShownAsItIs_data() {
        // The expected texts show each control character in a name as one blank, while markup and
        // "&amp;" stay as written.
        QTest::addColumn<QString>("input");  // an empty file under the test's folder; "" for one of one card
        QTest::addColumn<bool>("fifo");      // the input is a FIFO
        QTest::addColumn<QString>("output"); // under the test's folder; "" for a folder of its own
        QTest::addColumn<QString>("text");   // "{dir}": the test's folder
        QTest::newRow("empty input file")
            << "<b>e\x1B[2J\x07&amp;.vcf" << false << QString() << "Fichier vide : \"{dir}/<b>e [2J &amp;.vcf\"";
        // An empty file is written at the output name, so the output folder named there is a file.
        QTest::newRow("output folder that is a file") << QString() << false << "<i>x\x1B]0;t\x07"
                                                      << "Le répertoire de sortie \"{dir}/<i>x ]0;t \" est un fichier";
#ifdef Q_OS_UNIX
        // This row is only on Unix, where mkfifo can make a FIFO.
        QTest::newRow("FIFO as the input") << "<u>f\x1B[1m.vcf" << true << QString()
                                           << "Impossible de lire \"{dir}/<u>f [1m.vcf\" : ce n'est pas un fichier "
                                              "ordinaire";
#endif
    }
    void boxTextIsShownAsItIs() {
        QFETCH(QString, input);
        QFETCH(bool, fifo);
        QFETCH(QString, output);
        QFETCH(QString, text);
        // A fresh folder for each row keeps one row's input, output or FIFO out of the next.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (fifo) {
#ifdef Q_OS_UNIX
            // The FIFO is made with owner read and write only. Nothing else is written there, so
            // the input is a FIFO and not a file.
            QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(input)).constData(), 0600), 0);
#endif
        } else if (!input.isEmpty()) {
            QVERIFY(!writeBytes(dir.filePath(input), QByteArray()).isEmpty());
        }
        // A file in place of the output folder makes the folder check fail.
        if (!output.isEmpty())
            QVERIFY(!writeBytes(dir.filePath(output), QByteArray()).isEmpty());
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        // A row with an empty input gets a one-card file, so only the output check can fail. A row
        // with an empty output uses the row's own folder.
        prepareSplit(w, input.isEmpty() ? writeCards(dir.filePath(QStringLiteral("one.vcf")), 1) : dir.filePath(input),
                     output.isEmpty() ? dir.path() : dir.filePath(output));
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        answerNextDialog<QMessageBox>(this, [&](QMessageBox* box) {
            shown = box->text();
            format = box->textFormat();
            box->accept();
        });
        w.B_goClick();
        QVERIFY(runEnded(w));
        // "{dir}" is replaced by the row's folder path in the expected text.
        QCOMPARE(shown, text.replace(QLatin1String("{dir}"), dir.path()));
        // The plain-text format keeps markup in a name from being read as markup.
        QCOMPARE(format, Qt::PlainText);
    }

    // The summary's tip names the output folder as plain text, its control characters as blanks.
    void summaryTipShowsTheFolderAsItIs() {
        // A folder name with markup, control characters and an entity shows how the tip writes
        // such a name.
        const QString out = outDir("<b>tip\x1B[1m\x07&amp;");
        F_Principal w;
        QVERIFY(startFrench(w));
        prepareSplit(w, writeCards(m_dir.filePath(QStringLiteral("tip.vcf")), 1), out);
        w.B_goClick();
        QVERIFY(runEnded(w));
        // The tip is parsed as HTML and then read back. Unescaped "&amp;" or "<b>" would not
        // survive this as written, so the comparison shows the tip escapes the name.
        QTextDocument tip;
        tip.setHtml(w.findChild<QLabel*>(QStringLiteral("L_Resume"))->toolTip());
        // Each control character in the folder name reads as one blank in the tip.
        QCOMPARE(tip.toPlainText(), m_dir.filePath(QStringLiteral("<b>tip [1m &amp;")));
    }

    // After a failed check, the window shows the page and the field the message was about: the
    // first run's missing photos folder points at the Options page and the photos field.
    void failedCheckPointsAtTheField() {
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setEditText(Ctrl::E_InputFiles, writeCards(m_dir.filePath(QStringLiteral("check.vcf")), 1));
        w.setEditText(Ctrl::E_RepDest, outDir("check-out"));
        w.setChecked(Ctrl::C_Photo, true);
        // C_PhotoClick is called after the check box is set, so the window reacts to photos being
        // on.
        w.principal().C_PhotoClick();
        w.setEditText(Ctrl::E_RepPhotos, m_dir.filePath(QStringLiteral("no-photos-here")));
        QString message;
        answerNextDialog<QMessageBox>(this, [&](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        // The photo folder check fails before any run, and its box is answered with OK.
        QCOMPARE(message, QStringLiteral("Le répertoire photo n'existe pas"));
        // The window switched to the Options page, which holds the photos field.
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("PageLog"))->currentIndex(), 1);
        QCOMPARE(w.focusWidget(), w.control(Ctrl::E_RepPhotos));

        // An output folder that is a file: its field, and the page stays.
        w.findChild<QTabWidget*>(QStringLiteral("PageLog"))->setCurrentIndex(0);
        // Photos are turned off again so that only the output check can fail.
        w.setChecked(Ctrl::C_Photo, false);
        w.principal().C_PhotoClick();
        // The output is set to the input file's path, so the output folder is a file.
        w.setEditText(Ctrl::E_RepDest, w.editText(Ctrl::E_InputFiles));
        answerNextDialog<QMessageBox>(this, [](QMessageBox* box) { box->accept(); });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        // The output field is on the first page, so the page stays where it was.
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("PageLog"))->currentIndex(), 0);
        QCOMPARE(w.focusWidget(), w.control(Ctrl::E_RepDest));
    }

    // An output folder that does not exist is offered to be made. Yes: it is made with its
    // parents and the run writes into it; when it cannot be made, that is said and the window
    // points at the field. No: the usual failed check.
    void missingOutputFolderIsOffered_data() {
        QTest::addColumn<QString>("folder"); // under the test's folder
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("refusal"); // the box after the question, if any ("{out}": the folder)
        QTest::newRow("Yes: made with its parents") << "offer-yes/new/deeper" << true << QString();
        // offer-file.vcf is written as a file at 799, so no folder can be made beneath it.
        QTest::newRow("Yes, but a file is in the way")
            << "offer-file.vcf/new" << true << QStringLiteral("Impossible de créer le répertoire de sortie \"{out}\"");
        QTest::newRow("No: the folder's check fails")
            << "offer-no/new" << false << QStringLiteral("Le répertoire de sortie n'existe pas");
    }
    void missingOutputFolderIsOffered() {
        QFETCH(QString, folder);
        QFETCH(bool, yes);
        QFETCH(QString, refusal);
        const QString input = writeCards(m_dir.filePath(QStringLiteral("offer.vcf")), 3);
        writeCards(m_dir.filePath(QStringLiteral("offer-file.vcf")), 1);
        // The folder does not exist before the run, so the question is always asked first.
        const QString out = m_dir.filePath(folder);
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        prepareSplit(w, input, out);
        // The question gets this row's answer, and a refusal box that follows gets OK.
        BoxAnswerer answers({yes ? QMessageBox::Yes : QMessageBox::No});
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        // A run that never started ends at once here, because isRunning is already false.
        QVERIFY(runEnded(w));
        // The question names the full folder path, and any refusal follows it in order.
        QStringList texts{QStringLiteral("Le répertoire de sortie \"%1\" n'existe pas. Le créer ?").arg(out)};
        if (!refusal.isEmpty())
            texts << refusal.replace(QLatin1String("{out}"), out);
        QCOMPARE(answers.texts, texts);
        if (refusal.isEmpty()) {
            QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::Done);
            // The folder and its parents were made, and the run wrote the three cards into it.
            QCOMPARE(vcfCount(out), 3);
            return;
        }
        QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::CheckFailed);
        // The failed offer leaves no folder behind.
        QVERIFY(!QFileInfo(out).isDir());
        QCOMPARE(w.focusWidget(), w.control(Ctrl::E_RepDest));
        QCOMPARE(w.summary(), QString());
    }

    // A check that the run makes on its thread (an empty input is found once it is read): its
    // box comes after the run has ended, then the window points at the field.
    void failedCheckOfTheRunShownAfterIt() {
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The file exists but is empty. The window's check passes, and the run finds the file
        // empty once it reads it.
        const QString empty = writeBytes(m_dir.filePath(QStringLiteral("empty.vcf")), QByteArray());
        prepareSplit(w, empty, outDir("empty-out"));
        QString message;
        // It starts true, so a box that never opens fails the test too.
        bool runningAtBox = true;
        answerNextDialog<QMessageBox>(this, [&](QMessageBox* box) {
            message = box->text();
            runningAtBox = w.principal().isRunning();
            box->accept();
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_go")), Qt::LeftButton);
        QVERIFY(runEnded(w));
        QCOMPARE(message, QStringLiteral("Fichier vide : \"%1\"").arg(empty));
        // The box appeared after the run had ended, as the test comment above it says.
        QVERIFY(!runningAtBox);
        QCOMPARE(w.principal().lastReport().outcome, RunReport::Outcome::CheckFailed);
        QCOMPARE(w.summary(), QString());
        // The failed check points at the input field.
        QCOMPARE(w.focusWidget(), w.control(Ctrl::E_InputFiles));
        QVERIFY(w.isEnabled(Ctrl::B_go));
    }

    // Qt's own texts speak the language chosen: the overwrite question's Yes button.
    void qtTextsFollowTheLanguage() {
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        // Each call opens the overwrite question, records its Yes caption without the Alt marker,
        // and answers Cancel.
        auto yesText = [&] {
            QString yes;
            answerNextDialog<QMessageBox>(this, [&](QMessageBox* box) {
                yes = box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
                box->button(QMessageBox::Cancel)->click();
            });
            // askOverwrite returns once Cancel is clicked in the modal box, so yes is filled by
            // then.
            w.askOverwrite(m_dir.filePath(QStringLiteral("x.vcf")), QStringLiteral("?"));
            return yes;
        };
        QCOMPARE(w.principal().Langue, Language::French);
        QCOMPARE(yesText(), QStringLiteral("Oui"));
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboLangue"));
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(yesText(), QStringLiteral("Yes"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(yesText(), QStringLiteral("Oui"));
        // After going back to French, the window's own Stop caption is French too.
        QCOMPARE(shown(w.findChild<QPushButton*>(QStringLiteral("B_Stop"))), QStringLiteral("Arrêter"));
    }

    // "Errors only" hides the unknown-tag notices; "Save log..." writes every line in UTF-8.
    void errorsOnlyAndSaveLog() {
        // The first card has an unknown tag. In the second card a new BEGIN:VCARD comes before its
        // END, which gives the structure error seen in the log.
        const QString input = writeBytes(
            m_dir.filePath(QStringLiteral("notices.vcf")),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zo\xC3\xA9;Ana;;;\r\nFOO:bar\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Bo;;;\r\nBEGIN:VCARD\r\nN:Kim;;;;\r\nEND:VCARD\r\n");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        prepareSplit(w, input, outDir("notices-out"));
        // The mode changes after prepareSplit, and each set is followed by its click handler so
        // the window reacts.
        w.setChecked(Ctrl::R_SVCFToContacts, true);
        w.principal().R_Button();
        w.setChecked(Ctrl::C_Photo, false);
        w.setChecked(Ctrl::C_Logos, false);
        w.principal().C_PhotoClick();
        w.principal().C_LogosClick();
        w.B_goClick();
        QVERIFY(runEnded(w));
        auto* log = w.findChild<LineView*>(QStringLiteral("M_Log"));
        const QStringList all = log->lines();
        // The unknown tag's own line is logged, as well as a line starting with "->
        // CardStructureError".
        QVERIFY2(all.contains(QStringLiteral("FOO:bar")), qPrintable(all.join(u'\n')));
        QVERIFY(std::any_of(all.cbegin(), all.cend(),
                            [](const QString& l) { return l.startsWith(QLatin1String("-> CardStructureError")); }));
        auto* errorsOnly = w.findChild<QCheckBox*>(QStringLiteral("C_ErreursSeules"));
        // The first click turns "Errors only" on, which hides the notices but keeps the error
        // lines.
        errorsOnly->click();
        QStringList shownLines;
        // shownCount and shownLine walk only the rows left visible by the filter.
        for (qsizetype row = 0; row < log->shownCount(); ++row)
            shownLines << log->shownLine(row);
        const QString shownText = shownLines.join(u'\n');
        QVERIFY2(!shownText.contains(QStringLiteral("FOO:bar")), qPrintable(shownText));
        QVERIFY2(!shownText.contains(Mess(Language::French, Msg::UnknownTag)), qPrintable(shownText));
        QVERIFY2(shownText.contains(QStringLiteral("CardStructureError")), qPrintable(shownText));
        errorsOnly->click();
        // A second click shows every line again.
        QCOMPARE(log->shownCount(), all.size());

        // This third click hides the notices once more before saving.
        errorsOnly->click(); // saving takes every line, hidden or not
        // The name has no suffix, so ".txt" is added to the saved file.
        const QString saved = m_dir.filePath(QStringLiteral("run-log"));
        answerNextDialog<QFileDialog>(this, [&](QFileDialog* dlg) {
            dlg->selectFile(saved);
            static_cast<QDialog*>(dlg)->accept();
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("B_EnregistrerLog")), Qt::LeftButton);
        QFile f(saved + QStringLiteral(".txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file holds every line in UTF-8, each followed by '\n'.
        QCOMPARE(QString::fromUtf8(f.readAll()), all.join(u'\n') + u'\n');
    }

    // Assistive technology: the fields' names, the labels' buddies, the log's lines.
    void accessibility() {
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        // Labels name their controls through buddies, so assistive tools read the label for the
        // field.
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Langue"))->buddy(), w.control(Ctrl::ComboLangue));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Log"))->buddy(), w.findChild<QWidget*>(QStringLiteral("M_Log")));
        QCOMPARE(w.control(Ctrl::E_InputFiles)->accessibleName(), QStringLiteral("Fichier source"));
        QCOMPARE(w.control(Ctrl::E_RepPhotos)->accessibleName(), QStringLiteral("Rep. Photos"));
        // The '&' before C makes Alt+C the button's shortcut.
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("B_go"))->text(), QStringLiteral("&Convertir"));
        w.appendLog(QStringLiteral("first line"));
        w.appendLog(QStringLiteral("second line"));
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(w.findChild<LineView*>(QStringLiteral("M_Log")));
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 2);
        // Child index 1 is the second line appended.
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("second line"));
    }

    // Every button, radio button and check box has an Alt letter, and no two controls that are
    // shown together share one: the lower area with the Log page, and with the Options page, in
    // both languages.
    void altLettersAreUniqueOnEachPage() {
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("PageLog"));
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboLangue"));
        // Both languages and both pages are walked, because a caption change can bring two letters
        // into conflict.
        for (int language : {0, 1}) {
            combo->setCurrentIndex(language);
            emit combo->activated(language);
            for (int page : {0, 1}) {
                tabs->setCurrentIndex(page);
                // The taken letters start empty for each page and language, because letters need
                // to be unique only among controls shown together.
                QHash<QChar, QString> taken;
                auto take = [&](const QString& name, const QString& text) {
                    // mnemonic reads the '&' marker. A text without one gives an empty sequence,
                    // which is reported.
                    const QKeySequence key = QKeySequence::mnemonic(text);
                    QVERIFY2(!key.isEmpty(), qPrintable(name + QStringLiteral(": no Alt letter in ") + text));
                    // The letter is the last character of the sequence text, upper-cased, so "&c"
                    // and "&C" count as the same letter.
                    const QChar letter = key.toString().back().toUpper();
                    QVERIFY2(!taken.contains(letter),
                             qPrintable(QStringLiteral("Alt+%1: %2 and %3 (page %4, language %5)")
                                            .arg(letter)
                                            .arg(taken.value(letter), name)
                                            .arg(page)
                                            .arg(language)));
                    taken.insert(letter, name);
                };
                for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
                    if (b->isVisibleTo(&w) && !b->objectName().isEmpty())
                        take(b->objectName(), b->text());
                for (QLabel* l : w.findChildren<QLabel*>())
                    if (l->isVisibleTo(&w) && l->buddy() && l->text().contains(u'&'))
                        take(l->objectName(), l->text());
                // A failed QVERIFY inside the lambda returns from the lambda only. This check
                // stops the loops after the first failure.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // "Open output folder" says so when nothing can open the folder.
    void openOutputFolderWithoutAFileManager() {
        const QString out = outDir("open-out");
        F_Principal w;
        QVERIFY(startFrench(w));
        w.show();
        // A run is done first, so the button has a folder to open and becomes enabled.
        prepareSplit(w, writeCards(m_dir.filePath(QStringLiteral("open.vcf")), 1), out);
        w.B_goClick();
        QVERIFY(runEnded(w));
        auto* open = w.findChild<QPushButton*>(QStringLiteral("B_OuvrirSortie"));
        QVERIFY(open->isEnabled());
        // The offscreen platform opens nothing, like a desktop without a file manager.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("needs the offscreen platform");
        QString text;
        answerNextDialog<QMessageBox>(this, [&](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
        QTest::mouseClick(open, Qt::LeftButton);
        // The box names the folder with native separators.
        QCOMPARE(text,
                 QStringLiteral("Aucun programme n'a pu ouvrir le dossier \"%1\"").arg(QDir::toNativeSeparators(out)));
    }

    void folderPickerIsCentredOnTheWorkArea() {
        QWidget dlg;
        dlg.resize(401, 301);
        // The widget is 401×301, so integer halves give 200 and 150. On a 1024×768 work area at
        // the origin it lands at (312, 234).
        BrowseDialogCallBack(&dlg);
        const QRect wa = dlg.screen()->availableGeometry();
        QCOMPARE(dlg.pos(), QPoint(wa.left() + wa.width() / 2 - 200, wa.top() + wa.height() / 2 - 150));
    }

    void dialogFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        // The expected results keep each description trimmed without its parenthesis, then list
        // its patterns in parentheses separated by spaces, with "*.*" shown as "*". For example, "
        // ALL (*.*) " with "*.*" gives "ALL (*)".
        QTest::newRow("input file and merge") << QStringLiteral("VCF, DAT (*.VCF, *.DAT)|*.VCF; *.DAT| ALL | *.*")
                                              << QStringList{"VCF, DAT (*.VCF *.DAT)", "ALL (*)"};
        QTest::newRow("phone book") << QStringLiteral("DAT (*.DAT)|*.DAT| ALL (*.*) | *.*")
                                    << QStringList{"DAT (*.DAT)", "ALL (*)"};
    }

    void dialogFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        // QtFilters turns a pipe-separated list of description and pattern pairs into QFileDialog
        // name filters, one for each pair.
        QCOMPARE(QtFilters(filter), qt);
    }
};

// QTEST_MAIN creates the application object that widgets need and runs every private slot. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
