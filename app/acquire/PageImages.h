#pragma once

// Page images on request: tray and document thumbnails and full pages, decoded on worker
// threads and cached by file path, modification time, size and page. The views ask, draw a
// placeholder while the answer is null, and redraw on Ready().
//
// What callers may rely on:
// - Thumbnail() and FullPage() never block on decoding: a miss queues one decode (repeated
//   asks while it runs queue nothing more) and answers a null image; Ready(path, page) comes
//   on the owner's thread once the image is cached. A file changed on disk (other time or
//   size) is a miss again.
// - Thumbnails are kept 8-bit grey for 1-bit and grey pages, RGB for colour ones, at most the
//   asked box; full pages are kept as decoded, the most recent few only.
// - A file that cannot be read gives Failed(path, page) instead of Ready.
// - Destroying the object waits for the decodes under way; their answers are dropped.
// - Thumbnails of TIFF pages are decoded at about their size, a row at a time, whatever the
//   page's size. The decodes under way together hold at most the decode budget: a decode
//   waits until its share is free, and one that needs more than the whole budget fails.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSemaphore>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <list>

class TPageImages : public QObject
{
    Q_OBJECT
public:
    // A full colour page at the largest size the TIFF reader accepts fits alone.
    static constexpr qint64 kDecodeBudgetBytes = qint64(1) << 30;

    explicit TPageImages(QObject *i_Parent = nullptr,
                         qint64 i_DecodeBudgetBytes = kDecodeBudgetBytes);
    ~TPageImages() override;

    QImage Thumbnail(const QString &i_Path, int i_Page, const QSize &i_Box);
    QImage FullPage(const QString &i_Path, int i_Page);
    // The cached thumbnail, without queueing anything.
    QImage CachedThumbnail(const QString &i_Path, int i_Page, const QSize &i_Box) const;

    // Pages of a file: the TIFF directory count, nothing decoded; 1 for another readable image,
    // 0 for a missing or unreadable file.
    static int PageCount(const QString &i_Path);
    // One page decoded (TIFF page, or the image of another format); null on failure.
    static QImage Decode(const QString &i_Path, int i_Page, QString *o_Error = nullptr);
    // A thumbnail of an image within i_Box, ratio kept: 8-bit grey for 1-bit and grey images.
    static QImage MakeThumbnail(const QImage &i_Image, const QSize &i_Box);

    // Forgets every image of a file (after the application itself rewrote it).
    void Forget(const QString &i_Path);
    void Clear();
    // Waits for the decodes under way and stores their answers (tests, benchmarks).
    void WaitForIdle();
    // Bytes held by the cached images.
    qint64 CachedBytes() const;

signals:
    void Ready(const QString &i_Path, int i_Page);
    void Failed(const QString &i_Path, int i_Page);

private:
    QString KeyOf(const QString &i_Path, int i_Page, const QSize &i_Box) const;
    // The page in full, or its thumbnail (i_Box valid), within the decode budget.
    QImage DecodeWithinBudget(const QString &i_Path, int i_Page, const QSize &i_Box);
    void Queue(const QString &i_Key, const QString &i_Path, int i_Page, const QSize &i_Box);
    void Store(const QString &i_Key, const QString &i_Path, int i_Page, const QImage &i_Image,
               bool i_bFull);

    const int m_TotalBudget_KB;
    QSemaphore m_Budget_KB; // the part of the decode budget not in use, in kilobytes
    QThreadPool m_Pool;
    QHash<QString, QImage> m_Thumbnails;
    QHash<QString, QImage> m_Full;
    std::list<QString> m_FullOrder; // most recent last
    QSet<QString> m_Pending;
};
