/*
 * Holds the French and English wording of every Msg in one constant table whose row for a message
 * sits at that message's numeric value, so a lookup is a plain index rather than a search. Two
 * compile-time checks reject the build if a row is out of order, if the table ends anywhere but at
 * ReadOnlyFile, or if a text carries more than one "&" Alt-letter marker or ends with one.
 * AltCaption hands out a text with its marker kept, for captions whose letter becomes a keyboard
 * shortcut. Mess strips the marker for plain display, and its list form then replaces %1 to %9
 * with arguments in one left-to-right pass.
 */
#include "kzlex/messages.h"
#include <iterator>

namespace {

// One row of the table: the message it belongs to and its two wordings, all pointing at string
// literals with static lifetime, so the pointers stay valid for the whole run.
struct Text {
    // Read only by wellFormed, which compares it to the row's index; textOf never looks at it and
    // relies on that check having passed.
    Msg msg;
    const char16_t* fr;
    const char16_t* en;
};

// Every text, in the order of Msg. Captions mark their Alt letter with "&"; no other text holds one.
constexpr Text kTexts[] = {
    {Msg::SyntaxName, u"--> Erreur Syntaxe dans NAME (%1) : ", u"--> Syntax error in NAME (%1) : "},
    {Msg::SyntaxUrl, u"--> Erreur Syntaxe dans URL (%1) : ", u"--> Syntax error in URL (%1) : "},
    {Msg::SyntaxTel, u"--> Erreur Syntaxe dans TEL (%1) : ", u"--> Syntax error in TEL (%1) : "},
    {Msg::SyntaxAdr, u"--> Erreur Syntaxe dans ADR (%1) : ", u"--> Syntax error in ADR (%1) : "},
    {Msg::SyntaxEmail, u"--> Erreur Syntaxe dans EMAIL (%1) : ", u"--> Syntax error in EMAIL (%1) : "},
    {Msg::UnknownTag, u"--> Tag non reconnu", u"--> Tag Unknown"},
    {Msg::AutomatonError, u"--> Erreur automate, arrêt traitement", u"--> Automata error, process ended"},
    {Msg::ConversionDone, u"--> Conversion terminée", u"--> Conversion done"},
    {Msg::EmptyFile, u"Fichier vide", u"Empty file"},
    {Msg::PhotosFolderMissing, u"Le répertoire photo n'existe pas", u"The photos directory doesn't exist"},
    {Msg::OutputFolderMissing, u"Le répertoire de sortie n'existe pas", u"The output directory doesn't exist"},
    {Msg::InputFileMissing, u"Le fichier d'entrée n'existe pas", u"The input file doesn't exist"},
    {Msg::OutputFolderTitle, u"Répertoire de sortie", u"Output directory"},
    {Msg::InputFolderTitle, u"Répertoire Entrée", u"Input directory"},
    {Msg::PhotosFolderTitle, u"Répertoire Photos", u"Photos directory"},
    {Msg::CannotCreateSettings, u"Impossible de créer le fichier de configuration",
     u"Unable to create the configuration file"},
    {Msg::InputFolderMissing, u"Le répertoire d'entrée n'existe pas", u"The input directory doesn't exist"},
    {Msg::NoVcfFile, u"Pas de fichiers VCF à traiter", u"No VCF file to process"},
    {Msg::Overwrite, u"Le fichier \"%1\" existe déjà, écraser ?", u"The file \"%1\" already exists. Overwrite?"},
    {Msg::LogosFolderTitle, u"Répertoire Logos", u"Logos directory"},
    {Msg::LogosFolderMissing, u"Le répertoire logo n'existe pas", u"The logos directory doesn't exist"},
    {Msg::CannotCreateImageCache, u"Impossible de créer le répertoire ImageCache",
     u"Unable to create the ImageCache directory"},
    {Msg::Unknown, u"Erreur non répertoriée", u"Error unknown"},

    {Msg::Stop, u"&Arrêter", u"S&top"},
    {Msg::OpenOutputFolder, u"&Ouvrir le dossier de sortie", u"&Open output folder"},
    {Msg::ErrorsOnly, u"E&rreurs seulement", u"&Errors only"},
    {Msg::SaveLog, u"Enregistrer le &journal...", u"Save lo&g..."},
    {Msg::Contact, u"%1 contact", u"%1 contact"},
    {Msg::Contacts, u"%1 contacts", u"%1 contacts"},
    {Msg::FileWritten, u"%1 fichier écrit", u"%1 file written"},
    {Msg::FilesWritten, u"%1 fichiers écrits", u"%1 files written"},
    {Msg::NoErrors, u"aucune erreur", u"no errors"},
    {Msg::Error, u"%1 erreur", u"%1 error"},
    {Msg::Errors, u"%1 erreurs", u"%1 errors"},
    {Msg::SummaryStopped, u"Arrêté : %1", u"Stopped: %1"},
    {Msg::SummaryError, u"Interrompu par une erreur : %1", u"Ended by an error: %1"},
    {Msg::SummaryNotSaved, u"Rien n'a été enregistré : %1", u"Nothing saved: %1"},
    {Msg::LogFilter, u"Texte (*.txt)|*.txt|Tous (*.*)|*.*", u"Text (*.txt)|*.txt|All (*.*)|*.*"},
    {Msg::CannotSaveLog, u"Impossible d'enregistrer le journal : %1", u"Cannot save the log: %1"},
    {Msg::EmptyFileNamed, u"Fichier vide : \"%1\"", u"Empty file: \"%1\""},
    {Msg::OutputFolderIsFile, u"Le répertoire de sortie \"%1\" est un fichier",
     u"The output directory \"%1\" is a file"},
    {Msg::OutputFolderNotWritable, u"Impossible de créer un fichier dans le répertoire de sortie \"%1\" : %2",
     u"Cannot create a file in the output directory \"%1\": %2"},
    {Msg::NoPhotosFolder, u"--> Pas de répertoire photo choisi : aucune photo ajoutée",
     u"--> No photos directory chosen: no photos added"},
    {Msg::NoLogosFolder, u"--> Pas de répertoire logo choisi : aucun logo ajouté",
     u"--> No logos directory chosen: no logos added"},
    {Msg::Photo, u"%1 photo", u"%1 photo"},
    {Msg::Photos, u"%1 photos", u"%1 photos"},
    {Msg::CannotOpenFolder, u"Aucun programme n'a pu ouvrir le dossier \"%1\"",
     u"No program could open the folder \"%1\""},
    {Msg::PhoneBookKept, u"--> \"%1\" n'a pas été remplacé : la liste est incomplète",
     u"--> \"%1\" was not replaced: the list is incomplete"},
    {Msg::ProgressFormat, u"%p %", u"%p%"},
    {Msg::ProgressName, u"Avancement", u"Progress"},

    {Msg::CannotOpen, u"Impossible d'ouvrir \"%1\" : %2", u"Cannot open \"%1\": %2"},
    {Msg::CannotRead, u"Impossible de lire \"%1\" : %2", u"Cannot read \"%1\": %2"},
    {Msg::NotRegularFile, u"Impossible de lire \"%1\" : ce n'est pas un fichier ordinaire",
     u"Cannot read \"%1\": not a regular file"},
    {Msg::CannotCreate, u"Impossible de créer \"%1\" : %2", u"Cannot create \"%1\": %2"},
    {Msg::NoFreeTemporaryName, u"Impossible de créer \"%1\" : aucun nom de fichier temporaire libre",
     u"Cannot create \"%1\": no free temporary name"},
    {Msg::CannotWrite, u"Impossible d'écrire \"%1\" : %2", u"Cannot write \"%1\": %2"},
    {Msg::ShortWrite, u"Impossible d'écrire \"%1\" : seuls %2 octets sur %3 ont été écrits",
     u"Cannot write \"%1\": only %2 of %3 bytes were written"},
    {Msg::LinkToMissingFile, u"Impossible d'écrire \"%1\" : c'est un lien vers un fichier absent",
     u"Cannot write \"%1\": it is a link to a missing file"},
    {Msg::WriteNotRegularFile, u"Impossible d'écrire \"%1\" : ce n'est pas un fichier ordinaire",
     u"Cannot write \"%1\": not a regular file"},
    {Msg::BadUtf8,
     u"Le fichier \"%1\" est marqué comme UTF-8 mais l'octet à la position %2 (ligne %3) n'est pas de l'UTF-8 "
     u"valide",
     u"The file \"%1\" is marked as UTF-8 but the byte at offset %2 (line %3) is not valid UTF-8"},
    {Msg::NulCharacter,
     u"Le fichier \"%1\" contient un caractère NUL à la ligne %2 (fichier binaire, ou UTF-16 sans marque d'ordre "
     u"des octets ?)",
     u"The file \"%1\" holds a NUL character at line %2 (binary file, or UTF-16 without byte-order mark?)"},
    {Msg::Utf16OddSize, u"Le fichier \"%1\" est marqué comme UTF-16 mais a un nombre impair d'octets",
     u"The file \"%1\" is marked as UTF-16 but has an odd number of bytes"},
    {Msg::Utf16BrokenSurrogate,
     u"Le fichier \"%1\" est marqué comme UTF-16 mais contient une paire de substitution incomplète à la position %2 "
     u"(ligne %3)",
     u"The file \"%1\" is marked as UTF-16 but holds a broken surrogate pair at offset %2 (line %3)"},
    {Msg::CardNotEnded,
     u"\"%1\" : la fiche %2, commencée à la ligne %3, n'a pas de ligne END:VCARD avant la fin du fichier ; elle n'a "
     u"pas été écrite",
     u"\"%1\": card %2, begun at line %3, has no END:VCARD line before the end of the file; it was not written"},
    {Msg::CardEndedByNext,
     u"\"%1\" : la fiche %2, commencée à la ligne %3, n'a pas de ligne END:VCARD ; elle a été close au BEGIN:VCARD "
     u"de la ligne %4",
     u"\"%1\": card %2, begun at line %3, has no END:VCARD line; it was ended at the BEGIN:VCARD of line %4"},
    {Msg::CardWithoutEnd, u"%1 : la fiche %2, qui commence à la ligne %3, n'a pas de ligne END:VCARD",
     u"%1: card %2, which begins at line %3, has no END:VCARD line"},
    {Msg::LuidNotFileName,
     u"La valeur X-IRMC-LUID \"%1\" n'est pas un simple nom de fichier : aucune image copiée dans \"%2\"",
     u"The X-IRMC-LUID value \"%1\" is not a plain file name: no picture copied into \"%2\""},
    {Msg::PictureTooLarge,
     u"L'image \"%1\" fait %2 octets, plus que les 16 Mo permis pour une image : elle n'a pas été reprise",
     u"The picture \"%1\" holds %2 bytes, more than the 16 MB a picture may have: it was left out"},
    {Msg::NoCard,
     u"\"%1\" ne contient aucune ligne BEGIN:VCARD : ce n'est pas un fichier vCard, et aucune fiche n'a été écrite",
     u"\"%1\" holds no BEGIN:VCARD line: it is not a vCard file, and no card was written"},
    {Msg::NotEnoughMemory, u"Mémoire insuffisante pour terminer le traitement", u"Not enough memory to finish the run"},
    {Msg::StoppedWindowClosing, u"Traitement arrêté : la fenêtre se ferme", u"Run stopped: the window is closing"},
    {Msg::StoppedByUser, u"Traitement arrêté à la demande de l'utilisateur", u"Run stopped by the user"},

    {Msg::FilesProcessedLabel, u"FICHIERS TRAITES", u"FILES PROCESSED"},
    {Msg::LanguageLabel, u"Lan&gue", u"Lan&guage"},
    {Msg::CounterLabel, u"Nb traités", u"Nr processed"},
    {Msg::IncludePhotos, u"Inclure p&hotos", u"Include p&hotos"},
    {Msg::IncludeLogos, u"&Inclure Logos", u"Incl&ude Logos"},
    {Msg::DropTagX, u"&VCF : supprimer les tags X-...", u"&VCF: Delete line with tags X-..."},
    {Msg::InputMyPhone, u"Ent&ree = MyPhoneExplorer", u"Input = MyPhone&Explorer"},
    {Msg::OutputMyPhone, u"Sortie = MyphoneE&xplorer", u"Output = MyPhoneE&xplorer"},
    {Msg::GoogleLabels, u"VCF : Traiter les X-A&BLabel", u"VCF: Process X-A&BLabel"},
    {Msg::SourceFileButton, u"Fichier &source", u"&Source file"},
    {Msg::OutputFolderButton, u"Rep. Sor&tie", u"&Dest. Dir."},
    {Msg::InputFolderButton, u"Rep. &Entrée", u"&Input Dir."},
    {Msg::PhotosFolderButton, u"Rep. &Photos", u"&Photos Dir."},
    {Msg::LogosFolderButton, u"Rep. &Logos", u"&Logos Dir."},
    // Each action's and option box's letter is free on the page that shows it, the lower area
    // (always shown) included.
    {Msg::ContactsAction, u"Convertir fichier VCF unique en .co&ntacts", u"Conv. single VCF file into .co&ntacts"},
    {Msg::SplitAction, u"Convertir fichier VCF unique en &multiples VCF", u"Conv. single VCF file into &multiple VCF"},
    {Msg::MergeAction, u"Convertir fichier VCF multiples en &unique VCF", u"Conv. multiple VCF &files into one VCF"},
    {Msg::RunButton, u"&Convertir", u"&Run"},
    {Msg::CloseButton, u"&Fermer", u"&Close"},
    {Msg::PhoneBookAction, u"Ajout photos/logos à fichier Phoneboo&k.dat",
     u"Add photos/logos to Phoneboo&k.dat file"},
    {Msg::DropTagSync, u"Supprimer les tags X-S&YNC", u"Remove X-S&YNC tags"},

    {Msg::CardsNotRead,
     u"\"%1\" contient %2 fiches (lignes BEGIN:VCARD) mais le traitement en a lu %3 : les fiches manquantes ne "
     u"sont pas dans la sortie",
     u"\"%1\" holds %2 cards (BEGIN:VCARD lines) but the run read %3: the missing cards are not in the output"},
    {Msg::SummaryCardsMissing, u"%1 fiches trouvées, %2 lues", u"%1 cards found, %2 read"},
    {Msg::LeftOutLog, u"--> Omis selon les options : %1", u"--> Left out by the options: %1"},
    {Msg::LeftOutSummary, u"omis : %1", u"left out: %1"},
    {Msg::XLine, u"%1 ligne X-... (« supprimer les tags X-... »)", u"%1 X- line (\"Delete line with tags X-...\")"},
    {Msg::XLines, u"%1 lignes X-... (« supprimer les tags X-... »)",
     u"%1 X- lines (\"Delete line with tags X-...\")"},
    {Msg::SyncTag, u"%1 tag X-SYNC (« supprimer les tags X-SYNC »)", u"%1 X-SYNC tag (\"Remove X-SYNC tags\")"},
    {Msg::SyncTags, u"%1 tags X-SYNC (« supprimer les tags X-SYNC »)", u"%1 X-SYNC tags (\"Remove X-SYNC tags\")"},
    {Msg::PhoneBookBackup, u"--> L'ancien carnet a été gardé sous \"%1\"",
     u"--> The replaced phone book was kept as \"%1\""},
    {Msg::CloseDuringRun, u"Une conversion est en cours. L'arrêter et fermer ?",
     u"A conversion is running. Stop it and close?"},
    {Msg::CreateOutputFolder, u"Le répertoire de sortie \"%1\" n'existe pas. Le créer ?",
     u"The output directory \"%1\" doesn't exist. Create it?"},
    {Msg::CannotCreateOutputFolder, u"Impossible de créer le répertoire de sortie \"%1\"",
     u"Cannot create the output directory \"%1\""},

    // One writer at a time; the command line stopped by a signal.
    {Msg::OutputLocked, u"Un autre traitement écrit \"%1\" : réessayez quand il sera terminé",
     u"Another run is writing \"%1\": try again once it has ended"},
    {Msg::StoppedBySignal, u"Traitement arrêté par un signal", u"Run stopped by a signal"},
    // Real causes of failures; the settings file.
    {Msg::PathTooLong, u"Le chemin \"%1\" est trop long pour le système",
     u"The path \"%1\" is too long for the system"},
    {Msg::DiskFull, u"Impossible d'écrire \"%1\" : le disque est plein", u"Cannot write \"%1\": the disk is full"},
    {Msg::FileSizeLimit, u"Impossible d'écrire \"%1\" : le fichier dépasse la taille permise par le système",
     u"Cannot write \"%1\": the file is larger than the system's file-size limit"},
    {Msg::NoFileDescriptor, u"Impossible d'ouvrir \"%1\" : trop de fichiers ouverts, plus aucun descripteur libre",
     u"Cannot open \"%1\": too many files are open, no file descriptor is left"},
    {Msg::SettingsTooLarge,
     u"--> Le fichier de configuration \"%1\" dépasse 1 Mo : il n'a pas été lu, les réglages par défaut sont "
     u"utilisés",
     u"--> The settings file \"%1\" is larger than 1 MB: it was not read, the default settings are used"},
    // Listings that fail, the merge's own output, the image cache.
    {Msg::FolderListFailed, u"Lecture du répertoire \"%1\" interrompue : %2",
     u"Reading the folder \"%1\" failed part way: %2"},
    {Msg::OwnOutputNotRead, u"--> Le fichier de sortie \"%1\" est dans le répertoire d'entrée : il n'est pas lu",
     u"--> The output file \"%1\" is in the input folder: it is not read"},
    {Msg::ImageCacheNotFolder, u"\"%1\" est un lien ou un fichier, pas un répertoire : rien n'est écrit",
     u"\"%1\" is a link or a file, not a folder: nothing is written"},
    {Msg::OutputNotWritable, u"Impossible d'écrire le fichier de sortie \"%1\" : %2",
     u"Cannot write the output file \"%1\": %2"},
    {Msg::OutputDeviceName,
     u"Le fichier de sortie \"%1\" porte un nom que Windows réserve à un périphérique (CON, PRN, AUX, NUL, "
     u"COM1 à COM9, LPT1 à LPT9) : choisissez un autre nom",
     u"The output file \"%1\" has a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, "
     u"LPT1 to LPT9): choose another name"},
    {Msg::ReadOnlyFile, u"le fichier est en lecture seule", u"the file is read-only"},
};

// At most one "&" in a text, and never as its last character.
constexpr bool wellMarked(const char16_t* text) {
    // Counts the markers seen so far; a text such as "S&top" reaches the end with one and passes.
    int marks = 0;
    // A second "&" fails at once, as does a "&" with nothing after it, since it would mark no
    // letter; a text without any "&" passes, because no caption letter is required.
    for (; *text; ++text)
        if (*text == u'&' && (++marks > 1 || text[1] == u'\0'))
            return false;
    // Reached only when the scan met the terminating NUL without a failure.
    return true;
}

// Evaluated only at compile time by the static_assert below, so a misplaced or badly marked row
// stops the build instead of showing the wrong text at run time.
constexpr bool wellFormed() {
    // Row i must belong to the message whose value is i: one row inserted, dropped or swapped
    // shifts every later row and fails here.
    for (size_t i = 0; i < std::size(kTexts); ++i)
        if (size_t(kTexts[i].msg) != i || !wellMarked(kTexts[i].fr) || !wellMarked(kTexts[i].en))
            return false;
    // Both wordings of every row were checked, the French as strictly as the English.
    return true;
}
// Proves the order rule and the marker rule for all rows at once.
static_assert(wellFormed(), "one text per Msg, in its order, with at most one Alt letter");
// Fixes the table's length at the value of ReadOnlyFile plus one, so with the order check every
// value from 0 through ReadOnlyFile has exactly its own row.
static_assert(size_t(Msg::ReadOnlyFile) + 1 == std::size(kTexts), "a text for every Msg");

// Returns a pointer into the table, never null, for any language and any message value.
const char16_t* textOf(Language language, Msg msg) {
    // A value past the table's end, such as an integer cast to Msg, falls back to the Unknown row
    // ("Error unknown") instead of reading outside the array.
    const size_t i = size_t(msg) < std::size(kTexts) ? size_t(msg) : size_t(Msg::Unknown);
    // Only French picks the French column; every other language value gets English.
    return language == Language::French ? kTexts[i].fr : kTexts[i].en;
}

} // namespace

// The caption keeps its "&", e.g. "Lan&guage", for a widget that turns the marked letter into its
// Alt shortcut.
QString AltCaption(Language language, Msg msg) {
    // The literals are UTF-16 already, so they convert with no decoding step; accented French
    // letters such as "é" come through unchanged.
    return QString::fromUtf16(textOf(language, msg));
}

// The marker-free form, for logs, dialogs and summaries where an "&" would show as a stray
// character.
QString Mess(Language language, Msg msg) {
    QString text = AltCaption(language, msg);
    // wellMarked guarantees at most one "&", so removing the first one found leaves none:
    // "Enregistrer le &journal..." becomes "Enregistrer le journal...".
    const qsizetype mark = text.indexOf(u'&');
    // Most texts have no marker; indexOf then returns -1 and the text is returned as it is.
    if (mark >= 0)
        text.remove(mark, 1);
    return text;
}

// Fills placeholders into the marker-free text, so a caption's "&" never reaches the output.
QString Mess(Language language, Msg msg, const QStringList& args) {
    const QString format = Mess(language, msg);
    QString out;
    // Reserves the format's length plus some room for the arguments, so a short message grows
    // without repeated reallocation; a longer result still grows as needed.
    out.reserve(format.size() + 64);
    // Walks the format one character at a time and copies into a new string, so a replaced
    // argument is never scanned again: an argument that itself contains "%2" stays literal.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A placeholder is "%" followed by one digit, so at most %9 is recognised; "%10" would
        // read as %1 followed by "0". A "%" as the last character, or before a non-digit like the
        // "%p" of ProgressFormat, falls through and is copied as it is.
        if (c == u'%' && i + 1 < format.size() && format.at(i + 1).isDigit()) {
            // digitValue gives 0 to 9 for the ASCII digits used in the table.
            const qsizetype n = format.at(i + 1).digitValue();
            // "%0", or a number above the count of arguments given, has no argument; the "%" and
            // then its digit are copied by the following iterations, so the placeholder stays
            // visible in the text.
            if (n >= 1 && n <= args.size()) {
                // Placeholders count from 1: with args {"a.vcf", "10", "20"}, "only %2 of %3
                // bytes" becomes "only 10 of 20 bytes" and "%1" becomes "a.vcf".
                out += args.at(n - 1);
                // Skips the digit just consumed, so it is not copied after the argument.
                ++i;
                continue;
            }
        }
        // Every character that is not part of a filled placeholder, "%" included, is copied
        // unchanged.
        out += c;
    }
    // With an empty argument list the result equals Mess without arguments.
    return out;
}

// The two-letter code for a language; as in textOf, only French gives "FR" and every other value
// gives "EN".
QString LanguageCode(Language language) {
    return language == Language::French ? QStringLiteral("FR") : QStringLiteral("EN");
}
