/*
 * Tests TFrmServerResponse, an error dialog. Its second constructor argument chooses the Abort,
 * Retry and Ignore buttons (true) or a single Close button (false). SetMessage takes a label text
 * and an optional reply body. A JSON body is drawn as a tree inside GrpJSON at the window's
 * OriginalHeight; any other body hides that group and shortens the window. The copy action puts
 * the label and the raw reply on the clipboard.
 */
#include "server/gui/F_ServerResponse.h"
#include "GuiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

// QTreeWidgetItemIterator walks the tree in pre-order, each item before its children. The list
// therefore reads as the tree flattened, for example "{2}", then "error {2}", then its children,
// then "ids [2]".
QStringList TreeTexts(QTreeWidget *i_Tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(i_Tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

} // namespace

TEST(F_ServerResponseTest, RetryModeReturnsAbortRetryIgnore)
{
    TFrmServerResponse window(nullptr, true);
    EXPECT_FALSE(window.btAbort()->isHidden());
    EXPECT_FALSE(window.btIgnore()->isHidden());
    EXPECT_TRUE(window.btClose()->isHidden());
    // Abort gives 3, Retry 4 and Ignore 5, whereas Ok gives 1 and a close gives 2.
    const std::pair<QPushButton *, int> presses[] = {
        {window.btAbort(), 3}, {window.btRetry(), 4}, {window.btIgnore(), 5}};
    for (const auto &[button, code] : presses) {
        // SetMessage is called again before each ShowModal, so every pass starts from a freshly
        // filled window.
        window.SetMessage("Échec", nullptr);
        OnNextModal([button](QWidget *) { button->click(); });
        EXPECT_EQ(window.ShowModal(), code);
    }
    window.SetMessage("Échec", nullptr);
    OnNextModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(window.ShowModal(), 2);
}

TEST(F_ServerResponseTest, CloseModeReturnsOk)
{
    TFrmServerResponse window(nullptr, false);
    EXPECT_TRUE(window.btRetry()->isHidden());
    EXPECT_FALSE(window.btClose()->isHidden());
    window.SetMessage("Erreur", nullptr);
    OnNextModal([&window](QWidget *) { window.btClose()->click(); });
    EXPECT_EQ(window.ShowModal(), 1);
}

TEST(F_ServerResponseTest, JsonReplyBecomesATreeAndCopyKeepsTheRawText)
{
    TFrmServerResponse window(nullptr, true);
    const QByteArray reply = R"({"error":{"code":422,"message":"Journal clos"},"ids":[7,8]})";
    window.SetMessage("L'envoi a échoué.", &reply);
    EXPECT_FALSE(window.GrpJSON()->isHidden());
    EXPECT_EQ(window.height(), window.OriginalHeight());
    // An object shows its member count in braces, an array its length in brackets, and a leaf
    // shows "key : value". Array elements are keyed by their index.
    EXPECT_EQ(TreeTexts(window.JSONTreeDetail()),
              QStringList({"{2}", "error {2}", "code : 422", "message : Journal clos", "ids [2]",
                           "0 : 7", "1 : 8"}));
    // The clipboard holds the raw reply, not the tree's text, after the label, separated by CRLF.
    window.ippmCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString("Libellé : L'envoi a échoué.\r\nDétail : ") + QString::fromUtf8(reply));

    // Shown again with another reply: nothing of the first one stays.
    const QByteArray second = R"({"status":"down"})";
    // Showing a second reply rebuilds the tree from scratch and replaces the label.
    window.SetMessage("Second", &second);
    EXPECT_EQ(TreeTexts(window.JSONTreeDetail()), QStringList({"{1}", "status : down"}));
    EXPECT_EQ(window.lblText()->text(), "Second");
}

TEST(F_ServerResponseTest, NonJsonOrEmptyReplyHidesTheTreeAndShrinks)
{
    TFrmServerResponse window(nullptr, false);
    const QByteArray html = "<html><body>502 Bad Gateway</body></html>";
    const QByteArray empty;
    // HTML, an empty body and a null pointer all take the same path: no tree, and a window shorter
    // than its original height.
    for (const QByteArray *reply : {&html, &empty, static_cast<const QByteArray *>(nullptr)}) {
        window.SetMessage("Le serveur ne répond pas.", reply);
        EXPECT_TRUE(window.GrpJSON()->isHidden());
        EXPECT_EQ(window.JSONTreeDetail()->topLevelItemCount(), 0);
        EXPECT_LT(window.height(), window.OriginalHeight());
    }
    window.SetMessage("Le serveur ne répond pas.", &html);
    // Even with the tree hidden, the copy text still carries the raw non-JSON reply.
    EXPECT_TRUE(window.CopyText().endsWith("Détail : " + QString::fromUtf8(html)));
}
