/*
 * Checks QtClipboard around a dictated paste: snapshot records what the clipboard held, setText
 * for pasting replaces it with the text plus a password-manager hint, and restore brings back the
 * earlier formats without the hint. An empty clipboard restores to empty, text copied for the
 * user's own use carries no hint, and a fixed list of selection-transfer formats is treated as
 * bookkeeping rather than content.
 */
#include "app/platform/QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {
// Encodes a 4×3 solid-colour image as PNG in memory, giving the same bytes on every call so
// restored data can be compared.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(14, 92, 69));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

TEST(QtClipboard, PasteTextIsTransientAndTheSnapshotComesBack)
{
    QtClipboard clipboard;
    // QClipboard::setMimeData takes ownership of the object, so it is not deleted here.
    auto* previous = new QMimeData;
    previous->setData(QStringLiteral("image/png"), pngBytes());
    previous->setData(QStringLiteral("text/html"), QByteArrayLiteral("<b>kept</b>"));
    QGuiApplication::clipboard()->setMimeData(previous);

    const Clipboard::Snapshot snapshot = clipboard.snapshot();
    // Both formats belong to one item, so the snapshot holds a single item.
    ASSERT_EQ(snapshot.items.size(), 1);

    clipboard.setText(QStringLiteral("ሰላም dictated"), Clipboard::Purpose::paste);
    const QMimeData* during = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(during->text(), QStringLiteral("ሰላም dictated"));
    // Pasted text carries this hint and none of the previous formats.
    EXPECT_EQ(during->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));
    EXPECT_FALSE(during->hasFormat(QStringLiteral("image/png")));

    clipboard.restore(snapshot);
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(after->data(QStringLiteral("image/png")), pngBytes());
    EXPECT_EQ(after->data(QStringLiteral("text/html")), QByteArrayLiteral("<b>kept</b>"));
    // The restored clipboard has the original image and HTML again and no hint.
    EXPECT_FALSE(after->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
}

TEST(QtClipboard, EmptyStaysEmptyAndCopiesAreOrdinary)
{
    QtClipboard clipboard;
    clipboard.clear();
    const Clipboard::Snapshot snapshot = clipboard.snapshot();
    EXPECT_TRUE(snapshot.items.isEmpty());

    clipboard.setText(QStringLiteral("transcript"), Clipboard::Purpose::paste);
    clipboard.restore(snapshot);
    EXPECT_TRUE(clipboard.text().isEmpty());
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    // Qt may report an empty clipboard as a null pointer or as data with no formats; either
    // passes.
    EXPECT_TRUE(after == nullptr || after->formats().isEmpty());

    // The auto-copy is meant to stay in the clipboard manager's history.
    clipboard.setText(QStringLiteral("kept"), Clipboard::Purpose::copy);
    EXPECT_EQ(clipboard.text(), QStringLiteral("kept"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
}

TEST(QtClipboard, TransferBookkeepingIsNotContent)
{
    // Formats that describe the transfer itself count as bookkeeping; real content types such as
    // files, images and URLs do not.
    for (const char* format : {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "application/x-qt-image"})
        EXPECT_TRUE(QtClipboard::isBookkeepingFormat(QString::fromLatin1(format))) << format;
    for (const char* format : {"text/plain", "image/png", "text/uri-list", "x-special/gnome-copied-files"})
        EXPECT_FALSE(QtClipboard::isBookkeepingFormat(QString::fromLatin1(format))) << format;
}
