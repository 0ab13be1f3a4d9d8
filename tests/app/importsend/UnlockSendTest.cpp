// A read-only original (a PDF/A) is sent unchanged; once unlocked, its rendering is converted
// and sent instead, the original staying out of the upload.

#include "SendFixture.h"

#include "app/acquire/TrayDocumentTransfer.h"
#include "workspace/MyMetadata.h"

using namespace ImportSendFixtures;

TEST_F(SendFixture, UnlockedOriginalIsSentAsItsConversion)
{
    WritePdf(Dropped("Original.pdf"), 1, {}, true);
    WritePdf(Dropped("Verrou.pdf"), 1, {}, true);
    const QString unlocked = Import({"Original.pdf"}, "ACH").value(0).StrTrayFile;
    Import({"Verrou.pdf"}, "ACH");
    TMyMetadata before;
    before.Load(unlocked, true);
    ASSERT_TRUE(before.ReadOnly());
    ASSERT_TRUE(TTrayDocumentTransfer::UnlockDocument(unlocked, TrayKind::Journal));

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iSent, 2);
    const auto uploads = Uploads("/api/v5/documents");
    ASSERT_EQ(uploads.size(), 2u);
    // Sorted by name: Original.tif (converted), Verrou.tif (its original).
    const QByteArray converted = QByteArray::fromStdString(uploads[0].FileContent);
    EXPECT_NE(converted, ReadBytes(Dropped("Original.pdf")));
    EXPECT_TRUE(converted.startsWith("%PDF"));
    EXPECT_TRUE(converted.contains("pdfaid"));
    EXPECT_EQ(QByteArray::fromStdString(uploads[1].FileContent), ReadBytes(Dropped("Verrou.pdf")));
}
