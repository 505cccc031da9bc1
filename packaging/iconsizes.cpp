// tavrel_iconsizes: the program's icon at the sizes the desktop's icon theme looks for, made from
// the one large image in the sources at build time.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: tavrel_iconsizes SOURCE.png OUTDIR NAME SIZE...\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "tavrel_iconsizes: cannot read %s\n", argv[1]);
        return 1;
    }
    if (source.width() != source.height()) {
        std::fprintf(stderr, "tavrel_iconsizes: %s is not square\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);

    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > source.width()) {
            std::fprintf(stderr, "tavrel_iconsizes: bad size %s\n", argv[i]);
            return 2;
        }
        // Themes file each size under NxN/apps; only shrinking, so no size is a blurred blow-up.
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "tavrel_iconsizes: cannot make %s\n", qPrintable(folder));
            return 1;
        }
        const QImage scaled =
            source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        const QString path =
            out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!scaled.save(path, "PNG")) {
            std::fprintf(stderr, "tavrel_iconsizes: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
