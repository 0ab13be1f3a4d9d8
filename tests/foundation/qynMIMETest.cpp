/*
 * Tests the extension-to-MIME table and the lookup that uploads use. TableShape exports the table
 * as '.ext=type' rows and checks its size, its first and last rows, lower case, a leading dot and
 * a slash in each type, and that no extension repeats. UploadedKinds checks lookups on names as
 * the uploader sees them: mixed case, folders with dots, repeated dots, unknown extensions and no
 * name at all.
 */
#include "foundation/qynMIME.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(TqynMIME, TableShape)
{
    // Starting with a stale row shows that the export replaces the list: the count stays 546 and
    // the first row comes from the table.
    QStringList rows{"stale"};
    TqynMIME::MIMETypeDictionnaryToStrings(rows);
    ASSERT_EQ(rows.size(), 546);
    EXPECT_EQ(TqynMIME::RowCount(), 546);
    EXPECT_EQ(rows.first(), QStringLiteral(".nml=animation/narrative"));
    EXPECT_EQ(rows.last(), QStringLiteral(".c2r=text/vnd-ms.click2record+xml"));
    QSet<QString> extensions;
    for (const QString &row : rows) {
        // section(u'=', 0, 0) is the text before the first '=' and section(u'=', 1) everything
        // after it, so a type holding '=' is still kept whole.
        const QString ext = row.section(u'=', 0, 0);
        const QString type = row.section(u'=', 1);
        EXPECT_TRUE(ext.startsWith(u'.')) << row.toStdString();
        EXPECT_EQ(row, row.toLower());
        EXPECT_TRUE(type.contains(u'/')) << row.toStdString();
        extensions.insert(ext);
    }
    // 546 distinct extensions for 546 rows means no extension appears twice.
    EXPECT_EQ(extensions.size(), 546);
}

TEST(TqynMIME, UploadedKinds)
{
    const struct
    {
        const char *name;
        const char *type;
    } cases[] = {
        {"Scan.PDF", "application/pdf"},
        {"/x.y/a.tif", "image/tiff"},
        {"a.tiff", "image/tiff"},
        {"a.jpg", "image/pjpeg"},
        {"a.jpeg", "image/jpeg"},
        {"a.jpe", "image/jpeg"},
        {"a.jfif", "image/jpeg"},
        {"a.png", "image/x-png"},
        {"a.bmp", "image/bmp"},
        {"a.gif", "image/gif"},
        {"a.doc", "application/msword"},
        {"a.rtf", "application/msword"},
        {"a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"a.xls", "application/x-msexcel"},
        {"a.xlt", "application/vnd.ms-excel"},
        {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"a.xlsm", "application/vnd.ms-excel.sheet.macroenabled.12"},
        {"a.xltm", "application/vnd.ms-excel.template.macroenabled.12"},
        {"a.xltx", "application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
        {"a.ppt", "application/x-mspowerpoint"},
        {"a.pptx", "application/x-mspowerpoint.12"},
        {"a.txt", "text/plain"},
        {"a.csv", "text/csv"},
        {"a.htm", "text/html"},
        {"a.html", "text/html"},
        {"a.xml", "text/xml"},
        {"a.eml", "message/rfc822"},
        {"a.zip", "application/zip"},
        {".pdf", "application/pdf"},
        {"facture.msg", "application/octet-stream"},
        {"a.dat", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
        {"dir.pdf/noext", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    // Case is ignored (Scan.PDF), a bare '.pdf' still counts as PDF, and unknown or missing
    // extensions, .msg included, and the empty name all fall back to application/octet-stream.
    for (const auto &c : cases)
        EXPECT_EQ(TqynMIME::GetFileMIMEType(QString::fromUtf8(c.name)), QString::fromUtf8(c.type))
            << c.name;
    // The instance lookup also ignores case, giving the same type as a.png above.
    EXPECT_EQ(TqynMIME().GetMIMEType(QStringLiteral("x.PNG")), QStringLiteral("image/x-png"));
}
