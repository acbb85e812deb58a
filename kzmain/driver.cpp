// The Run: checks of the chosen action, reading the input, calling the conversion and, for the
// merge and the phone book, writing the output file chosen before the work.
#include "kzlex/failurecause.h"
#include "kzlex/names.h"
#include "kzmain/run.h"
#include "kzmain/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <filesystem>
#include <new>

namespace {

// The folder part of a path, with its final separator ("" for a bare name).
QString folderPart(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path);
    return p.left(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// A path as a message names it: in the system's own form ("\\" on Windows).
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}
bool isDir(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The message of a path that is not the file or folder its check wants, when "doesn't exist"
// (`missing`) would mislead: a path longer than the system takes, or a FIFO, a device or a
// socket where a file is read.
QString refusal(const QString& path, Msg missing, Language language) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = path.isEmpty() ? fs::file_status() : fs::status(NativePath(path), ec);
    if (NamedCause(ec) == Msg::PathTooLong)
        return Mess(language, Msg::PathTooLong, {native(path)});
    if (missing == Msg::InputFileMissing && fs::exists(status) && !fs::is_regular_file(status) &&
        !fs::is_directory(status))
        return Mess(language, Msg::NotRegularFile, {native(path)});
    return Mess(language, missing);
}

// Whether two paths name the same existing file.
bool memeFichier(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The options as a run uses them: a picture folder left empty means no pictures of that kind.
// The phone book reads no option box: its folders are used when they are given.
RunOptions dossiersUtilises(RunOptions o) {
    if (o.action == Action::PhoneBook) {
        o.photos = !o.NomRepPhotos.isEmpty();
        o.logos = !o.NomRepLogos.isEmpty();
    } else {
        o.photos = o.photos && !o.NomRepPhotos.isEmpty();
        o.logos = o.logos && !o.NomRepLogos.isEmpty();
    }
    return o;
}

} // namespace

// Runs one step of the work and turns what it throws into one error line; false when it threw.
// A stop request ends the run with its own line; memory exhaustion and other exceptions are
// reported as generic errors so that the window goes on.
template <typename Work> bool Run::guarded(Work&& work) {
    try {
        work();
        return true;
    } catch (const RunStopped& e) {
        LogStop(e);
    } catch (const KzError& e) {
        LogError(e);
        m_report.outcome = RunReport::Outcome::Error;
    } catch (const std::bad_alloc&) {
        LogError(OutOfMemory(Msg::NotEnoughMemory));
        m_report.outcome = RunReport::Outcome::Error;
    } catch (const std::exception& e) {
        LogError(GenericError(QString::fromUtf8(e.what())));
        m_report.outcome = RunReport::Outcome::Error;
    }
    return false;
}

bool Run::check(bool ok, Msg msg, RunReport::Field field, MsgKind kind) {
    return check(ok, Mess(O.language, msg), field, kind);
}

bool Run::check(bool ok, const QString& message, RunReport::Field field, MsgKind kind) {
    if (ok)
        return true;
    m_report.outcome = RunReport::Outcome::CheckFailed;
    m_report.checkField = field;
    m_report.checkMessage = message;
    m_report.checkKind = kind;
    return false;
}

// A stop is no error: one line says so, and the run's report says it stopped.
void Run::LogStop(const RunStopped& e) {
    m_win.appendLogNotice(QStringLiteral("--> ") + e.message(O.language));
    m_report.outcome = RunReport::Outcome::Stopped;
}

// The output folder of the contacts and split actions: a folder (a file there says so) in
// which a new file can be made.
bool Run::checkRepSortie() {
    using F = RunReport::Field;
    if (!check(!isFile(O.NomRepSortie), Mess(O.language, Msg::OutputFolderIsFile, {native(O.NomRepSortie)}),
               F::OutputFolder) ||
        !(isDir(O.NomRepSortie) ||
          check(false, refusal(O.NomRepSortie, Msg::OutputFolderMissing, O.language), F::OutputFolder)))
        return false;
    const QString refus = NewFileRefusal(O.NomRepSortie);
    return check(refus.isEmpty(), Mess(O.language, Msg::OutputFolderNotWritable, {native(O.NomRepSortie), refus}),
                 F::OutputFolder);
}

// A photos or logos folder, when one is used, must exist.
bool Run::checkDossiersImages() {
    using F = RunReport::Field;
    return (isDir(O.NomRepPhotos) || !O.photos ||
            check(false, refusal(O.NomRepPhotos, Msg::PhotosFolderMissing, O.language), F::PhotosFolder)) &&
           (isDir(O.NomRepLogos) || !O.logos ||
            check(false, refusal(O.NomRepLogos, Msg::LogosFolderMissing, O.language), F::LogosFolder));
}

bool Run::checkNonVide(bool nonVide) {
    return check(nonVide, Mess(O.language, Msg::EmptyFileNamed, {native(O.NomFichierEntree)}), RunReport::Field::InputFile);
}

// Starts the work: the outputs emptied, then a notice for each kind of picture that no folder
// provides although it was asked for.
void Run::debutTravail() {
    ClearOutputs();
    if (m_sansPhotos)
        m_win.appendLogNotice(Mess(O.language, Msg::NoPhotosFolder));
    if (m_sansLogos)
        m_win.appendLogNotice(Mess(O.language, Msg::NoLogosFolder));
}

QString Run::compte(qint64 n, Msg one, Msg many) const {
    return Compte(O.language, n, one, many);
}

void Run::montrerCompteur(qint64 cartes) {
    m_win.setCompteur(compte(cartes, Msg::Contact, Msg::Contacts));
}

void Run::montrerCompteur(qint64 cartes, qint64 images) {
    m_win.setCompteur(compte(cartes, Msg::Contact, Msg::Contacts) + QStringLiteral(", ") +
                      compte(images, Msg::Photo, Msg::Photos));
}

// The window is told of the share done about every two hundredth of the input.
void Run::debutAvancement(qint64 total) {
    m_total = qMax<qint64>(total, 1);
    m_win.setProgress(0, m_total);
    m_prochainAvancement = qMax<qint64>(1, m_total / 200);
}

void Run::avancement(qint64 fait) {
    m_win.setProgress(qMin(fait, m_total), m_total);
    m_prochainAvancement = fait + qMax<qint64>(1, m_total / 200);
}

void Run::finAvancement() {
    if (m_total > 0 && m_report.outcome == RunReport::Outcome::Done)
        m_win.setProgress(m_total, m_total);
    m_prochainAvancement = std::numeric_limits<qint64>::max();
}

void Run::arret() {
    throw RunStopped(m_stopReason.load(std::memory_order_relaxed));
}

Run::Run(const RunOptions& options, RunSink& sink)
    : O(dossiersUtilises(options)), m_shown(sink), m_win(m_shown),
      m_ids(options.seed.value_or(ElementIds::clockSeed())), m_photos(options.NomRepPhotos),
      m_logos(options.NomRepLogos) {
    const bool phoneBook = O.action == Action::PhoneBook;
    m_sansPhotos = (options.photos || phoneBook) && options.NomRepPhotos.isEmpty();
    // The phone book looks for logos in the photos folder too.
    m_sansLogos = (options.logos || phoneBook) && options.NomRepLogos.isEmpty() && !(phoneBook && O.photos);
}

QString Compte(Language language, qint64 n, Msg one, Msg many) {
    // French takes the singular for 0 and 1.
    const bool singular = language == Language::French ? n <= 1 : n == 1;
    return Mess(language, singular ? one : many).arg(n);
}

bool Run::checkFields() {
    if (m_checked)
        return m_checksPassed;
    m_checked = true;
    switch (O.action) {
    case Action::PhoneBook:
        m_checksPassed = checkPhoneBook();
        break;
    case Action::Merge:
        m_checksPassed = checkMerge();
        break;
    case Action::Contacts:
    case Action::Split:
        m_checksPassed = checkSingleFile();
        break;
    }
    return m_checksPassed;
}

bool Run::checkOutputFile() {
    if (O.outputFile.isEmpty()) {
        m_report.outcome = RunReport::Outcome::SaveDeclined;
        return false;
    }
    // A name that Windows keeps for a device is refused on every system: the file is meant for
    // Windows, where it could be neither made nor opened (its lock neither).
    const QString shown = native(O.outputFile);
    if (!check(!IsDeviceName(QFileInfo(O.outputFile).fileName()), Mess(O.language, Msg::OutputDeviceName, {shown}),
               RunReport::Field::None))
        return false;
    // One writer at a time: while another run (from the window or the command line, in this
    // process or another) writes the file, this one reads and writes nothing.
    if (!check(m_outputLock.lock(O.outputFile, O.files) != OutputLock::Result::Busy,
               Mess(O.language, Msg::OutputLocked, {shown}), RunReport::Field::None))
        return false;
    // An existing file is replaced only when the front end said so (the window's question, the
    // command line's --force). A folder there is no file: the next check refuses it.
    if (!check(O.overwrite || !isFile(O.outputFile), Mess(O.language, Msg::Overwrite, {shown}), RunReport::Field::None))
        return false;
    // A file that cannot be written is said now, not once the whole input was read.
    const QString refus = OutputFileRefusal(O.outputFile, O.language);
    return check(refus.isEmpty(), Mess(O.language, Msg::OutputNotWritable, {shown, refus}), RunReport::Field::None);
}

RunReport Run::exec() {
    // The output file's lock goes when the run ends, however it ends.
    const auto unlock = qScopeGuard([this] { m_outputLock.unlock(); });
    if (!checkFields() || (writesOutputFile() && !checkOutputFile()))
        return m_report;
    if (writesOutputFile())
        m_report.savedFile = O.outputFile;
    switch (O.action) {
    case Action::PhoneBook:
        RunPhoneBook();
        break;
    case Action::Merge:
        RunMerge();
        break;
    case Action::Contacts:
    case Action::Split:
        RunSingleFile();
        break;
    }
    return m_report;
}

void Run::ClearOutputs() {
    m_win.clearCompteur();
    m_win.clearMemo();
    m_win.clearLog();
}

// Reads the input of the contacts, split or phone-book action (`read` does it, looking at the stop
// token between blocks); false when the run was stopped meanwhile. A read error is not caught
// here: it leaves exec() for the front end to report, before anything was cleared or written.
bool Run::ReadInput(const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const RunStopped& e) {
        LogStop(e);
        return false;
    } catch (...) {
        m_report.outcome = RunReport::Outcome::Error;
        throw;
    }
}

bool Run::checkSingleFile() {
    return (isFile(O.NomFichierEntree) || check(false, refusal(O.NomFichierEntree, Msg::InputFileMissing, O.language),
                                                RunReport::Field::InputFile)) &&
           checkRepSortie() && checkDossiersImages();
}

void Run::RunSingleFile() {
    InputText texte;
    if (!ReadInput([&] { texte.load(O.NomFichierEntree, progress(), {O.files}); }) || !checkNonVide(!texte.isEmpty()))
        return;
    debutTravail();
    RemoveLeftoverTemporaries(O.NomRepSortie);
    if (m_win.showsProgress())
        debutAvancement(texte.lineCountEstimate());
    guarded([&] {
        if (O.action == Action::Contacts)
            TraitementSVCFToContact(texte);
        else
            TraitementSVCFToMVCF(texte);
    });
    finAvancement();
}

// The output file is chosen after these checks, before anything is read or written: a cancel
// leaves no trace.
bool Run::checkPhoneBook() {
    return (isFile(O.NomFichierEntree) || check(false, refusal(O.NomFichierEntree, Msg::InputFileMissing, O.language),
                                                RunReport::Field::InputFile)) &&
           checkDossiersImages();
}

void Run::RunPhoneBook() {
    const QString* sortie = &O.outputFile;
    const QString NomRepImageCache = folderPart(O.NomFichierEntree) + QStringLiteral("ImageCache/");
    // The cache is a folder the run names itself: a link there (which would send the pictures
    // wherever it points) or a file fails the run before anything is written.
    // Tested once the folder is made, so that a link put there meanwhile is caught too.
    if (!isDir(NomRepImageCache))
        QDir().mkdir(NomRepImageCache);
    const QString cache = NomRepImageCache.chopped(1);
    const QFileInfo cacheInfo(cache);
    if (!check(!(cacheInfo.isSymLink() || cacheInfo.isJunction() || (cacheInfo.exists() && !cacheInfo.isDir())),
               Mess(O.language, Msg::ImageCacheNotFolder, {native(cache)}),
               RunReport::Field::InputFile))
        return;
    if (!check(isDir(NomRepImageCache), Msg::CannotCreateImageCache, RunReport::Field::InputFile, MsgKind::Information))
        return;

    // The book is read a line at a time and written out as bytes as it is read.
    QByteArray TSLOut;
    {
        InputText texte;
        if (!ReadInput([&] { texte.load(O.NomFichierEntree, progress(), {O.files}); }) ||
            !checkNonVide(!texte.isEmpty()))
            return;
        debutTravail();
        RemoveLeftoverTemporaries(NomRepImageCache);
        if (m_win.showsProgress())
            debutAvancement(texte.lineCountEstimate());
        InputLines lignes(texte, {});
        guarded([&] { TraitementMyPhonePhoto(lignes, TSLOut, NomRepImageCache); });
        finAvancement();
    }
    // A stopped run writes no list. A list cut short by an error is still written, but never
    // over the phone book it was read from: that would lose the cards not reached.
    if (TSLOut.isEmpty() || m_report.outcome == RunReport::Outcome::Stopped)
        return;
    const bool enPlace = memeFichier(*sortie, O.NomFichierEntree);
    if (m_report.outcome == RunReport::Outcome::Error && enPlace) {
        m_win.appendLogNotice(Mess(O.language, Msg::PhoneBookKept, {native(*sortie)}));
        return;
    }
    // The phone book replaced in place keeps its version before the run beside it, one
    // generation: a book that cannot be kept so is not replaced.
    if (enPlace && !guarded([&] {
            const QString copie = *sortie + QStringLiteral(".bak");
            WriteFileAtomic(copie, ReadWholeFile(*sortie, O.files), WriteTarget::RunNamed, O.files);
            m_win.appendLogNotice(Mess(O.language, Msg::PhoneBookBackup, {native(copie)}));
        }))
        return;
    LineList sansLignes;
    WriteOutput(sansLignes, *sortie, false, &TSLOut);
}

// A folder that can be listed, holding VCF files; the process's current folder stays where it is.
// The output file is chosen after these checks, before any file is read.
bool Run::checkMerge() {
    using F = RunReport::Field;
    const bool listable = isDir(O.NomRepEntree) && QDir(O.NomRepEntree).isReadable();
    if (!(listable || check(false, refusal(O.NomRepEntree, Msg::InputFolderMissing, O.language), F::InputFolder)) ||
        !checkDossiersImages())
        return false;
    // A listing that fails is a read error: it leaves for the front end to report, before
    // anything is written.
    try {
        m_entries = vcfEntries(O.NomRepEntree);
    } catch (...) {
        m_report.outcome = RunReport::Outcome::Error;
        throw;
    }
    return check(!m_entries.isEmpty(), Msg::NoVcfFile, F::InputFolder);
}

// The merge's own output file, when it lies in the input folder, is no input: a second run would
// read the first's output and write its cards twice. Takes it out of `entries` (full paths) and
// returns what it took.
QStringList Run::takeOwnOutput(QStringList& entries) const {
    QStringList own;
    const QFileInfo output(O.outputFile);
    if (!output.exists())
        return own;
    const QString name = output.fileName();
    for (qsizetype k = 0; k < entries.size(); ++k) {
        // Only a name that could be the output's (a file system may ignore case) is looked at.
        const QString& entry = entries.at(k);
        if (QStringView(entry).sliced(entry.size() - std::min(entry.size(), name.size()))
                    .compare(name, Qt::CaseInsensitive) == 0 &&
            memeFichier(entry, O.outputFile)) {
            own.append(entry);
            entries.removeAt(k--);
        }
    }
    return own;
}

void Run::RunMerge() {
    const QString* sortie = &O.outputFile;
    QStringList entries = std::move(m_entries);
    m_entries.clear();
    for (QString& entry : entries)
        entry = JoinPath(O.NomRepEntree, entry);
    const QStringList own = takeOwnOutput(entries);
    if (!check(!entries.isEmpty(), Msg::NoVcfFile, RunReport::Field::InputFolder))
        return;
    debutTravail();
    for (const QString& file : own)
        m_win.appendLogNotice(Mess(O.language, Msg::OwnOutputNotRead, {native(file)}));
    if (m_win.showsProgress())
        debutAvancement(entries.size());

    LineList TSLOut;
    // The merged text is encoded as it is made, each file's pictures and end line once the file
    // is done (those lines are then let go), so that it is held once, as bytes. The
    // MyPhoneExplorer output pass works on the lines: with it, the list keeps them all.
    const bool parFichier = !O.myPhoneOut;
    QByteArray fusion;
    const bool read = guarded([&] {
        // The next files are read on another thread while this one merges.
        ReadAhead files(entries, Threading::Own, O.files);
        for (qsizetype k = 0; k < entries.size(); ++k) {
            InputText TSLIn = files.next();
            TraitementMVCFToSVCF(TSLIn, TSLOut, parFichier ? &fusion : nullptr);
            avancer(k + 1);
        }
        finConversion();
    });
    finAvancement();
    if (read)
        WriteOutput(TSLOut, *sortie, true, parFichier ? &fusion : nullptr);
}

// Writes the list (or its encoded text) to the file chosen. The old file is replaced only once
// the new one is complete, so a failed write leaves it intact.
void Run::WriteOutput(LineList& TSLOut, const QString& chosen, bool merge, const QByteArray* encoded) {
    const bool written = guarded([&] {
        if (encoded) {
            WriteFileAtomic(chosen, *encoded, WriteTarget::UserChosen, O.files);
            return;
        }
        if (merge && O.myPhoneOut)
            PostTraitementMyPhone(TSLOut);
        TSLOut.SaveToFile(chosen, O.files);
    });
    if (written)
        ++m_report.filesWritten;
}

InputLines::Passes Run::inputPasses(bool google, bool myPhone) const {
    InputLines::Passes passes;
    passes.myPhone = myPhone && O.myPhoneIn;
    passes.google = google && O.googleLabels;
    passes.xsync = O.dropSync;
    return passes;
}

void Run::LogError(const KzError& e, bool erreur) {
    // The contacts action's picture look-ups write their own word for an error, in the run's language.
    const QString mot = O.language == Language::French ? QStringLiteral(" Erreur ") : QStringLiteral(" Error ");
    const QString line = erreur ? QStringLiteral("-> ") + e.kind() + mot + e.message(O.language)
                                : e.errorLine(O.language);
    m_report.errorLines.append(line);
    m_win.appendLog(line);
}

void Run::EcrirePhoto(const QString& Prefixe, const QByteArray& Sin, LineList& T) {
    EcrirePhotoLignes(Prefixe, Sin, T, QStringLiteral(" "));
}

QDateTime Run::DateCreation() const {
    return O.creationTime ? O.creationTime->toUTC() : QDateTime::currentDateTimeUtc();
}

void Run::finConversion() {
    if (m_report.cardsMissing()) {
        const QString& input = O.action == Action::Merge ? O.NomRepEntree : O.NomFichierEntree;
        LogError(CardCountError(Msg::CardsNotRead, input, m_report.cardsFound, m_report.cardsBegun));
    }
    const QString fin = Mess(O.language, Msg::ConversionDone);
    m_win.appendMemo(fin);
    m_win.appendLogNotice(fin);
    if (const QString omis = LeftOut(m_report, O.language); !omis.isEmpty())
        m_win.appendLogNotice(Mess(O.language, Msg::LeftOutLog).arg(omis));
}

QString LeftOut(const RunReport& report, Language language) {
    QStringList parts;
    if (report.xLinesLeftOut > 0)
        parts.append(Compte(language, report.xLinesLeftOut, Msg::XLine, Msg::XLines));
    if (report.syncTagsLeftOut > 0)
        parts.append(Compte(language, report.syncTagsLeftOut, Msg::SyncTag, Msg::SyncTags));
    return parts.join(QStringLiteral(", "));
}
