// Import of hostile TIFF files: a page is refused before anything is allocated for it when its
// stored data cannot fill it, in any compression, or when decoding it needs more than the
// decode budget.

#include "HostileFiles.h"
#include "ImportSendTestSupport.h"
#include "tests/support/PeakMemory.h"

#include "app/importsend/FileImporter.h"
#include "app/importsend/SupportedFileTables.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;
using scanningtest::RawTiffPage;

namespace {

// The largest page the TIFF reader accepts.
constexpr quint32 kFullWidth = 14032;
constexpr quint32 kFullHeight = 19843;

// libtiff's values.
constexpr quint16 kOldJpeg = 6;
constexpr quint16 kDeflate = 8;
constexpr quint16 kJbig = 34661; // no bound known for its expansion
constexpr quint16 kLzma = 34925;
constexpr quint16 kZstd = 50000;
constexpr quint16 kMinIsBlack = 1;
constexpr quint16 kRgb = 2;
constexpr quint16 kPalette = 3;
constexpr quint16 kCmyk = 5;

// A full-size page of a few bytes.
RawTiffPage TinyPage(quint16 i_Bits, quint16 i_Samples, quint16 i_Photometric,
                     quint16 i_Compression)
{
    return {kFullWidth,    kFullHeight,           i_Bits, i_Samples, i_Photometric,
            i_Compression, QByteArray(16, '\x5a')};
}

class TiffImportBoundsTest : public ::testing::Test
{
protected:
    TiffImportBoundsTest()
        : m_Importer(&m_UI, &m_Notifier)
    {
        m_Importer.SetRepository([this] { return IDSMPtr(m_Company.DSM()); });
        TSupportedFileHandlers handlers;
        m_Importer.AddImportHandlers(handlers);
        m_Tables.RegisterSupportedFiles(handlers);
    }

    TCompanyWorkspace m_Company;
    TRecordingImportSendUI m_UI;
    TQynRecordingNotifier m_Notifier;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TFileImporter m_Importer;
    TSupportedFileTables m_Tables;
};

} // namespace

// Catches an import that allocates a page's raster before its data is known to be there (a
// 100-byte file cost gigabytes: old-style JPEG, ZSTD and LZMA had no expansion bound, and
// palette, 16-bit and CMYK pages go through a raster of 4 bytes a pixel), and one that decodes
// a genuine page needing more than the decode budget the page views keep to.
TEST_F(TiffImportBoundsTest, HostilePagesAreRefusedWithinBoundedMemory)
{
    const QString drop = m_Company.Root() + "/drop";
    QDir().mkpath(drop);
    const struct
    {
        const char *name;
        QList<RawTiffPage> pages;
    } cases[] = {
        {"ojpeg.tif", {TinyPage(8, 3, kRgb, kOldJpeg)}},
        {"zstd.tif", {TinyPage(16, 1, kMinIsBlack, kZstd)}},
        {"lzma.tif", {TinyPage(8, 4, kCmyk, kLzma)}},
        {"mixed.tif",
         {TinyPage(8, 1, kPalette, kJbig), TinyPage(16, 1, kMinIsBlack, kJbig),
          TinyPage(8, 4, kCmyk, kJbig)}},
        // Valid, about 540 KB of Deflate, but 2 GB to decode through the raster.
        {"grey16.tif",
         {{kFullWidth, kFullHeight, 16, 1, kMinIsBlack, kDeflate,
           scanningtest::deflatedBlanks(qint64(kFullWidth) * kFullHeight * 2)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = scanningtest::rawTiff(c.pages);
        const QString path = scanningtest::writeFixture(drop, c.name, bytes);
        const auto run = peakmemory::Measure(
            [&] {
                const TImportResult result = m_Importer.ImportDroppedFiles(
                    {path}, m_Company.Tray("ACH"), m_Tables.OfTray(false), false);
                const QString box = "Une erreur est survenue durant l'import de " +
                                    QString::fromLatin1(c.name) + ".";
                if (!result.Imported.isEmpty() || m_Dialog->Requests().size() != 1 ||
                    !m_Dialog->Requests()[0].Message.startsWith(box))
                    return 1;
                const QStringList left =
                    QDir(m_Company.Tray("ACH"))
                        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
                return left.isEmpty() ? 0 : 2;
            },
            qint64(4) << 30);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.growthBytes, qint64(64) << 20);
    }
}
