#pragma once
// The merge's input: the "*.VCF" names of a folder, read whole or not at all.
#include <QString>
#include <QStringList>

#include <system_error>

// The "*.VCF" entries of the folder, of every kind, sorted by case-folded name then exact name,
// so that the merge reads them in the same order on every file system. A listing that cannot
// start or fails part way (an I/O error on a network or USB drive, no descriptor left) throws
// FileReadError naming the folder and the reason: a merge of part of a folder would look whole.
QStringList vcfEntries(const QString& folder);

// For the tests: called before each entry of a listing is taken, with the number of entries
// taken so far; an error it returns ends the listing as the system's would (null: nothing).
void SetListingHook(std::error_code (*hook)(qsizetype taken));
