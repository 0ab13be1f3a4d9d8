#include "foundation/FailureReason.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

// The kind is read from the system's words in the raw text, whoever passed them on (libtiff,
// Qt, Ghostscript); a text without them is judged by what the file system says afterwards.
// Catches an English library text reaching the user as the reason.
TEST(FailureReasonTest, KindFromTheRawTextOrTheFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath("Facture.tif");
    QFile(existing).open(QIODevice::WriteOnly);
    const QString longName = dir.filePath(QString(300, u'x') + ".tif");
    const QString missingFolder = dir.filePath("gone/Facture.tif");
    const struct
    {
        bool Writing;
        QString Path;
        QString Detail;
        TeFailureKind Kind;
    } cases[] = {
        {true, existing, "Cannot open destination file: File name too long",
         TeFailureKind::NameTooLong},
        {true, existing, "TIFFAppendToStrip: Write error: No space left on device",
         TeFailureKind::DiskFull},
        {true, existing, "no work folder: Operation not permitted", TeFailureKind::NoPermission},
        {true, existing, "open: Permission denied", TeFailureKind::NoPermission},
        {false, existing, "x.tif: No such file or directory", TeFailureKind::MissingFile},
        {true, longName, "not written", TeFailureKind::NameTooLong},
        {true, missingFolder, "not written", TeFailureKind::MissingFile},
        {false, missingFolder, "not read", TeFailureKind::MissingFile},
        {false, existing, "not a TIFF file", TeFailureKind::UnreadablePage},
        {true, existing, "not written", TeFailureKind::Other},
    };
    for (const auto &c : cases) {
        const TFailure f =
            c.Writing ? TFailure::Writing(c.Path, c.Detail) : TFailure::Reading(c.Path, c.Detail);
        EXPECT_EQ(f.Kind, c.Kind) << c.Detail.toStdString() << " " << c.Path.toStdString();
        EXPECT_EQ(f.Detail, c.Detail);
    }
    EXPECT_EQ(TFailure::OfErrno(ENOSPC, existing).Kind, TeFailureKind::DiskFull);
    EXPECT_EQ(TFailure::OfErrno(EACCES, existing).Kind, TeFailureKind::NoPermission);
}

// Each kind is told in French, the raw text only after "Détail technique :".
TEST(FailureReasonTest, UserTextIsFrenchWithTheRawTextAsDetail)
{
    const struct
    {
        TeFailureKind Kind;
        const char *Reason;
    } cases[] = {
        {TeFailureKind::MissingFile,
         "Un fichier nécessaire est introuvable : il a peut-être été déplacé ou supprimé."},
        {TeFailureKind::NoPermission,
         "Le programme n'a pas le droit de lire ou d'écrire ce fichier ou son dossier."},
        {TeFailureKind::DiskFull, "Le disque est plein : libérez de la place puis recommencez."},
        {TeFailureKind::NameTooLong,
         "Le nom du fichier est trop long : choisissez un nom plus court."},
        {TeFailureKind::UnreadablePage,
         "Une page ne peut pas être lue : son fichier est peut-être endommagé."},
        {TeFailureKind::Other, "Le fichier n'a pas pu être lu ou écrit."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFailure::Of(c.Kind, {}).UserText(), QString::fromUtf8(c.Reason));
        // A full disk is said in plain words only.
        EXPECT_EQ(TFailure::Of(c.Kind, "raw").UserText(),
                  QString::fromUtf8(c.Reason) +
                      (c.Kind == TeFailureKind::DiskFull ? "" : "\nDétail technique : raw"));
    }
    EXPECT_EQ(TFailure::Of(TeFailureKind::DiskFull, "ENOSPC").TraceText(), "disk full: ENOSPC");
}
