#pragma once
// Reading barcodes back: the picture saved as PNG and decoded by zbarimg.
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

inline QString DecodeBarcode(const QImage& img)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bars.png"));
    if (!img.save(path))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {"--raw", "-q", "-Senable", path});
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("<timeout>");
    return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
}
