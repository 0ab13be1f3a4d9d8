#include "app/importsend/DropRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A drop is taken over the main window with a tray current while no send, scan or import runs,
// and only when it offers addresses.
TEST(DropRuleTest, AcceptsOnlyOverTheWindowWhileIdle)
{
    const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/Facture.pdf")};
    TDropRule::TState idle;
    idle.bHasCurrentTray = true;
    idle.bOverWindow = true;
    EXPECT_TRUE(TDropRule::Accepts(idle, urls));
    EXPECT_FALSE(TDropRule::Accepts(idle, {}));

    const struct
    {
        const char *Name;
        bool TDropRule::TState::*Field;
        bool bValue;
    } refusing[] = {
        {"no current tray", &TDropRule::TState::bHasCurrentTray, false},
        {"outside the window", &TDropRule::TState::bOverWindow, false},
        {"while sending", &TDropRule::TState::bSending, true},
        {"while scanning", &TDropRule::TState::bScanning, true},
        {"during another import", &TDropRule::TState::bImporting, true},
    };
    for (const auto &c : refusing) {
        TDropRule::TState state = idle;
        state.*c.Field = c.bValue;
        EXPECT_FALSE(TDropRule::Accepts(state, urls)) << c.Name;
    }
}

// Local files keep their whole path, however long (a 255-character buffer would cut it);
// folders and remote addresses are refused by name; the drop order is kept.
TEST(DropRuleTest, SplitsLocalFilesFromFoldersAndRemoteAddresses)
{
    QTemporaryDir root;
    QString deep = root.path();
    while (deep.size() < 300)
        deep += "/un dossier au nom assez long & accentué é";
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longFile = deep + "/Facture de mars.pdf";
    QFile file(longFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_GT(longFile.size(), 300);
    const QString folder = root.path() + "/Factures 2024";
    ASSERT_TRUE(QDir().mkpath(folder));

    const TDropRule::TDroppedFiles dropped = TDropRule::Split(
        {QUrl::fromLocalFile(longFile), QUrl("https://example.test/docs/Devis.pdf"),
         QUrl::fromLocalFile(folder), QUrl::fromLocalFile(root.path() + "/Absent.tif"),
         QUrl("https://example.test/")});
    EXPECT_EQ(dropped.Files, QStringList({longFile, root.path() + "/Absent.tif"}));
    EXPECT_EQ(dropped.Refused,
              QStringList({"Devis.pdf", "Factures 2024", "https://example.test/"}));
}
