#pragma once

// The main window end to end, after the login: the real REST clients against the stand-in
// platform, the login's own steps from a captured token (ping, profile, firms), then the
// window on a real display (Xvfb, started by XvfbDisplay.cpp before the QApplication). The
// fixture the end-to-end cases of the window share.

#include "StandinServer.h"

#include "app/acquire/DataModuleS.h"
#include "app/shell/RestClientAdapters.h"
#include "app/shell/gui/F_Acquire.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/F_Skin.h"
#include "scanning/ConfigNumerisation.h"
#include "scanning/ScanEngine.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct TAcquireModel;

class MainWindowEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window as the program block makes it, over this case's clients and folders (a
    // case may make it again, the earlier one gone).
    void CreateWindow();
    // The login's steps from the success page on, then the main window shown.
    void LogInAndShow(const std::string &i_Email);
    // Requests the stand-in received whose method is i_Method and whose target holds i_PathPart.
    int RequestCount(const std::string &i_Method, const std::string &i_PathPart) const;
    // The stand-in answers the requests of i_Method whose target matches i_Pattern i_Delay_ms late.
    void SlowDown(const char *i_Method, const char *i_Pattern, int i_Delay_ms);
    // The folder of a company's trays.
    QString Documents(const QString &firm, const QString &company) const;

    QTemporaryDir m_Dir;
    std::unique_ptr<standin::TStandinServer> m_Standin;
    TEnvironmentManager m_Env;
    std::unique_ptr<TFrmREST> m_Rest;
    std::unique_ptr<TFrmREST> m_RestGED;
    std::shared_ptr<TRestClientAdapter> m_Server;
    std::unique_ptr<TDMS> m_Dms;
    TQynRecordingNotifier m_Notices;
    // The window's own notices (in the window: Xvfb has no system tray) instead of m_Notices,
    // for windows made afterwards.
    bool m_bWindowNotices = false;
    std::shared_ptr<TQynRecordingDialog> m_Dialogs = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialogs};
    std::unique_ptr<TScanEngine> m_ScanEngine;
    TSConfigNumerisation m_ScanConfig;
    QString m_TestPicture = QStringLiteral("Grid");
    QString m_ReadReturn; // the test device's injected status, when set
    QList<QPair<QString, QString>> m_ExtraOptions;
    std::optional<scanner::FeederPaper> m_FeederSensor; // none: the device's own
    std::function<int(QWidget *)> m_ShowConfiguration;  // the gear button's window
    std::unique_ptr<TFrmSkin> m_Skin;
    std::unique_ptr<TFrmAcquire> m_Frm;
    int m_Restarts = 0;
};

// A PDF of i_iPages A4 pages, each a grey rectangle and a black square (Ghostscript): a page
// whose black-and-white rendering depends on the threshold.
void WriteGreyPdf(const QString &i_StrFile, int i_iPages);

// Imports i_StrFile into the journal tray folder i_StrTray as a dropped file is: one document.
void ImportIntoTray(TAcquireModel &i_Model, TQynNotifier *i_Notices, const QString &i_StrFile,
                    const QString &i_StrTray);

// Presses at i_From on i_Source (the tree's or a thumbnail view's viewport) and moves a little,
// then past the drag distance, as a user would. A drag that starts runs its own loop; from inside
// it the drop goes to i_Target at i_At as drag events (QTest cannot move a real X drag within the
// process), then the drag is ended. True when a drag of i_Tree's selection started and i_Target
// took it.
bool DragTreeSelection(const QTreeWidget *i_Tree, QWidget *i_Source, QPoint i_From,
                       QWidget *i_Target, QPoint i_At);

// The document node of i_Tree named i_Name; nullptr when there is none.
QTreeWidgetItem *NodeNamed(const QTreeWidget *i_Tree, const QString &i_Name);
// A click of the X pointer (tests/support/XInput.h) on i_Node of i_Tree, with the X keys i_Keys
// held ("ctrl").
void XClickNode(QTreeWidget *i_Tree, QTreeWidgetItem *i_Node, const QStringList &i_Keys = {});
