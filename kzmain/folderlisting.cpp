#include "kzmain/folderlisting.h"

#include "kzlex/errors.h"
#include "kzlex/fileio.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace {

std::atomic<std::error_code (*)(qsizetype)> listingHook{nullptr};

// A name from the folder listing, in the file system's own form.
template <typename Char> QString entryName(const Char* name, qsizetype size) {
    if constexpr (sizeof(Char) == 1)
        return QFile::decodeName(QByteArray(name, size));
    else
        return QString::fromWCharArray(name, size);
}

} // namespace

void SetListingHook(std::error_code (*hook)(qsizetype)) {
    listingHook.store(hook);
}

QStringList vcfEntries(const QString& folder) {
    // The standard library's listing: Qt's makes file information for every entry, twice the
    // time on a folder of many thousand cards.
    namespace fs = std::filesystem;
    QStringList all;
    std::error_code ec;
    const auto hook = listingHook.load();
    qsizetype taken = 0;
    for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (hook && (ec = hook(taken)))
            break;
        ++taken;
        const fs::path::string_type& path = it->path().native();
        const auto* name = path.data() + path.find_last_of(fs::path::preferred_separator) + 1;
        const qsizetype size = path.data() + path.size() - name;
        // "*.vcf" in any case; only those names are decoded.
        if (size >= 4 && name[size - 4] == '.' && (name[size - 3] | 0x20) == 'v' && (name[size - 2] | 0x20) == 'c' &&
            (name[size - 1] | 0x20) == 'f')
            all.append(entryName(name, size));
    }
    if (ec)
        throw FileReadError(Msg::FolderListFailed, folder, QString::fromLocal8Bit(ec.message()));
    struct Entry {
        QString folded, name;
    };
    QList<Entry> found;
    found.reserve(all.size());
    for (const QString& name : all)
        found.append({name.toCaseFolded(), name});
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.folded != b.folded)
            return a.folded < b.folded;
        return a.name < b.name;
    });
    QStringList names;
    names.reserve(found.size());
    for (const Entry& e : found)
        names.append(e.name);
    return names;
}
