#include "app/acquire/PageImages.h"

#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <algorithm>
#include <memory>

namespace {

// A reader of a picture (a JPEG, a PNG) allowed the images the decode budget allows: Qt's own
// limit of 128 MB refused an 8000 x 6000 phone photo. Every decode takes its share of the
// budget before it reads, so the budget remains what bounds them.
std::unique_ptr<QImageReader> PictureReader(const QString &i_Path)
{
    static const bool raised = [] {
        const int budget_mb = int(imaging::DecodeBudget::kDefaultBytes >> 20);
        if (QImageReader::allocationLimit() < budget_mb)
            QImageReader::setAllocationLimit(budget_mb);
        return true;
    }();
    Q_UNUSED(raised);
    auto reader = std::make_unique<QImageReader>(i_Path);
    reader->setAutoTransform(true);
    return reader;
}

bool IsTiff(const QString &i_Path)
{
    const QString ext = QFileInfo(i_Path).suffix().toLower();
    return ext == QLatin1String("tif") || ext == QLatin1String("tiff");
}

// Averages i_Factor x i_Factor blocks of an image into 8-bit grey: a cheap first reduction
// before the smooth scaling of a page many times larger than its thumbnail. A 1-bit page is
// read bit by bit, never widened to bytes first.
QImage BoxReduce(const QImage &i_Image, int i_Factor)
{
    const int w = i_Image.width() / i_Factor;
    const int h = i_Image.height() / i_Factor;
    QImage out(w, h, QImage::Format_Grayscale8);
    std::vector<int> sums(static_cast<size_t>(w));
    std::vector<int> columnOf(static_cast<size_t>(w * i_Factor));
    for (int x = 0; x < w * i_Factor; ++x)
        columnOf[static_cast<size_t>(x)] = x / i_Factor;
    const int area = i_Factor * i_Factor;
    const bool mono = i_Image.format() == QImage::Format_Mono;
    int grey0 = 0;
    int grey1 = 255;
    if (mono && i_Image.colorCount() >= 2) {
        grey0 = qGray(i_Image.color(0));
        grey1 = qGray(i_Image.color(1));
    }
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < i_Factor; ++dy) {
            const uchar *in = i_Image.constScanLine(y * i_Factor + dy);
            if (mono) {
                // Counts the set bits (colour 1) of each block.
                for (int x = 0; x < w * i_Factor; ++x)
                    sums[static_cast<size_t>(columnOf[static_cast<size_t>(x)])] +=
                        (in[x >> 3] >> (7 - (x & 7))) & 1;
            } else {
                for (int x = 0; x < w * i_Factor; ++x)
                    sums[static_cast<size_t>(columnOf[static_cast<size_t>(x)])] += in[x];
            }
        }
        uchar *o = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int s = sums[static_cast<size_t>(x)];
            o[x] = static_cast<uchar>(mono ? (s * grey1 + (area - s) * grey0) / area : s / area);
        }
    }
    return out;
}

} // namespace

QImage TPageImages::TBoundedCache::Use(const QString &i_Key)
{
    const auto found = m_Index.constFind(i_Key);
    if (found == m_Index.constEnd())
        return {};
    m_Entries.splice(m_Entries.end(), m_Entries, *found);
    return m_Entries.back().second;
}

QImage TPageImages::TBoundedCache::Peek(const QString &i_Key) const
{
    const auto found = m_Index.constFind(i_Key);
    return found == m_Index.constEnd() ? QImage() : (*found)->second;
}

void TPageImages::TBoundedCache::Insert(const QString &i_Key, const QImage &i_Image)
{
    if (const auto found = m_Index.constFind(i_Key); found != m_Index.constEnd())
        Remove(*found);
    m_Entries.emplace_back(i_Key, i_Image);
    m_Index.insert(i_Key, std::prev(m_Entries.end()));
    m_Bytes += i_Image.sizeInBytes();
    Trim();
}

void TPageImages::TBoundedCache::Remove(TEntries::iterator i_It)
{
    m_Bytes -= i_It->second.sizeInBytes();
    m_Index.remove(i_It->first);
    m_Entries.erase(i_It);
}

void TPageImages::TBoundedCache::Trim()
{
    while (m_Bytes > m_Bound && m_Entries.size() > 1)
        Remove(m_Entries.begin());
}

void TPageImages::TBoundedCache::RemoveWithPrefix(const QString &i_Prefix)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        const auto next = std::next(it);
        if (it->first.startsWith(i_Prefix))
            Remove(it);
        it = next;
    }
}

void TPageImages::TBoundedCache::Clear()
{
    m_Entries.clear();
    m_Index.clear();
    m_Bytes = 0;
}

void TPageImages::TBoundedCache::SetBound(qint64 i_Bound)
{
    m_Bound = i_Bound;
    Trim();
}

TPageImages::TPageImages(QObject *i_Parent, std::shared_ptr<imaging::DecodeBudget> i_Budget)
    : QObject(i_Parent)
    , m_Budget(std::move(i_Budget))
{
    m_Pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

TPageImages::~TPageImages()
{
    m_Pool.clear();
    m_Pool.waitForDone();
}

QString TPageImages::KeyOf(const QString &i_Path, int i_Page, const QSize &i_Box) const
{
    const QFileInfo info(i_Path);
    // One pass over the format: a "%2" in the path stays part of the path.
    return QStringLiteral("%1|%2|%3|%4|%5x%6")
        .arg(i_Path, QString::number(info.lastModified().toMSecsSinceEpoch()),
             QString::number(info.size()), QString::number(i_Page), QString::number(i_Box.width()),
             QString::number(i_Box.height()));
}

QImage TPageImages::CachedThumbnail(const QString &i_Path, int i_Page, const QSize &i_Box) const
{
    return m_Thumbnails.Peek(KeyOf(i_Path, i_Page, i_Box));
}

QImage TPageImages::Thumbnail(const QString &i_Path, int i_Page, const QSize &i_Box)
{
    const QString key = KeyOf(i_Path, i_Page, i_Box);
    QImage image = m_Thumbnails.Use(key);
    if (image.isNull())
        Queue(key, i_Path, i_Page, i_Box);
    return image;
}

QImage TPageImages::FullPage(const QString &i_Path, int i_Page)
{
    const QString key = KeyOf(i_Path, i_Page, {});
    QImage image = m_Full.Use(key);
    if (image.isNull())
        Queue(key, i_Path, i_Page, {});
    return image;
}

void TPageImages::Queue(const QString &i_Key, const QString &i_Path, int i_Page, const QSize &i_Box)
{
    if (m_Pending.contains(i_Key))
        return;
    m_Pending.insert(i_Key);
    QPointer<TPageImages> self(this);
    m_Pool.start([self, this, i_Key, i_Path, i_Page, i_Box] {
        const QImage image = DecodeWithinBudget(i_Path, i_Page, i_Box);
        const bool full = !i_Box.isValid();
        // Queued to the owner's thread; dropped when the owner is gone.
        QMetaObject::invokeMethod(
            this,
            [self, this, i_Key, i_Path, i_Page, image, full] {
                if (self)
                    Store(i_Key, i_Path, i_Page, image, full);
            },
            Qt::QueuedConnection);
    });
}

void TPageImages::Store(const QString &i_Key, const QString &i_Path, int i_Page,
                        const QImage &i_Image, bool i_bFull)
{
    if (!m_Pending.remove(i_Key))
        return; // forgotten meanwhile
    if (i_Image.isNull()) {
        emit Failed(i_Path, i_Page);
        return;
    }
    (i_bFull ? m_Full : m_Thumbnails).Insert(i_Key, i_Image);
    emit Ready(i_Path, i_Page);
}

int TPageImages::PageCount(const QString &i_Path)
{
    if (IsTiff(i_Path)) {
        auto reader = imaging::TiffReader::open(i_Path, nullptr);
        return reader ? reader->pageCount() : 0;
    }
    return QImageReader(i_Path).canRead() ? 1 : 0;
}

QImage TPageImages::Decode(const QString &i_Path, int i_Page, QString *o_Error)
{
    if (IsTiff(i_Path)) {
        auto reader = imaging::TiffReader::open(i_Path, o_Error);
        imaging::TiffPage page;
        if (!reader || !reader->readPage(i_Page, page, o_Error))
            return {};
        return page.image;
    }
    if (i_Page != 0)
        return {};
    const auto reader = PictureReader(i_Path);
    QImage image = reader->read();
    if (image.isNull() && o_Error)
        *o_Error = reader->errorString();
    return image;
}

QImage TPageImages::DecodeWithinBudget(const QString &i_Path, int i_Page, const QSize &i_Box)
{
    const bool full = !i_Box.isValid();
    if (!IsTiff(i_Path)) {
        const auto reader = PictureReader(i_Path);
        const QSize size = reader->size();
        if (!full && size.isValid())
            reader->setScaledSize(size.scaled(i_Box, Qt::KeepAspectRatio));
        const auto share = m_Budget->take(qint64(size.width()) * size.height() * 4);
        const QImage image = i_Page != 0 || !share ? QImage() : reader->read();
        return full ? image : MakeThumbnail(image, i_Box);
    }
    auto reader = imaging::TiffReader::open(i_Path, nullptr);
    imaging::TiffPageInfo info;
    if (!reader || !reader->readPageInfo(i_Page, info, nullptr))
        return {};
    reader->setBudget(m_Budget);
    imaging::TiffPage page;
    if (full || !imaging::TiffReader::isStreamable(info)) {
        const QImage image = reader->readPage(i_Page, page, nullptr) ? page.image : QImage();
        return full ? image : MakeThumbnail(image, i_Box);
    }
    // Reduced while read, to no less than the box, then scaled smoothly to it.
    const QSize target = QSize(info.width, info.height).scaled(i_Box, Qt::KeepAspectRatio);
    const int factor =
        qMax(1, qMin(info.width / qMax(1, target.width()), info.height / qMax(1, target.height())));
    return MakeThumbnail(reader->readReduced(i_Page, factor, page, nullptr) ? page.image : QImage(),
                         i_Box);
}

QImage TPageImages::MakeThumbnail(const QImage &i_Image, const QSize &i_Box)
{
    if (i_Image.isNull() || i_Box.isEmpty())
        return {};
    const bool mono = i_Image.format() == QImage::Format_Mono;
    const bool grey = mono || imaging::isMonochrome(i_Image) || i_Image.isGrayscale();
    const QSize target = i_Image.size().scaled(i_Box, Qt::KeepAspectRatio);
    const int factor = qMin(i_Image.width() / qMax(1, target.width()),
                            i_Image.height() / qMax(1, target.height()));
    QImage work;
    if (grey && factor >= 2) {
        work =
            BoxReduce(mono ? i_Image : i_Image.convertToFormat(QImage::Format_Grayscale8), factor);
    } else {
        work = i_Image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    }
    // Grey stays one byte a pixel: Qt's smooth scaling would widen it to four and back.
    return grey ? imaging::scaleGrey(work, target)
                : work.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TPageImages::Forget(const QString &i_Path)
{
    const QString prefix = i_Path + u'|';
    m_Thumbnails.RemoveWithPrefix(prefix);
    m_Full.RemoveWithPrefix(prefix);
    for (auto it = m_Pending.begin(); it != m_Pending.end();)
        it = it->startsWith(prefix) ? m_Pending.erase(it) : std::next(it);
}

void TPageImages::Clear()
{
    m_Thumbnails.Clear();
    m_Full.Clear();
    m_Pending.clear();
}

void TPageImages::WaitForIdle()
{
    m_Pool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

qint64 TPageImages::CachedBytes() const
{
    return m_Thumbnails.Bytes() + m_Full.Bytes();
}

void TPageImages::SetCacheBounds(qint64 i_ThumbnailBytes, qint64 i_FullPageBytes)
{
    m_Thumbnails.SetBound(i_ThumbnailBytes);
    m_Full.SetBound(i_FullPageBytes);
}
