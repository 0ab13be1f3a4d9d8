#pragma once

// The skin window: never shown, it holds one template control for each styled element of the
// other windows. Its look (colours, gradients, bevels, fonts, glyph pictures, logos, file-type
// pictures) is read from data files in the program folder: "skin/skin.json" with the pictures it
// names, "LoginLogo.png", "MainLogo.png", "UpdateLogo.png" and "ImgFileExt_00.png" to
// "ImgFileExt_25.png". Windows copy a template's style onto their own controls through the
// Assign* operations, or read a colour, a picture or a template through the Get* ones. Every
// operation leaves a null destination alone.

#include "foundation/gui/QynCyPanel.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class TQynCyFlatButton;
class TQynCyFlatGriddedButton;
class TQynCyProgressionPanel;
class TQynImage;
class TQynImageList;

class TFrmSkin : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FileTypePictureCount = 26;

    // i_StrProgramFolder: where the skin files are looked for (default: the program folder).
    explicit TFrmSkin(QWidget *i_Parent = nullptr, const QString &i_StrProgramFolder = QString());
    ~TFrmSkin() override;

    // False when "skin/skin.json" could not be read (the templates then keep neutral looks).
    bool IsSkinDataLoaded() const { return m_bDataLoaded; }
    QString ProgramFolder() const { return m_StrProgramFolder; }

    // 1. Logos.
    void AssignLoginImage(TQynImage *i_LoginImage) const;
    void AssignMainImage(TQynImage *i_MainImage) const;
    void AssignUpdateImage(TQynImage *i_UpdateImage) const;

    // 2. Panel styles.
    void AssignMainPanAll(TQynCyPanel *i_Destination) const;
    void AssignMainPanClient(TQynCyPanel *i_Destination) const;
    void AssignMainPanTop(TQynCyPanel *i_Super, TQynCyPanel *i_Logo,
                          TQynCyPanel *i_AdjustScan) const;
    void AssignMainPanBooks(TQynCyPanel *i_Destination) const;
    void AssignMainPanViews(TQynCyPanel *i_View, TQynCyPanel *i_Image, TQynCyPanel *i_GEDMetadata,
                            TQynCyPanel *i_ViewAction) const;
    void AssignModalPanelTop(TQynCyPanel *PanDestination) const;
    void AssignModalPanelContent(TQynCyPanel *PanDestination) const;
    void AssignModalPanelBottom(TQynCyPanel *PanDestination) const;
    void AssignColoredModalPanels(TQynCyPanel *i_Top, TQynCyPanel *i_Content,
                                  TQynCyPanel *i_Bottom) const;
    void AssignInputCyPanel(TQynCyPanel *i_input) const;
    void AssignLoginPanels(TQynCyPanel *i_Top, TQynCyPanel *i_Content, TQynCyPanel *i_Inputs) const;
    void AssignLogginInputs(TQynCyPanel *i_Login, TQynCyPanel *i_Password) const;

    // 3. Flat buttons.
    void AssignBtClose(TQynCyFlatButton *BtDestination) const;
    void AssignBtDiscretClose(TQynCyFlatButton *BtDestination) const;
    void AssignBtGEDRAZType(TQynCyFlatButton *BtDestination) const;
    void AssignBtGEDApplyToMetadatas(TQynCyFlatButton *BtDestination) const;
    void AssignBtOnlineStore(TQynCyFlatButton *BtDestination) const;
    void AssignModalBtOk(TQynCyFlatButton *BtDestination) const;
    void AssignModalBtCancel(TQynCyFlatButton *BtDestination) const;
    void AssignModalButtons(TQynCyFlatButton *i_Ok, TQynCyFlatButton *i_Cancel) const;
    void AssignBtShowPassword(TQynCyFlatButton *i_ShowPassword) const;
    void AssignLoginButtons(TQynCyFlatButton *i_ShowPassword, TQynCyFlatButton *i_Ok,
                            TQynCyFlatButton *i_Cancel, TQynCyFlatButton *i_ConfigProxy) const;
    void AssignMainPanTopButtons(TQynCyFlatButton *i_SelAccounting, TQynCyFlatButton *i_SelCompany,
                                 TQynCyFlatButton *i_User, TQynCyFlatButton *i_Scan,
                                 TQynCyFlatButton *i_Send, TQynCyFlatButton *i_Config,
                                 TQynCyFlatButton *i_OnlineHelp) const;
    void AssignMainViewActionButtons(TQynCyFlatButton *i_RotateLeft,
                                     TQynCyFlatButton *i_RotateRight,
                                     TQynCyFlatButton *i_ImageProcessing) const;

    // 4. Tray buttons.
    void AssignBtATraiter(TQynCyFlatGriddedButton *BtDestination) const;
    void AssignBtBannette(TQynCyFlatGriddedButton *BtDestination) const;
    void AssignBtBannetteGED(TQynCyFlatGriddedButton *BtDestination) const;
    void AssignBtTrash(TQynCyFlatGriddedButton *BtDestination) const;
    void AssignMainBooksButtons(TQynCyFlatGriddedButton *i_WIP, TQynCyFlatGriddedButton *i_Book,
                                TQynCyFlatGriddedButton *i_GED,
                                TQynCyFlatGriddedButton *i_Trash) const;

    // 5. Labels (font and colour).
    void AssignLabelGeneric(QLabel *lblDestination) const;
    void AssignLabelDiscrete(QLabel *lblDestination) const;
    void AssignLabelTitle(QLabel *lblDestination) const;

    // 6. Composite styles.
    void AssignContextualHelp(TQynCyPanel *i_PanContainer, TQynImage *i_ImgHelp,
                              QPlainTextEdit *i_MemoHelp) const;
    void AssignReadOnlyDocPanel(TQynCyPanel *i_PanContainer, TQynImage *i_Image) const;
    void AssignTreeViewDoc(QTreeWidget *i_TreeView) const;
    // The page view's and the multi-image views' backgrounds (any widget showing pages).
    void AssignImageEnComponents(QWidget *i_ViewPage, QWidget *i_ViewDocument,
                                 QWidget *i_ViewThumbnail) const;
    void AssignProgressionPanel(TQynCyProgressionPanel *i_ProgPanel) const;
    // The framed input field's font and colours onto an edit (login, proxy, main window).
    void AssignInputEdit(QLineEdit *i_Edit) const;

    // 7. Getters.
    QPixmap GetActiveBackgroundBig() const;
    QPixmap GetActiveLogoSmall() const;
    QPixmap GetActiveImgContraste() const;
    QPixmap GetActiveImgLuminosite() const;
    QPixmap GetImageProcessing_Contrast() const;
    QLabel *GetActiveLabelGeneric() const;
    QLabel *GetActiveLabelDiscrete() const;
    QLabel *GetActiveLabelTitle() const;
    QLineEdit *GetActiveInputGeneric() const;
    QColor GetActiveSelectionColor() const;
    QColor GetBookContainerBackgroundColor() const;
    QColor GetBookContainerBorderColor() const;
    QColor GetImageViewBackgroundColor() const;
    // The file-type picture at Index, or a null pixmap outside 0..25.
    QPixmap GetFileExtensionPicture(int Index) const;
    // The document tree's node picture at Index: 0 document, 1 page, 2 selected document,
    // 3 selected page; a null pixmap outside 0..3.
    QPixmap GetTreeViewDocImage(int Index) const;
    // A named glyph picture of the skin (for buttons created in code); null when unknown.
    QPixmap GetGlyph(const QString &i_StrName) const;

    // Templates by name (tests and windows needing a detail); nullptr when unknown.
    TQynCyPanel *PanelTemplate(const QString &i_StrName) const;
    TQynCyFlatButton *ButtonTemplate(const QString &i_StrName) const;
    TQynCyFlatGriddedButton *TrayButtonTemplate(const QString &i_StrName) const;
    TQynImage *ImageTemplate(const QString &i_StrName) const;

    // The panel-style copy: parent-background switch, gradient, bevels, border and font.
    static void AssignPanelStyle(const TQynCyPanel *i_Source, TQynCyPanel *i_Destination);
    // Paints the container panel of a tray button; a parent that is not a panel is traced
    // and ignored.
    static void AssignBookContainer(TQynCyFlatGriddedButton *i_Button, const QColor &i_Color,
                                    int i_iSides, const QColor &i_LineColor);
    // Centres an image in its parent (negative offsets when it is larger).
    static void CenterImageInParent(QWidget *i_Image);

private:
    void LoadSkinData();
    void LoadFileTypePictures();
    void LoadLogos();
    void CopyLabelFont(const QLabel *i_Source, QLabel *i_Destination) const;
    void CopyImage(const TQynImage *i_Source, TQynImage *i_Destination, bool i_bSize) const;
    // Copies the look of the named button template (nothing for a null destination).
    void AssignButton(const QString &i_StrTemplate, TQynCyFlatButton *i_Destination) const;
    void AssignTray(const QString &i_StrTemplate, TQynCyFlatGriddedButton *i_Destination) const;
    QPixmap Picture(const QString &i_StrRelativePath) const;

    QString m_StrProgramFolder;
    bool m_bDataLoaded = false;
    QHash<QString, TQynCyPanel *> m_Panels;
    QHash<QString, TQynCyFlatButton *> m_Buttons;
    QHash<QString, TQynCyFlatGriddedButton *> m_TrayButtons;
    QHash<QString, TQynImage *> m_Images;
    QHash<QString, QLabel *> m_Labels;
    QHash<QString, QPixmap> m_Glyphs;
    QHash<QString, std::shared_ptr<TQynImageList>> m_ImageLists;
    QLineEdit *m_tbInput = nullptr;
    QTreeWidget *m_TreeViewDoc = nullptr;
    QPlainTextEdit *m_mmHelp = nullptr;
    QColor m_ShapeSelectBrush;
    QColor m_ShapeCntBannetteBrush;
    QColor m_ShapeCntBannettePen;
    QList<QPixmap> m_FileImgList;
};
