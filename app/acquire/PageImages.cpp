#include "app/acquire/PageImages.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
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

// The memory a JPEG's decoder holds beside the picture it gives: a progressive JPEG keeps every
// coefficient of the whole picture (two bytes each, every component at its own sampling)
// whatever size it is read at; a sequential one holds a few rows. 0 for anything else; -1 for a
// JPEG whose frame cannot be found (it cannot be decoded either).
qint64 JpegCoefficientBytes(const QString &i_Path)
{
    QFile file(i_Path);
    if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xff\xd8", 2))
        return 0;
    // Segments up to the frame header; a picture's metadata takes a few of them.
    for (int segment = 0; segment < 4096; ++segment) {
        const QByteArray head = file.read(4);
        if (head.size() < 4 || uchar(head[0]) != 0xff)
            return -1;
        const uchar marker = uchar(head[1]);
        const int length = (uchar(head[2]) << 8) | uchar(head[3]);
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (!frame) {
            if (length < 2 || !file.seek(file.pos() + length - 2))
                return -1;
            continue;
        }
        const QByteArray sof = file.read(length - 2);
        if (length < 8 || sof.size() < length - 2)
            return -1;
        const bool progressive =
            marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
        if (!progressive)
            return 0;
        const qint64 height = (uchar(sof[1]) << 8) | uchar(sof[2]);
        const qint64 width = (uchar(sof[3]) << 8) | uchar(sof[4]);
        const int components = uchar(sof[5]);
        if (sof.size() < 6 + 3 * components || components == 0)
            return -1;
        int hMax = 1;
        int vMax = 1;
        for (int c = 0; c < components; ++c) {
            hMax = qMax(hMax, uchar(sof[7 + 3 * c]) >> 4);
            vMax = qMax(vMax, uchar(sof[7 + 3 * c]) & 15);
        }
        qint64 bytes = 0;
        for (int c = 0; c < components; ++c) {
            const int h = qMax(1, uchar(sof[7 + 3 * c]) >> 4);
            const int v = qMax(1, uchar(sof[7 + 3 * c]) & 15);
            // Blocks of 8 x 8 coefficients, whole groups of the largest sampling.
            const qint64 across = (width * h + hMax * 8 - 1) / (hMax * 8) + hMax;
            const qint64 down = (height * v + vMax * 8 - 1) / (vMax * 8) + vMax;
            bytes += across * down * 64 * 2;
        }
        return bytes;
    }
    return -1;
}

// Bits a pixel of i_Format takes: a 1-bit picture is decoded as bits, a 16-bit one as 64.
qint64 BitsPerPixel(QImage::Format i_Format)
{
    const int bits = i_Format == QImage::Format_Invalid
                         ? 32
                         : int(QImage::toPixelFormat(i_Format).bitsPerPixel());
    return qMax(1, bits);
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

// i_Size fitted into i_Box, keeping its proportions, and at least one pixel each way: a page
// one pixel high would otherwise fit into nothing and have no picture.
QSize FitInto(const QSize &i_Size, const QSize &i_Box)
{
    const QSize fitted = i_Size.scaled(i_Box, Qt::KeepAspectRatio);
    return {qMax(1, fitted.width()), qMax(1, fitted.height())};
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
    return DecodePicture(i_Path, {}, *imaging::DecodeBudget::shared(), o_Error, nullptr);
}

TPageImages::TPictureCost TPageImages::PictureCost(const QString &i_Path, const QSize &i_Box)
{
    TPictureCost cost;
    const auto reader = PictureReader(i_Path);
    const QSize size = reader->size();
    if (!size.isValid())
        return cost;
    cost.Size = size;
    // Only JPEG's decoder scales while it reads: the others, PNG's included although it takes
    // the option, scale the whole picture afterwards, widened to four bytes a pixel.
    cost.ReducedWhileRead = i_Box.isValid() && reader->format() == "jpeg";
    // A JPEG is reduced while read by an eighth at most, then scaled to the box.
    const QSize out =
        cost.ReducedWhileRead ? QSize((size.width() + 7) / 8, (size.height() + 7) / 8) : size;
    const qint64 pixels = qint64(out.width()) * out.height();
    const qint64 bits = BitsPerPixel(reader->imageFormat());
    // The decoded picture, what its decoder holds beside it, the copy a picture of another
    // format than the views draw gets (a 16-bit picture brought to 8 bits), and the turned copy
    // of a picture whose metadata says it was taken on its side.
    const bool deep = bits > 32;
    const bool turned = reader->transformation() != QImageIOHandler::TransformationNone;
    cost.Bytes = pixels * bits / 8 + qMax<qint64>(0, JpegCoefficientBytes(i_Path)) +
                 (deep ? pixels * 4 : 0) + (turned ? pixels * qMax<qint64>(4, bits / 8) : 0);
    return cost;
}

QImage TPageImages::DecodePicture(const QString &i_Path, const QSize &i_Box,
                                  imaging::DecodeBudget &io_Budget, QString *o_Error,
                                  QString *o_Reason)
{
    const TPictureCost cost = PictureCost(i_Path, i_Box);
    const auto reader = PictureReader(i_Path);
    if (!cost.Size.isValid()) {
        if (o_Error)
            *o_Error = reader->errorString();
        return {};
    }
    if (cost.Bytes > kPictureBytes) {
        if (o_Error)
            *o_Error = QStringLiteral("%1: %2 x %3 pixels need %4 MB to decode, more than %5 MB")
                           .arg(i_Path)
                           .arg(cost.Size.width())
                           .arg(cost.Size.height())
                           .arg(cost.Bytes >> 20)
                           .arg(kPictureBytes >> 20);
        if (o_Reason)
            *o_Reason = TMessageFormat::Fill(
                qynTr("L'image demande trop de mémoire pour être affichée (%d Mo, plus que les %d "
                      "Mo permis)."),
                {QString::number(cost.Bytes >> 20), QString::number(kPictureBytes >> 20)});
        return {};
    }
    const auto share = io_Budget.take(cost.Bytes);
    if (!share) {
        if (o_Error)
            *o_Error = QStringLiteral("%1: %2 MB to decode, more than the whole budget")
                           .arg(i_Path)
                           .arg(cost.Bytes >> 20);
        return {};
    }
    if (cost.ReducedWhileRead)
        reader->setScaledSize(FitInto(cost.Size, i_Box));
    QImage image = reader->read();
    if (image.isNull()) {
        if (o_Error)
            *o_Error = reader->errorString();
        return {};
    }
    if (image.depth() > 32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    return i_Box.isValid() ? MakeThumbnail(image, i_Box) : image;
}

QImage TPageImages::DecodeWithinBudget(const QString &i_Path, int i_Page, const QSize &i_Box)
{
    const bool full = !i_Box.isValid();
    if (!IsTiff(i_Path))
        return i_Page == 0 ? DecodePicture(i_Path, i_Box, *m_Budget, nullptr, nullptr) : QImage();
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
    const QSize target = FitInto(QSize(info.width, info.height), i_Box);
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
    const QSize target = FitInto(i_Image.size(), i_Box);
    const int factor = qMin(i_Image.width() / qMax(1, target.width()),
                            i_Image.height() / qMax(1, target.height()));
    QImage work;
    if (grey && factor >= 2) {
        work =
            BoxReduce(mono ? i_Image : i_Image.convertToFormat(QImage::Format_Grayscale8), factor);
    } else if (factor >= 4) {
        // Picked to twice the thumbnail first, in the image's own format: a large colour picture
        // is never copied whole into the formats smooth scaling works in.
        work = i_Image.scaled(target * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                   .convertToFormat(QImage::Format_RGB888);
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
