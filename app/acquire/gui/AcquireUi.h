#pragma once

// The main window's controls, laid out once, named as the window's flows know them, in one
// struct per region: the top bar (logo, company and firm choosers, scan and send commands,
// brightness and contrast, help, user), the tray column, the document area (tree with its
// context menu, the views and their bottom bar), the metadata panels with the type-or-folder
// chooser, the selection popup and the progress panels. Each controller is given the regions
// it works on, not the whole window. Controllers fill these controls (the tray controller
// adds the journal buttons, the scan controller the Cancel button of a running scan); none
// re-lays the window.

#include "app/acquire/TreeSelectionRules.h"

#include <QPointer>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QScrollArea;
class QSlider;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTreeView;
class QTreeWidget;
class QWidget;
class QDateTimeEdit;
class QCheckBox;
class QComboBox;
class QSystemTrayIcon;
class TQynCyPanel;
class TQynCyFlatButton;
class TQynCyFlatGriddedButton;
class TQynCyProgressionPanel;
class TQynImage;
class TQynImageView;

struct TTopBarUi
{
    TQynCyPanel *PanTop = nullptr;
    TQynCyPanel *PanLogo = nullptr;
    TQynImage *ImgLogo = nullptr;
    TQynCyFlatButton *BtSelectDossier = nullptr;
    TQynCyFlatButton *BtConfig = nullptr;
    TQynCyFlatButton *BtNumeriser = nullptr;
    TQynCyFlatButton *BtEnvoyer = nullptr;
    TQynCyPanel *PanAdjustScan = nullptr;
    TQynImage *ImgLuminosite = nullptr;
    TQynImage *ImgContraste = nullptr;
    QSlider *TrackBBright = nullptr;
    QSlider *TrackBContrast = nullptr;
    TQynCyFlatButton *btOnlineHelp = nullptr;
    TQynCyFlatButton *BtConnectedUser = nullptr;
    TQynCyFlatButton *BtSelectCabinet = nullptr;
};

struct TTrayColumnUi
{
    TQynCyPanel *PanJournaux = nullptr;
    TQynCyPanel *PanBanATraiter = nullptr;
    TQynCyFlatGriddedButton *BtBanATraiter = nullptr;
    QScrollArea *ScBClasseurs = nullptr;
    QWidget *ScBClasseursContent = nullptr;
    TQynCyPanel *PanBanGED = nullptr;
    TQynCyFlatGriddedButton *BtBanGED = nullptr;
    TQynCyFlatGriddedButton *BtTrash = nullptr;
};

// The document tree with its context menu, the view area and its bottom bar.
struct TDocumentAreaUi
{
    QTreeWidget *TreeViewDocs = nullptr;
    QMenu *PpmTreeView = nullptr;
    QAction *MISupprimerPage = nullptr;
    QAction *MISupprimerDocument = nullptr;
    QAction *MIDocs_Minimize = nullptr;
    QAction *MIDocs_Maximize = nullptr;
    QAction *ActionSelectAllDocs = nullptr;
    QAction *PMIDocFusion = nullptr;
    QAction *MIDeplacerAvant = nullptr;
    QAction *MIDeplacerApres = nullptr;
    QAction *MIDeplacerVersNouveauDoc = nullptr;
    QMenu *PMISplitDoc = nullptr;
    QAction *PMIDocSplit[4] = {}; // 1 to 4 pages per document
    QAction *MIAjouter1Page = nullptr;
    QAction *MIAjouter1PageRectoVerso = nullptr;
    QAction *MIAjouterPlusieursPages = nullptr;
    QAction *MIAjouterPlusieursPagesRectoVerso = nullptr;
    QAction *MIRemplacerPage = nullptr;
    // The menu action of an item; nullptr for the two buttons (Rotate, Unlock).
    QAction *MenuAction(TreeMenuItem i_eItem) const;

    TQynCyPanel *PanView = nullptr;
    TQynCyPanel *PanImage = nullptr;
    QListWidget *ImageEnMViewDoc = nullptr;
    TQynImageView *ImageEnViewPage = nullptr;
    QListWidget *ImageEnMViewClasseur = nullptr;
    QListWidget *ImageEnMViewDoc_Temp = nullptr;
    TQynCyPanel *PanFileExtension = nullptr;
    TQynImage *ImgFileExtension = nullptr;
    TQynCyPanel *PanHelp = nullptr;
    TQynImage *ImgHelp = nullptr;
    QPlainTextEdit *mmHelp = nullptr;
    TQynCyPanel *PanReadOnlyDoc = nullptr;
    TQynImage *ImgReadOnlyDoc = nullptr;
    QLabel *LblReadOnlyDoc = nullptr;
    TQynCyFlatButton *btUnlockDocument = nullptr;
    TQynCyPanel *PanViewAction = nullptr;
    TQynCyFlatButton *BtRotationGauche = nullptr;
    TQynCyFlatButton *BtRotationDroite = nullptr;
    TQynCyFlatButton *BtImageProcessing = nullptr;
    QLabel *LblZoom = nullptr;
    QSlider *TrackBarTailleMiniature = nullptr;
};

// The metadata panels and the type-or-folder chooser.
struct TMetadataUi
{
    TQynCyPanel *PanMetadataClassic = nullptr;
    QPlainTextEdit *mmClassic_Comment = nullptr;
    TQynCyPanel *PanMetadataGED = nullptr;
    QScrollArea *ScBMetadataGED = nullptr;
    QLabel *labGEDType = nullptr;
    QLineEdit *tbGED_FileName = nullptr;
    TQynCyPanel *PanGED_Type = nullptr;
    TQynCyFlatButton *BtGED_RAZType = nullptr;
    QDateTimeEdit *dtpGED_CreatedAt = nullptr;
    QCheckBox *ckbGED_Vintage = nullptr;
    QDateTimeEdit *dtpGED_Vintage = nullptr;
    TQynCyPanel *panGED_Vintage = nullptr;
    QPlainTextEdit *mmGED_Complement = nullptr;
    QPlainTextEdit *mmGED_Note = nullptr;
    QComboBox *cbGED_CustomerVisible = nullptr;
    QDateTimeEdit *dtpGED_ScannedAt = nullptr;
    TQynCyFlatButton *btGEDApplyToMetadatas = nullptr;

    // Type-or-folder chooser; its trees are models (TGEDChooserTrees).
    TQynCyPanel *PanSelectArboDoc = nullptr;
    QLineEdit *EFiltreTypeGED = nullptr;
    QTreeView *TVSelectArboGED = nullptr;
    TQynCyFlatButton *BtValiderPanSelectArboDoc = nullptr;
    TQynCyFlatButton *BtFermerPanSelectArboDoc = nullptr;
};

// The popup listing firms or companies.
struct TSelectionPopupUi
{
    TQynCyPanel *PanSelectItem = nullptr;
    QLineEdit *EFiltre = nullptr;
    QTableView *DBGridFiltreItem = nullptr;
    TQynCyPanel *cyRTResizerPanSelectItem = nullptr;
};

struct TProgressUi
{
    TQynCyProgressionPanel *cyProgPanEnvoi = nullptr;
    TQynCyProgressionPanel *cyProgPanDragNDrop = nullptr;
    TQynCyProgressionPanel *cyProgPanTraitement = nullptr;
};

struct TAcquireUi : TTopBarUi,
                    TTrayColumnUi,
                    TDocumentAreaUi,
                    TMetadataUi,
                    TSelectionPopupUi,
                    TProgressUi
{
    // Builds every control under i_Window (the window's central area).
    void Build(QWidget *i_Window);

    TQynCyPanel *PanAll = nullptr;
    TQynCyPanel *PanClient = nullptr;
    QSplitter *SplitBtBannettes = nullptr;
    QSystemTrayIcon *zeTrayIcon = nullptr;

private:
    // One builder per region, called in this order (later siblings lie over earlier ones).
    QWidget *BuildTopBar(QWidget *i_Parent);
    void BuildTrayColumn();
    void BuildDocumentTree();
    void BuildTreeMenu();
    QWidget *BuildViewArea(QWidget *i_Parent);
    QWidget *BuildViewActionBar(QWidget *i_Parent);
    void BuildMetadataPanels(QWidget *i_Parent, QBoxLayout *io_Side);
    QWidget *BuildGEDPanel(QWidget *i_Parent);
    void BuildTypeChooser();
    void BuildSelectionPopup();
    void BuildProgressPanels(QWidget *i_Window);
};
