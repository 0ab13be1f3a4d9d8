// Data module tables, thumbnail sizing, the browser emulation table, the REST adapter, the
// watch on the display's connection.

#include "app/acquire/DataModuleS.h"
#include "app/acquire/ThumbSizeManager.h"
#include "app/shell/LostDisplayWatch.h"
#include "app/shell/RestClientAdapters.h"
#include "app/shell/WebBrowserCompatibility.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
QStringList Column(const QAbstractItemModel *i_Model, int i_iColumn)
{
    QStringList out;
    for (int r = 0; r < i_Model->rowCount(); ++r)
        out << i_Model->index(r, i_iColumn).data().toString();
    return out;
}
} // namespace

// Firms and companies are listed by name whatever the insertion order; journals keep the
// server's order (the order of the tray buttons).
TEST(DataModule, SortedSourcesAndJournalOrder)
{
    TDMS dms;
    dms.AppendSociete("3", "zèbre SA", "F3", "");
    dms.AppendSociete("1", "Zeta", "F1", "");
    dms.AppendSociete("2", "beta", "F2", "");
    dms.AppendSociete("5", "Émile", "F5", "");
    dms.AppendSociete("6", "Alpha", "F6", "");
    // Case and accents do not decide the place of a name.
    EXPECT_EQ(Column(dms.dsSocietes, dms.CdsSocietes->FieldIndex("NOM")),
              (QStringList{"Alpha", "beta", "Émile", "zèbre SA", "Zeta"}));
    // Insertion order stays in the table itself.
    EXPECT_EQ(dms.CdsSocietes->Value(0, "FILENUMBER"), "F3");

    dms.AppendJournal("ACH", "Achats", "A");
    dms.AppendJournal("BQ", "Banque", "BS");
    dms.AppendJournal("AA", "Autre", "X");
    EXPECT_EQ(Column(dms.dsJournaux, 0), (QStringList{"ACH", "BQ", "AA"}));

    // A row added later lands at its sorted place.
    dms.AppendSociete("4", "Aardvark", "F4", "");
    EXPECT_EQ(dms.dsSocietes->index(0, 1).data().toString(), "Aardvark");
}

TEST(DataModule, RecreateEmptiesAndTellsTheViews)
{
    TDMS dms;
    dms.AppendCabinet("1", "A", "x");
    QSignalSpy reset(dms.CdsCabinets, &QAbstractItemModel::modelReset);
    dms.CdsCabinets->Recreate();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(dms.CdsCabinets->RecordCount(), 0);
    EXPECT_EQ(dms.dsCabinets->rowCount(), 0);
    // Fields are found without regard to case; short records are padded, long ones cut.
    EXPECT_EQ(dms.CdsJournaux->FieldIndex("typej"), 2);
    EXPECT_EQ(dms.CdsJournaux->FieldIndex("nope"), -1);
    dms.CdsJournaux->Append({"J1"});
    dms.CdsJournaux->Append({"J2", "N", "T", "extra"});
    EXPECT_EQ(dms.CdsJournaux->Value(0, "Nom"), "");
    EXPECT_EQ(dms.CdsJournaux->columnCount(), 3);
    EXPECT_EQ(dms.CdsJournaux->Locate("Id", "J2"), 1);
    EXPECT_EQ(dms.CdsJournaux->Value(5, "Id"), "");
    EXPECT_EQ(dms.CdsCabinets->headerData(1, Qt::Horizontal).toString(), "NOM");
}

// The two thumbnail managers of the main window with their limits.
TEST(ThumbSize, ClampingAndA4Width)
{
    TThumbSizeManager tray(61, 244, 488);
    EXPECT_EQ(tray.CurrentHeight(), 244);
    EXPECT_EQ(tray.CurrentWidth(), 176);
    EXPECT_EQ(tray.MinWidth(), 44);
    EXPECT_EQ(tray.MaxWidth(), 353);
    const struct
    {
        int in, h, w;
    } cases[] = {{1000, 488, 353}, {10, 61, 44}, {380, 380, 275}, {61, 61, 44}, {488, 488, 353}};
    for (const auto &c : cases) {
        tray.ComputeWidthFor(c.in);
        EXPECT_EQ(tray.CurrentHeight(), c.h) << c.in;
        EXPECT_EQ(tray.CurrentWidth(), c.w) << c.in;
    }
    TThumbSizeManager doc(61, 244, 976);
    doc.ComputeWidthFor(5000);
    EXPECT_EQ(doc.CurrentWidth(), 706);
}

TEST(BrowserCompatibility, ModeTableWritesNothing)
{
    EXPECT_EQ(TWebBrowserCompatibility::EmulationValue(TIEMode::iemIE7), 7000);
    EXPECT_EQ(TWebBrowserCompatibility::EmulationValue(TIEMode::iemIE8), 8888);
    EXPECT_EQ(TWebBrowserCompatibility::EmulationValue(TIEMode::iemIE9), 9999);
    EXPECT_EQ(TWebBrowserCompatibility::EmulationValue(TIEMode::iemIE10), 10001);
    EXPECT_EQ(TWebBrowserCompatibility::EmbeddedWBMode(true, TIEMode::iemUnknown, ""), 0);
    EXPECT_FALSE(TWebBrowserCompatibility::SetEmbeddedWBMode(TIEMode::iemUnknown));
    EXPECT_TRUE(TWebBrowserCompatibility::SetEmbeddedWBMode(TIEMode::iemIE10));
}

// Windows that outlive the REST clients at shut-down get failures, never a dangling client.
TEST(RestAdapter, WithoutClientsEveryRequestFails)
{
    TRestClientAdapter adapter(nullptr, nullptr, nullptr);
    TLoginUserFacts user;
    QList<TLoginFirm> firms;
    bool bAccess = true;
    QList<TrayJournal> journals;
    EXPECT_FALSE(adapter.Ping());
    EXPECT_FALSE(adapter.GetUserInfo(user));
    EXPECT_FALSE(adapter.GetAccountingFirms(firms, {}, {}, {}));
    EXPECT_FALSE(adapter.GetJournals("1", journals));
    EXPECT_FALSE(adapter.GetUserAccessModule(bAccess));
    EXPECT_FALSE(bAccess);
    EXPECT_EQ(adapter.LastResponseCode(), -1);
    EXPECT_TRUE(adapter.LastRESTErrorStr().isEmpty());
    adapter.SetToken("k", "v");
}

namespace {
QStringList gPassedOn;
void RecordingHandler(QtMsgType, const QMessageLogContext &, const QString &i_Text)
{
    gPassedOn << i_Text;
}
} // namespace

// Catches the display's loss not noticed (Qt then calls exit() with no logout), an ending run
// twice, exit() reached after the ending, or other messages swallowed.
TEST(LostDisplayWatch, EndsInOrderOnceAndPassesMessagesOn)
{
    gPassedOn.clear();
    const QtMessageHandler saved = qInstallMessageHandler(RecordingHandler);
    int endings = 0;
    QList<int> exits;
    {
        const TLostDisplayWatch watch([&endings]() { ++endings; },
                                      [&exits](int i_iCode) { exits << i_iCode; });
        qWarning("Some other warning");
        EXPECT_EQ(endings, 0);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(exits, QList<int>{1});
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(endings, 1);
    }
    qWarning("After the watch");
    EXPECT_EQ(gPassedOn.size(), 4);
    EXPECT_EQ(gPassedOn.value(0), "Some other warning");
    EXPECT_EQ(gPassedOn.value(3), "After the watch");
    qInstallMessageHandler(saved);
}
