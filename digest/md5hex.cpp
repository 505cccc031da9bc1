/*
 * Hashes the raw bytes and returns the digest as 32 upper-case hex characters.
 */
#include "digest/md5hex.h"

#include <QCryptographicHash>

namespace tavrel {

QString md5HexUpper(const QByteArray& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

}  // namespace tavrel
