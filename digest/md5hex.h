#pragma once

#include <QByteArray>
#include <QString>

namespace tavrel {

// Upper-case hex of the MD5 digest of text: the form of the request and reply checksums.
QString md5HexUpper(const QByteArray& text);

}  // namespace tavrel
