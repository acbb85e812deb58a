#include "kzlex/pictures.h"

#include "kzlex/errors.h"
#include "kzlex/fileio.h"

#include <QFileInfo>

#include <algorithm>

QByteArray ReadPicture(const QString& fileName, FileAccess access) {
    // The size from the file's status: a picture of hundreds of megabytes is never read.
    const qint64 size = QFileInfo(fileName).size();
    if (size > kPictureMaxBytes)
        throw FileReadError(Msg::PictureTooLarge, fileName, size);
    return ReadWholeFile(fileName, access);
}

bool EncodeFile(const QString& FileName, QByteArray& S, FileAccess access) {
    S.clear();
    const QFileInfo info(FileName);
    if (!info.exists() || info.isDir())
        return false;
    const QByteArray data = ReadPicture(FileName, access);
    if (data.isEmpty())
        return false;

    // MIME form: lines of 76 characters separated by CR LF.
    const QByteArray b64 = data.toBase64();
    constexpr qsizetype kLine = 76;
    S.reserve(b64.size() + (b64.size() / kLine) * 2);
    for (qsizetype i = 0; i < b64.size(); i += kLine) {
        if (i > 0)
            S += "\r\n";
        S += QByteArrayView(b64).sliced(i, qMin(kLine, b64.size() - i));
    }
    return true;
}

void EcrirePhotoLignes(const QString& Prefixe, const QByteArray& Sin, LineList& T, const QString& continuation) {
    // Every blank and line end goes, not only the CR LF pairs of the MIME form; data already
    // without them (the usual case) is not copied.
    QByteArray nettoyee;
    QByteArrayView data(Sin);
    if (std::ranges::any_of(Sin, [](char c) { return uchar(c) <= 0x20; }) || Sin.size() % 4 != 0) {
        nettoyee.reserve(Sin.size() + 3);
        for (char c : Sin)
            if (uchar(c) > 0x20)
                nettoyee += c;
        if (nettoyee.isEmpty())
            return;
        while (nettoyee.size() % 4 != 0)
            nettoyee += '=';
        data = nettoyee;
    }
    if (data.isEmpty())
        return;
    // The prefix and the data make one text cut into lines of 78 characters, each line after the
    // first led by `continuation`; the whole text is never made.
    constexpr qsizetype kLine = 78;
    const qsizetype total = Prefixe.size() + data.size();
    for (qsizetype at = 0; at < total; at += kLine) {
        const qsizetype fin = std::min(total, at + kLine);
        QString ligne;
        ligne.reserve((at == 0 ? 0 : continuation.size()) + fin - at);
        if (at > 0)
            ligne += continuation;
        if (at < Prefixe.size())
            ligne += QStringView(Prefixe).sliced(at, std::min(fin, Prefixe.size()) - at);
        const qsizetype debut = std::max(at, Prefixe.size()) - Prefixe.size();
        if (fin - Prefixe.size() > debut)
            ligne += QLatin1StringView(data.sliced(debut, fin - Prefixe.size() - debut));
        T.append(std::move(ligne));
    }
}
