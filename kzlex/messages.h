#pragma once
// The two-language catalogue: every text the program shows or logs (messages, error texts,
// captions and their Alt letters), each named by a Msg, in French and in English.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The language of the texts.
enum class Language { French, English };

// The texts of the catalogue. "%1", "%2"... stand for the arguments noted beside them.
enum class Msg : quint16 {
    // The conversions' log lines. The five syntax messages take the card's number (%1) and end
    // in ": ", for the line that follows.
    SyntaxName,
    SyntaxUrl,
    SyntaxTel,
    SyntaxAdr,
    SyntaxEmail,
    UnknownTag,
    AutomatonError,
    ConversionDone,
    // The checks before a run, and the folder pickers' titles.
    EmptyFile,
    PhotosFolderMissing,
    OutputFolderMissing,
    InputFileMissing,
    OutputFolderTitle,
    InputFolderTitle,
    PhotosFolderTitle,
    CannotCreateSettings,
    InputFolderMissing,
    NoVcfFile,
    Overwrite, // "%1" file
    LogosFolderTitle,
    LogosFolderMissing,
    CannotCreateImageCache,
    // The text of a number that names no text.
    Unknown,
    // The window's newer texts: its buttons, its run summary, the log's saving, the counter, the
    // checks that name their path and the notices of a run without a picture folder.
    Stop,
    OpenOutputFolder,
    ErrorsOnly,
    SaveLog,
    Contact,                 // "%1 contact": one (French: none or one)
    Contacts,                // "%1 contacts"
    FileWritten,             // "%1 file written": one (French: none or one)
    FilesWritten,            // "%1 files written"
    NoErrors,                //
    Error,                   // "%1 error": one (French: none or one)
    Errors,                  // "%1 errors"
    SummaryStopped,          // %1 what was written
    SummaryError,            // %1 the counts
    SummaryNotSaved,         // %1 the counts
    LogFilter,               // the save-log dialog's filter, "desc|mask|desc|mask"
    CannotSaveLog,           // %1 reason
    EmptyFileNamed,          // "%1" file
    OutputFolderIsFile,      // "%1" folder
    OutputFolderNotWritable, // "%1" folder, %2 reason: no new file can be made in it
    NoPhotosFolder,          // notice: no photos folder chosen
    NoLogosFolder,           // notice: no logos folder chosen
    Photo,                   // "%1 photo": one (French: none or one)
    Photos,                  // "%1 photos"
    CannotOpenFolder,        // "%1" folder: nothing could open it
    PhoneBookKept,           // "%1" phone book kept: the list is incomplete
    ProgressFormat,          // the progress bar's text
    ProgressName,            // the progress bar's accessible name
    // The error texts of KzError.
    CannotOpen,           // "%1" file, %2 reason
    CannotRead,           // "%1" file, %2 reason
    NotRegularFile,       // "%1" file
    CannotCreate,         // "%1" file, %2 reason
    NoFreeTemporaryName,  // "%1" file
    CannotWrite,          // "%1" file, %2 reason
    ShortWrite,           // "%1" file, %2 bytes written, %3 bytes to write
    LinkToMissingFile,    // "%1" file
    WriteNotRegularFile,  // "%1" file: a FIFO, a device or a socket has the name
    BadUtf8,              // "%1" file, %2 byte offset, %3 line
    NulCharacter,         // "%1" file, %2 line
    Utf16OddSize,         // "%1" file
    Utf16BrokenSurrogate, // "%1" file, %2 byte offset, %3 line
    CardNotEnded,         // "%1" file, %2 card, %3 its first line: the input ended first
    CardEndedByNext,      // "%1" file, %2 card, %3 its first line, %4 the next card's first line
    CardWithoutEnd,       // %1 file, %2 card, %3 its first line (the contacts action's merged card)
    LuidNotFileName,      // "%1" value, "%2" picture folder
    PictureTooLarge,      // "%1" file, %2 its bytes
    NoCard,               // "%1" file
    NotEnoughMemory,      //
    StoppedWindowClosing, //
    StoppedByUser,        //
    // The window's captions, with "&" before the Alt letter of those that have one. The last two
    // are the same in both languages.
    FilesProcessedLabel,
    LanguageLabel,
    CounterLabel,
    IncludePhotos,
    IncludeLogos,
    DropTagX,
    InputMyPhone,
    OutputMyPhone,
    GoogleLabels,
    SourceFileButton,
    OutputFolderButton,
    InputFolderButton,
    PhotosFolderButton,
    LogosFolderButton,
    ContactsAction,
    SplitAction,
    MergeAction,
    RunButton,
    CloseButton,
    PhoneBookAction,
    DropTagSync,
    // Cards in, cards out; what the options left out; the phone book's backup; the window's
    // questions.
    CardsNotRead,             // "%1" input, %2 cards found, %3 cards read
    SummaryCardsMissing,      // %1 cards found, %2 cards read
    LeftOutLog,               // %1 the counts
    LeftOutSummary,           // %1 the counts
    XLine,                    // "%1 X- line": one (French: none or one)
    XLines,                   // "%1 X- lines"
    SyncTag,                  // "%1 X-SYNC tag": one (French: none or one)
    SyncTags,                 // "%1 X-SYNC tags"
    PhoneBookBackup,          // "%1" the kept file
    CloseDuringRun,           //
    CreateOutputFolder,       // "%1" folder
    CannotCreateOutputFolder, // "%1" folder
    // One writer at a time; the command line stopped by a signal.
    OutputLocked,    // "%1" file: another run is writing it
    StoppedBySignal, //
    // Real causes of failures; the settings file.
    PathTooLong,         // "%1" path: longer than the system takes
    DiskFull,            // "%1" file
    FileSizeLimit,       // "%1" file: larger than the system's file-size limit
    NoFileDescriptor,    // "%1" file: too many files open
    SettingsTooLarge,    // notice: "%1" the settings file, over 1 MB
    // Listings that fail, the merge's own output, the image cache.
    FolderListFailed,    // "%1" folder, %2 reason
    OwnOutputNotRead,    // "%1" file
    ImageCacheNotFolder, // "%1" path
    // The merge's and the phone book's output file, checked before anything is read.
    OutputNotWritable, // "%1" file, %2 reason: it could not be written
    OutputDeviceName,  // "%1" file: a name that Windows keeps for a device
    ReadOnlyFile,      // the reason of OutputNotWritable for a file marked read-only
};

// The text of `msg` in `language`, without the Alt letter's "&" (the Unknown text for a value
// that names no text).
QString Mess(Language language, Msg msg);
// The text with its arguments put in place, in one pass: a file name holding "%2" stays as it is.
QString Mess(Language language, Msg msg, const QStringList& args);
// The caption `msg` in `language` with "&" before its Alt letter, as buttons and labels take it.
QString AltCaption(Language language, Msg msg);
// The language's code in the settings file: "FR" or "EN".
QString LanguageCode(Language language);
