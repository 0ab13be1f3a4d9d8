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
//   asked box; full pages are kept as decoded. Each cache holds at most its number of bytes,
//   the least recently asked images dropped first (the last one stored is always kept, as a
//   view is about to draw it).
// - A file that cannot be read gives Failed(path, page) instead of Ready.
// - Destroying the object waits for the decodes under way; their answers are dropped.
// - Thumbnails of TIFF pages are decoded at about their size, a row at a time, whatever the
//   page's size. The decodes under way together hold at most the decode budget (the process's
//   shared one unless given another): a decode waits until its share is free, and one that
//   needs more than the whole budget fails.

#include "platform/imaging/DecodeBudget.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <list>
#include <memory>

class TPageImages : public QObject
{
    Q_OBJECT
public:
    // Thumbnails of a tray view's largest size (about 170 KB each) for well over a thousand
    // documents; full pages for a few colour A4 pages at 300 dpi.
    static constexpr qint64 kThumbnailCacheBytes = qint64(256) << 20;
    static constexpr qint64 kFullPageCacheBytes = qint64(256) << 20;

    explicit TPageImages(
        QObject *i_Parent = nullptr,
        std::shared_ptr<imaging::DecodeBudget> i_Budget = imaging::DecodeBudget::shared());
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
    // The most a picture's decode (a JPEG, a PNG) may hold, counted as its decoder holds it: the
    // picture in its own format (a bit a pixel for 1-bit, eight bytes for 16-bit colour), a
    // progressive JPEG's coefficients, the 8-bit copy of a 16-bit picture. Past it the picture
    // is refused before anything is decoded: one view of one file stays well under 600 MB.
    static constexpr qint64 kPictureBytes = qint64(480) << 20;
    // A picture whole (i_Box invalid) or as a thumbnail within i_Box, within kPictureBytes and a
    // share of i_Budget; null on failure, with the cause in o_Error and, when the picture is
    // refused for its size, the reason for the user (French) in o_Reason.
    static QImage DecodePicture(const QString &i_Path, const QSize &i_Box,
                                imaging::DecodeBudget &io_Budget, QString *o_Error,
                                QString *o_Reason);
    // A thumbnail of an image within i_Box, ratio kept: 8-bit grey for 1-bit and grey images.
    static QImage MakeThumbnail(const QImage &i_Image, const QSize &i_Box);

    // Forgets every image of a file (after the application itself rewrote it).
    void Forget(const QString &i_Path);
    void Clear();
    // Waits for the decodes under way and stores their answers (tests, benchmarks).
    void WaitForIdle();
    // Bytes held by the cached images.
    qint64 CachedBytes() const;
    // Other bounds for the two caches (tests).
    void SetCacheBounds(qint64 i_ThumbnailBytes, qint64 i_FullPageBytes);

signals:
    void Ready(const QString &i_Path, int i_Page);
    void Failed(const QString &i_Path, int i_Page);

private:
    // Images by key within a number of bytes: storing past it drops the least recently used
    // ones, never the one just stored.
    class TBoundedCache
    {
    public:
        explicit TBoundedCache(qint64 i_Bound)
            : m_Bound(i_Bound)
        {}
        // The image, null when absent; a hit counts as a use.
        QImage Use(const QString &i_Key);
        QImage Peek(const QString &i_Key) const;
        void Insert(const QString &i_Key, const QImage &i_Image);
        void RemoveWithPrefix(const QString &i_Prefix);
        void Clear();
        void SetBound(qint64 i_Bound);
        qint64 Bytes() const { return m_Bytes; }

    private:
        using TEntries = std::list<std::pair<QString, QImage>>; // most recent last
        void Remove(TEntries::iterator i_It);
        void Trim();

        qint64 m_Bound;
        qint64 m_Bytes = 0;
        TEntries m_Entries;
        QHash<QString, TEntries::iterator> m_Index;
    };

    struct TPictureCost
    {
        QSize Size;                    // invalid when the picture cannot be read
        qint64 Bytes = 0;              // what its decode holds
        bool ReducedWhileRead = false; // decoded at the thumbnail's size, not whole
    };
    static TPictureCost PictureCost(const QString &i_Path, const QSize &i_Box);

    QString KeyOf(const QString &i_Path, int i_Page, const QSize &i_Box) const;
    // The page in full, or its thumbnail (i_Box valid), within the decode budget.
    QImage DecodeWithinBudget(const QString &i_Path, int i_Page, const QSize &i_Box);
    void Queue(const QString &i_Key, const QString &i_Path, int i_Page, const QSize &i_Box);
    void Store(const QString &i_Key, const QString &i_Path, int i_Page, const QImage &i_Image,
               bool i_bFull);

    const std::shared_ptr<imaging::DecodeBudget> m_Budget;
    QThreadPool m_Pool;
    TBoundedCache m_Thumbnails{kThumbnailCacheBytes};
    TBoundedCache m_Full{kFullPageCacheBytes};
    QSet<QString> m_Pending;
};
