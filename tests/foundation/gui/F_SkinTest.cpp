/*
 * Builds the skin, either from the program folder or from a temporary copy whose data file or
 * pictures a test has changed. It then checks what the skin's Assign methods copy onto real
 * widgets: colours, bevels, fonts, glyphs, captions, sizes and positions. Dialog and trace
 * captures, created before the skin, record the errors it reports while loading or assigning.
 * Several tests pass because widgets parented to a local panel or widget are deleted with it.
 */
#include "foundation/gui/F_Skin.h"
#include "GuiTestSupport.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A copy of the program folder's skin files that a test may change.
class SkinFolder
{
public:
    // Copies the top-level .png files and every file of skin/ into the temporary folder, so a test
    // can edit or delete them without touching the installed skin.
    SkinFolder()
    {
        const QDir bin(QCoreApplication::applicationDirPath());
        QDir().mkpath(m_Dir.filePath("skin"));
        for (const QString &name : bin.entryList({"*.png"}, QDir::Files))
            QFile::copy(bin.filePath(name), m_Dir.filePath(name));
        const QDir skin(bin.filePath("skin"));
        for (const QString &name : skin.entryList(QDir::Files))
            QFile::copy(skin.filePath(name), m_Dir.filePath("skin/" + name));
    }
    // The trailing slash lets the path be used directly as the skin's folder prefix.
    QString Path() const { return m_Dir.path() + '/'; }
    void Remove(const QString &i_Name) { QFile::remove(m_Dir.filePath(i_Name)); }
    // The ASSERTs fail the test if the data file cannot be read or written, or if the exact text
    // is absent, so a reformatted skin.json cannot silently leave the skin unchanged. Only the
    // first occurrence matters to the callers, but every occurrence is replaced.
    void ReplaceInSkinData(const QString &i_From, const QString &i_To)
    {
        QFile file(m_Dir.filePath("skin/skin.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        ASSERT_TRUE(text.contains(i_From));
        text.replace(i_From, i_To);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

private:
    QTemporaryDir m_Dir;
};

} // namespace

TEST(F_SkinTest, ProgramFolderSkinLoadsTemplatesAndPictures)
{
    TDialogCapture dialogs;
    TFrmSkin skin;
    // Loading the installed skin must raise no dialog, which means every logo file was found.
    EXPECT_TRUE(skin.IsSkinDataLoaded());
    EXPECT_TRUE(dialogs.Recorder().Requests().isEmpty()); // every logo is there
    EXPECT_FALSE(skin.GetFileExtensionPicture(0).isNull());
    // Extension pictures exist for indexes 0 to 25. Index 25 is 310 by 440, and 26 or -1 gives a
    // null picture rather than an error.
    EXPECT_EQ(skin.GetFileExtensionPicture(25).size(), QSize(310, 440));
    EXPECT_TRUE(skin.GetFileExtensionPicture(26).isNull());
    EXPECT_TRUE(skin.GetFileExtensionPicture(-1).isNull());
    EXPECT_FALSE(skin.ImageTemplate("ImgLoginLogo")->Picture().isNull());
    EXPECT_EQ(skin.GetActiveSelectionColor(), QColor("#E6E6E6"));
    EXPECT_EQ(skin.GetBookContainerBorderColor(), QColor("#C0C0C0"));
    // The layout's placeholders take the top band's colour.
    const TQynDegrade top = skin.PanelTemplate("MainPanTop")->Degrade();
    for (const char *name : {"MainPanLogo", "MainPanAdjustScan", "panColoredDialogTop"})
        EXPECT_EQ(skin.PanelTemplate(name)->Degrade(), top) << name;
}

// The look comes from the data file, not from the code.
TEST(F_SkinTest, ColoursComeFromTheSkinData)
{
    SkinFolder folder;
    // The search strings match the data file's own spacing; if that spacing changes, the ASSERT
    // inside the helper catches it.
    folder.ReplaceInSkinData("\"BtModalOk\": {\"color\": \"#000000\"",
                             "\"BtModalOk\": {\"color\": \"#123456\"");
    folder.ReplaceInSkinData("\"PanDialogContent\": {\"color\": \"#808080\"",
                             "\"PanDialogContent\": {\"color\": \"#654321\"");
    TFrmSkin skin(nullptr, folder.Path());
    TQynCyFlatButton ok;
    skin.AssignModalBtOk(&ok);
    EXPECT_EQ(ok.Degrade().FromColor, QColor("#123456"));
    TQynCyPanel content;
    skin.AssignModalPanelContent(&content);
    EXPECT_EQ(content.Degrade().FromColor, QColor("#654321"));
}

TEST(F_SkinTest, PanelStyleReplacesBevels)
{
    TFrmSkin skin;
    TQynCyPanel panel;
    for (int i = 0; i < 3; ++i)
        panel.AddBevel(TQynBevel());
    // Assigning replaces the panel's three existing bevels with the template's single one instead
    // of adding to them.
    skin.AssignInputCyPanel(&panel);
    EXPECT_EQ(panel.Bevels(), skin.PanelTemplate("LoginPanInput")->Bevels());
    EXPECT_EQ(panel.Bevels().size(), 1);
    skin.AssignMainPanAll(nullptr); // a null destination is left alone
}

TEST(F_SkinTest, TrayButtonsTakeTheirTemplates)
{
    TFrmSkin skin;
    TQynCyPanel container;
    auto *trash = new TQynCyFlatGriddedButton(&container);
    trash->setText("x");
    // The trash button loses its caption and keeps only a tooltip.
    skin.AssignBtTrash(trash);
    EXPECT_TRUE(trash->text().isEmpty());
    EXPECT_EQ(trash->toolTip(), "Corbeille");
    const auto emptyList = trash->ImageListGlyphLeft().ImageList;
    // A counter of 1 must make the next assignment pick a different image list than the one used
    // when empty, so AssignBtTrash has to be called again after the counter changes.
    trash->SetCounter(1);
    skin.AssignBtTrash(trash);
    EXPECT_NE(trash->ImageListGlyphLeft().ImageList, emptyList);
    EXPECT_NE(trash->ImageListGlyphLeft().ImageList, nullptr);

    auto *ged = new TQynCyFlatGriddedButton(&container);
    skin.AssignBtBannetteGED(ged);
    EXPECT_EQ(ged->text(), "Documents");
    EXPECT_EQ(ged->toolTip(), "Documents");
    // The container is painted: its colour and a bottom line.
    EXPECT_EQ(container.Degrade().FromColor, skin.GetBookContainerBackgroundColor());
    ASSERT_EQ(container.Bevels().size(), 1);
    EXPECT_TRUE(container.Bevels()[0].DrawBottom);
    EXPECT_FALSE(container.Bevels()[0].DrawTop);
    EXPECT_EQ(container.Bevels()[0].ShadowColor, skin.GetBookContainerBorderColor());
}

// The selected trash button is filled with its selection colour (white): its bin must still
// show, with or without the pointer over it, empty or not.
TEST(F_SkinTest, SelectedTrashShowsItsBin)
{
    TFrmSkin skin;
    TQynCyPanel container;
    auto *trash = new TQynCyFlatGriddedButton(&container);
    trash->setFixedSize(56, 46);
    trash->SetShowSubCaption(false);
    trash->SetGroupIndex(1);
    // Both an empty and a non-empty trash are tried, each pressed down and then hovered through a
    // directly sent enter event.
    for (const int count : {0, 3}) {
        trash->SetCounter(count);
        skin.AssignBtTrash(trash);
        trash->SetDown(true);
        for (const bool hovered : {false, true}) {
            if (hovered) {
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QCoreApplication::sendEvent(trash, &enter);
            }
            const QImage image = trash->grab().toImage();
            // The pixel 3 rows from the top in the middle column is taken as the fill colour.
            // Anything drawn inside a 4-pixel inset that differs from it counts as the bin, and
            // more than 20 such pixels show that the bin is visible.
            const QColor background = image.pixelColor(image.width() / 2, 3);
            int differing = 0;
            for (int y = 4; y < image.height() - 4; ++y)
                for (int x = 4; x < image.width() - 4; ++x)
                    differing += image.pixelColor(x, y) != background;
            EXPECT_GT(differing, 20) << "count " << count << (hovered ? ", hovered" : "");
        }
    }
}

TEST(F_SkinTest, TrayButtonOutsideAPanelIsTracedAndIgnored)
{
    TTraceCapture trace;
    TFrmSkin skin;
    QWidget plain;
    auto *button = new TQynCyFlatGriddedButton(&plain);
    // The button's parent is a plain widget rather than a panel, so the skin writes exactly one
    // trace line and carries on. The button still ends up with selection colour #D6E0EE.
    skin.AssignBtBannette(button);
    const QStringList lines = trace.Messages();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("!!! tray button not painted EXC")) << lines[0].toStdString();
    EXPECT_EQ(button->ColorSelected(), QColor("#D6E0EE"));
}

// A missing logo is reported and leaves only itself empty.
TEST(F_SkinTest, MissingLogoLeavesOthersLoaded)
{
    SkinFolder folder;
    // Only the main logo is removed. The other logos must still load, and a single error dialog
    // must name the missing file.
    folder.Remove("MainLogo.png");
    TDialogCapture dialogs;
    TFrmSkin skin(nullptr, folder.Path());
    EXPECT_FALSE(skin.ImageTemplate("ImgLoginLogo")->Picture().isNull());
    EXPECT_TRUE(skin.ImageTemplate("ImgMainLogo")->Picture().isNull());
    EXPECT_FALSE(skin.ImageTemplate("ImgUpdateLogo")->Picture().isNull());
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(dialogs.Recorder().Requests()[0].Message.contains("MainLogo.png"));
}

TEST(F_SkinTest, LoginImageIsCentredInItsParent)
{
    TFrmSkin skin;
    QWidget parent;
    parent.resize(400, 100);
    auto *image = new TQynImage(&parent);
    skin.AssignLoginImage(image);
    EXPECT_EQ(image->size(), QSize(199, 50));
    // The image takes its 199 by 50 size from the template and is centred in the 400 by 100
    // parent: x is (400 - 199) / 2 = 100 in integer division, and y is (100 - 50) / 2 = 25.
    EXPECT_EQ(image->pos(), QPoint((400 - 199) / 2, 25));
    QLabel title;
    skin.AssignLabelTitle(&title);
    EXPECT_EQ(title.font().pixelSize(), 16);
    EXPECT_TRUE(title.font().bold());
}

// Every font of the skin table, as a control styled from its template draws it: the pixel
// size and weight the table gives (a wrong unit or size in the skin data, or a copy that loses
// it, shows here).
TEST(F_SkinTest, EveryTemplateFontAsTheTableGivesIt)
{
    TFrmSkin skin;
    ASSERT_TRUE(skin.IsSkinDataLoaded());
    const struct
    {
        const char *name;
        const QWidget *templ;
        int px;
        bool bold;
    } fonts[] = {
        {"MainPanAll", skin.PanelTemplate("MainPanAll"), 12, false},
        {"MainPanViewAction", skin.PanelTemplate("MainPanViewAction"), 11, false},
        {"PanReadOnlyDoc", skin.PanelTemplate("PanReadOnlyDoc"), 12, false},
        {"LoginPanInput", skin.PanelTemplate("LoginPanInput"), 13, false},
        {"PanDialogTop", skin.PanelTemplate("PanDialogTop"), 12, true},
        {"PanDialogContent", skin.PanelTemplate("PanDialogContent"), 11, false},
        {"panColoredDialogTop", skin.PanelTemplate("panColoredDialogTop"), 13, true},
        {"PanColoredDialogContent", skin.PanelTemplate("PanColoredDialogContent"), 12, true},
        {"lblGeneric", skin.GetActiveLabelGeneric(), 12, false},
        {"lblDiscrete", skin.GetActiveLabelDiscrete(), 11, false},
        {"lblTitle", skin.GetActiveLabelTitle(), 16, true},
        {"tbInput", skin.GetActiveInputGeneric(), 13, false},
        {"BtConnecter", skin.ButtonTemplate("BtConnecter"), 12, true},
        {"btShowPassword", skin.ButtonTemplate("btShowPassword"), 11, false},
        {"BtSelectDossier", skin.ButtonTemplate("BtSelectDossier"), 12, true},
        {"BtUser", skin.ButtonTemplate("BtUser"), 12, true},
        {"btScanner", skin.ButtonTemplate("btScanner"), 12, true},
        {"btGEDApplyToMetadatas", skin.ButtonTemplate("btGEDApplyToMetadatas"), 12, true},
        {"BtGED_RAZType", skin.ButtonTemplate("BtGED_RAZType"), 12, true},
        {"btOnlineStore", skin.ButtonTemplate("btOnlineStore"), 12, true},
        {"BtDiscretClose", skin.ButtonTemplate("BtDiscretClose"), 11, false},
        {"BtClose", skin.ButtonTemplate("BtClose"), 12, false},
        {"BtModalOk", skin.ButtonTemplate("BtModalOk"), 12, true},
        {"BtModalCancel", skin.ButtonTemplate("BtModalCancel"), 12, false},
    };
    for (const auto &f : fonts) {
        ASSERT_NE(f.templ, nullptr) << f.name;
        // QFontInfo reports the font as resolved for drawing, so a size given in points or in the
        // wrong unit shows up as a different pixel size.
        const QFontInfo drawn(f.templ->font());
        EXPECT_EQ(drawn.pixelSize(), f.px) << f.name;
        EXPECT_EQ(drawn.bold(), f.bold) << f.name;
    }

    // The copies keep them: the tree, a generic label, an input field.
    QTreeWidget tree;
    // The Assign methods must carry these fonts over to ordinary Qt widgets, not only to the
    // templates.
    skin.AssignTreeViewDoc(&tree);
    EXPECT_EQ(QFontInfo(tree.font()).pixelSize(), 12);
    QLabel label;
    skin.AssignLabelTitle(&label);
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 16);
    QLineEdit edit;
    skin.AssignInputEdit(&edit);
    EXPECT_EQ(QFontInfo(edit.font()).pixelSize(), 13);
    // Tray buttons: captions 13 px, sub-captions 11 px.
    for (const char *name : {"ATraiter", "Bannette", "BannetteGED"}) {
        // Each tray template must exist; the ASSERT stops the test before a null pointer is used.
        const TQynCyFlatGriddedButton *tray = skin.TrayButtonTemplate(name);
        ASSERT_NE(tray, nullptr) << name;
        EXPECT_EQ(QFontInfo(tray->font()).pixelSize(), 13) << name;
        EXPECT_EQ(QFontInfo(tray->SubCaptionFont()).pixelSize(), 11) << name;
    }
}
